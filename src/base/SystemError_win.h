// The system's own words for an error code.
#pragma once

#include <string>

// The system's own description of an error code, in the program's code page, without
// the trailing line end; the number alone when the system has none.
[[nodiscard]] std::string SystemErrorText(unsigned long error);
