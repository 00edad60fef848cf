// The results export: every row of the list into a CSV file the user chooses.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "base/Text.h"
#include "ui/ResultRows.h"

// Writes the rows as CSV to path (IndexNow's column too with indexNow), replacing the
// file in one step; the empty text on success, else what the user is told about the
// failure.
[[nodiscard]] Text ExportRowsToFile(const std::wstring& path, std::span<const ResultRow> rows, bool indexNow = false);
// Asks for the file (Save As, in the program's folder, named for the current minute),
// writes the rows to it and shows a message when that fails. Cancel does nothing.
void ExportResults(HWND owner, std::span<const ResultRow> rows, bool indexNow = false);
