// The loader's platform on Windows: VirtualAlloc regions, system libraries, and calls
// through CallByAddress.
#pragma once

#include "memmodule/ModuleHost.h"

[[nodiscard]] pe::ModuleHost& SystemModuleHost();
