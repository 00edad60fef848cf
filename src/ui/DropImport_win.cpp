// Dropped-file import placeholder: the list stays as it is.
#include "ui/Intake.h"

void ImportDroppedFile(std::string_view) {}
