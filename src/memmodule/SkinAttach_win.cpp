// Skin kit start-up steps (the kit itself is not carried yet: both steps do nothing).
#include "memmodule/SkinAttach.h"

void LoadSkinKit() {}

void AttachSkin() {}
