// The log of accepted pushes, success.txt beside the program: one UTF-8 URL per line.
#pragma once

#include <string>
#include <string_view>

// Opens (or creates) the log in the program's folder and takes its snapshot.
void OpenSuccessLog();
// The same for the log in another folder.
void OpenSuccessLogIn(const std::wstring& folder);
void CloseSuccessLog();
