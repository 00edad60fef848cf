// Mapping the carried skinning kit at start-up and attaching it to the windows.
#pragma once

#include "memmodule/MemoryModule.h"

// Maps the carried kit into kit; a failure leaves it empty, silently.
void LoadSkinKit(MemoryModule& kit);
// Hands the carried skin to the kit's attach routine, when the kit is mapped.
void AttachSkin(const MemoryModule& kit);
