// The Save As dialog, the GBK-to-UTF-8 conversion of the cells and the failure message
// of the results export.
#include "ui/ResultsExport_win.h"

#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/Files.h"
#include "base/HideCredentials.h"
#include "base/Messages.h"
#include "base/Wide_win.h"
#include "base/ReplacingWrite_win.h"
#include "base/SystemError_win.h"
#include "ui/ExportFileName.h"
#include "ui/ResultsCsv.h"

namespace {

LocalMinute Now() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
}

// The path the user chose, or nothing when the dialog was cancelled.
std::optional<std::wstring> AskForExportPath(HWND owner) {
  const std::wstring folder = RunDirectory();
  std::vector<wchar_t> file(32768, L'\0');  // room for a long path
  const std::wstring name = WideFromText(DefaultExportFileName(Now()));
  std::copy(name.begin(), name.end(), file.begin());
  static constexpr wchar_t kFilter[] = L"CSV (*.csv)\0*.csv\0\0";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrDefExt = L"csv";
  // The dialog does not try the file itself: the export writes it and says why it
  // could not, in one place.
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR;
  if (!::GetSaveFileNameW(&dialog)) return std::nullopt;
  return std::wstring(file.data());
}

}  // namespace

void AppendUtf8FromText(std::string& out, std::string_view text) {
  // ASCII is the same in both; most cells are ASCII URLs.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.append(text);
    return;
  }
  // A GBK character is one or two bytes and one UTF-16 unit, which is at most three
  // UTF-8 bytes; one buffer serves every cell of an export.
  thread_local std::wstring wide;
  const int bytes = static_cast<int>(text.size());
  wide.resize(text.size());
  const int units = ::MultiByteToWideChar(kTextCodePage, 0, text.data(), bytes, wide.data(), bytes);
  if (units <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(units) * 3);
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data() + at, units * 3, nullptr, nullptr);
  out.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
}

Text ExportRowsToFile(const std::wstring& path, std::span<const ResultRow> rows) {
  // A file others may read shows no more than the list does: no address's secrets.
  const std::string csv = ResultsCsv(rows, [](std::string& out, std::string_view text) {
    AppendUtf8FromText(out, HideCredentials(text));
  });
  const unsigned long error = WriteFileReplacing(path, csv);
  if (!error) return {};
  return ConcatText("结果未能导出到 ", TextFromWide(path), "\r\n", SystemErrorText(error));
}

void ExportResults(HWND owner, std::span<const ResultRow> rows) {
  const std::optional<std::wstring> path = AskForExportPath(owner);
  if (!path) return;
  const Text failure = ExportRowsToFile(*path, rows);
  if (!failure.empty()) ShowMessage(failure, kMessageError);
}
