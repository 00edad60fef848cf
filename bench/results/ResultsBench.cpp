// Times the two bulk result actions on 100,000 rows: the CSV export (rows read, cells
// converted and quoted, the file written beside and moved over) and the copy of the
// unsuccessful URLs to the clipboard. Beside each: one plain write of the same bytes.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/WinHandles_win.h"
#include "app/RetryRule.h"
#include "base/Encoding.h"
#include "base/ReplacingWrite_win.h"
#include "submit/SubmitRow.h"
#include "ui/Clipboard_win.h"
#include "ui/ResultsCsv.h"
#include "ui/ResultsExport_win.h"
#include "ui/UnsuccessfulUrls.h"
#include "ui/UrlList.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

std::string Url80(int i) {
  std::string url = "http://site.quenlo.test/articles/" + std::to_string(i) + ".html?from=sitemap&page=";
  url.resize(80, 'x');
  return url;
}

// A batch's look: every third row failed validation with a two-error list (Chinese
// messages, quotes and commas to quote), the others were validated and got an answer
// that is not a success; no row is done, so every URL is copied.
UrlList g_list;  // the window's rows, as the actions read them

void FillRows(int rows) {
  g_list.Clear();
  g_list.Reserve(rows, static_cast<std::size_t>(rows) * 80);
  const std::string errors =
      "[{\"code\":\"07\",\"message\":\"强制性标签<link rel=\\\"miphtml\\\">缺失或错误\",\"line\":1},"
      "{\"code\":\"08\",\"message\":\"禁止使用的标签<img>\",\"line\":12}]";
  for (int i = 1; i <= rows; ++i) {
    const int row = g_list.InsertRow(i, Url80(i));
    if (i % 3 == 0) {
      g_list.SetCell(row, 1, errors);
      g_list.SetCell(row, 2, kTextInvalid);
    } else {
      g_list.SetCell(row, 1, kTextValid);
      g_list.SetCell(row, 2, kTextQuotaUsedUp);
    }
  }
}

// One CreateFile, one WriteFile, one CloseHandle; with flush also FlushFileBuffers.
double PlainWrite(const std::wstring& path, const std::string& bytes, bool flush) {
  const auto t0 = Clock::now();
  {
    const UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (flush) ::FlushFileBuffers(file.get());
  }
  return Ms(t0, Clock::now());
}

std::wstring TempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  ::GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

}  // namespace

int main() {
  constexpr int kRows = 100000;
  constexpr int kRuns = 3;
  FillRows(kRows);
  const RowSucceededTest succeeded = &RowNeedsNoRetry;
  const std::wstring target = TempFile(L"quenlo-bench-results.csv");
  const std::wstring plain = TempFile(L"quenlo-bench-plain.csv");

  std::printf("rows: %d (80-byte URLs; a third with a 2-error JSON list, all unsuccessful)\n", kRows);
  for (int run = 1; run <= kRuns; ++run) {
    const auto e0 = Clock::now();
    const std::vector<ResultRow> rows = g_list.Rows();
    const std::string csv = ResultsCsv(rows, AppendUtf8FromGbk);
    const auto e1 = Clock::now();
    const unsigned long error = WriteFileReplacing(target, csv);
    const auto e2 = Clock::now();
    const Text failure = ExportRowsToFile(target, g_list.Rows());
    const double whole = Ms(e2, Clock::now());
    // The export as the menu runs it (after the dialog), then the same in its two steps.
    std::printf(
        "export run %d: %.1f ms (goal < 1000 ms); in steps: rows and CSV %.1f, write beside + flush + move %.1f%s\n",
        run, whole, Ms(e0, e1), Ms(e1, e2), error || !failure.empty() ? " FAILED" : "");
    std::printf("  same %.1f MB, one plain write: %.1f ms; plain write + flush: %.1f ms\n",
                static_cast<double>(csv.size()) / (1024.0 * 1024.0), PlainWrite(plain, csv, false),
                PlainWrite(plain, csv, true));

    const auto c0 = Clock::now();
    const std::string text = UnsuccessfulUrlText(g_list.Rows(), succeeded);
    const auto c1 = Clock::now();
    const bool copied = CopyTextToClipboard(nullptr, text);
    const auto c2 = Clock::now();
    std::printf("copy run %d: %.1f ms (goal < 1000 ms); rows and text %.1f, clipboard %.1f%s\n", run, Ms(c0, c2),
                Ms(c0, c1), Ms(c1, c2), copied ? "" : " FAILED");
    std::printf("  same %.1f MB, one plain write: %.1f ms\n", static_cast<double>(text.size()) / (1024.0 * 1024.0),
                PlainWrite(plain, text, false));
  }
  ::DeleteFileW(target.c_str());
  ::DeleteFileW(plain.c_str());
  return 0;
}
