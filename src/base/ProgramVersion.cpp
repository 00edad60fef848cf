// The version text, from the stamp every build writes (cmake/write-build-stamp.cmake).
#include "base/ProgramVersion.h"

#include "base/BuildStamp.h"

std::string_view ProgramVersionText() { return QUENLO_VERSION_AND_COMMIT; }
