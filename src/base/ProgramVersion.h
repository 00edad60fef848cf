// This build's version: the number in the VERSION file at the root of the source and
// the commit the build was made from, as the help box and quenlo-cli --version show it.
#pragma once

#include <string_view>

// "1.1.0 (0123456789)": the version and the first ten hex digits of the commit, or
// "1.1.0 (source)" for a build made outside a git work tree.
[[nodiscard]] std::string_view ProgramVersionText();
