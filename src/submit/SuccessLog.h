// The log of accepted pushes, success.txt beside the program: the UTF-8 bytes of one
// URL per line, CR LF line ends, append only.
#pragma once

#include <string>
#include <string_view>

// Opens (or creates) the log in the program's folder, takes its snapshot and indexes
// the snapshot's lines. The window-created step calls it.
void OpenSuccessLog();
// The same for the log in another folder.
void OpenSuccessLogIn(const std::wstring& folder);
// True when url (UTF-8 bytes) equals a whole line of the snapshot; lines logged during
// this run are not in the snapshot.
[[nodiscard]] bool IsLogged(std::string_view url);
// Writes url and its line end in one write and puts it on the disk; nothing once the log
// is closed or could not be opened. False when the line did not get written.
bool AppendToLog(std::string_view url);
// Lets the row in progress finish (its log line included), drops the queued rows, then
// closes the log. The main thread keeps handling messages meanwhile. The window-destroy
// step calls it.
void CloseSuccessLog();
