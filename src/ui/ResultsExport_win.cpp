// The Save As dialog and the failure message of the results export, whose cells go
// out in UTF-8.
#include "ui/ResultsExport_win.h"

#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/Encoding.h"
#include "base/Files.h"
#include "base/HideCredentials.h"
#include "base/Messages.h"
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
  const std::wstring name = Utf16FromGbk(DefaultExportFileName(Now()));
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

Text ExportRowsToFile(const std::wstring& path, std::span<const ResultRow> rows, bool indexNow) {
  // A file others may read shows no more than the list does: no address's secrets.
  const std::string csv = ResultsCsv(rows, [](std::string& out, std::string_view text) {
    AppendUtf8FromGbk(out, HideCredentials(text));
  }, indexNow);
  const unsigned long error = WriteFileReplacing(path, csv);
  if (!error) return {};
  return ConcatText("结果未能导出到 ", GbkFromUtf16(path), "\r\n", SystemErrorText(error));
}

void ExportResults(HWND owner, std::span<const ResultRow> rows, bool indexNow) {
  const std::optional<std::wstring> path = AskForExportPath(owner);
  if (!path) return;
  const Text failure = ExportRowsToFile(*path, rows, indexNow);
  if (!failure.empty()) ShowMessage(failure, kMessageError);
}
