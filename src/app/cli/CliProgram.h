// The console program, quenlo-cli: the same intake, batch engine and success log as the
// window, driven from the command line and reported on standard output.
#pragma once

#include <span>
#include <string>

// The whole run over the arguments after the program's name; returns the exit code.
[[nodiscard]] int RunConsoleProgram(std::span<const std::wstring> args);
