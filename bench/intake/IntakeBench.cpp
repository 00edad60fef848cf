// Times the drop import of a large file, a paste of its lines, and the sitemap path
// (download, search, decode, rows) of a large document, each to a filled URL list. Best
// of several runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Encoding.h"
#include "base/Files.h"
#include "base/Text.h"
#include "intake/DroppedFiles.h"
#include "intake/ImportText.h"
#include "intake/UrlFile.h"
#include "intake/SitemapExtract.h"
#include "intake/SitemapFetchDocument.h"
#include "intake/SitemapFetch.h"
#include "intake/SitemapLocations.h"
#include "ui/UrlList.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Each run starts from an empty list, as the first import after start-up does; emptying
// a full list is timed on its own.
UrlList g_list;  // the list the rows go into, as the window's own

template <typename F>
double Best(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    g_list.Clear();
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Ms(t0, Clock::now()));
  }
  return best;
}

void FillList(const PackedTexts& rows) {
  g_list.Clear();
  g_list.Reserve(static_cast<int>(rows.size()));
  int position = 1;
  for (std::size_t i = 0; i < rows.size(); ++i) g_list.InsertRow(position++, rows[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_intake <lines file> <sitemap address> [runs] [python re.findall ms]\n");
    return 2;
  }
  const Text linesFile = argv[1];
  const Text address = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const double python = argc > 4 ? std::atof(argv[4]) : 0;

  const double import = Best(runs, [&] { g_list.Replace(ReadDroppedFiles({Utf16FromGbk(linesFile)})); });
  std::printf("quenlo import (read, split, trim, %d rows into the list): %.1f ms\n", g_list.RowCount(), import);

  // Where the import's time goes.
  ByteBlock file;
  const double read = Best(runs, [&] {
    File h(linesFile, FileMode::kRead);
    file = h.ReadWholeBytes();
  });
  std::size_t lines = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  const double split = Best(runs, [&] {
    lines = 0;
    ForEachLine(bytes, [&](std::string_view line) { lines += !TrimImportLine(line).empty(); });
  });
  TextArray copies;
  const double rowsOnly = Best(runs, [&] {
    g_list.Clear();
    int position = 1;
    ForEachLine(bytes, [&](std::string_view line) { g_list.InsertRow(position++, line); });
  });
  const auto clearStart = Clock::now();  // the list still holds the last run's rows
  g_list.Clear();
  const double clear = Ms(clearStart, Clock::now());
  std::printf("  emptying a list of a million rows: %.1f ms\n", clear);
  std::printf("  of which: read %.1f ms, split and trim %zu lines %.1f ms, split and insert %.1f ms\n", read, lines,
              split, rowsOnly);

  // A paste of the same lines (the clipboard's UTF-16 text), and one whose lines all
  // hold Chinese, each converted on its own.
  std::u16string pasted(bytes.begin(), bytes.end());
  const double paste = Best(runs, [&] { g_list.Replace(RowsOfPastedText(pasted)); });
  std::printf("quenlo paste (split, trim, %d rows into the list): %.1f ms\n", g_list.RowCount(), paste);
  std::u16string chinese;
  for (int i = 0; i < 100000; ++i) {
    chinese += u"http://site.quenlo.test/文章/第";
    for (const char c : std::to_string(i)) chinese.push_back(static_cast<char16_t>(c));
    chinese += u"页.html\r\n";
  }
  const double pasteChinese = Best(runs, [&] { g_list.Replace(RowsOfPastedText(chinese)); });
  std::printf("quenlo paste of %d lines with Chinese (each converted to GBK): %.1f ms\n", g_list.RowCount(),
              pasteChinese);
  bool sitemap = true;
  const double sniff = Best(runs, [&] { sitemap = DropHoldsSitemap({Utf16FromGbk(linesFile)}); });
  std::printf("  telling the dropped lines file from a sitemap (its start read): %.2f ms (%s)\n", sniff,
              sitemap ? "sitemap" : "lines");

  const LocationCodec codec{&Utf8FromCodePage, &GbkFromUtf8OrPercent};
  ByteBlock body;
  const double fetch = Best(runs, [&] { body = FetchDocument(address); });
  std::printf("quenlo download of %zu bytes over local HTTP: %.1f ms\n", body.size(), fetch);
  std::size_t found = 0;
  const double search = Best(runs, [&] { found = ExtractLocations(body, codec).matches.size(); });
  std::printf("quenlo search and decode (%zu locations): %.1f ms", found, search);
  if (python > 0) {
    std::printf(" = %.2f x python re.findall (%.1f ms; goal: at most 0.5): %s", search / python, python,
                search <= 0.5 * python ? "met" : "NOT MET");
  }
  std::printf("\n");
  std::vector<SitemapMatch> matches;
  const std::string_view doc(reinterpret_cast<const char*>(body.data()), body.size());
  const double scanOnly = Best(runs, [&] { ScanLocations(doc, matches); });
  std::printf("  of which the tag scan alone: %.1f ms\n", scanOnly);
  std::size_t fullFound = 0;
  const double full = Best(runs, [&] {
    fullFound = ExtractLocations(body, codec, ExtractMethod::kFull).matches.size();
  });
  std::printf("quenlo full path (Boost.Regex, every location decoded; %zu locations): %.1f ms\n", fullFound, full);
  const double regexOnly = Best(runs, [&] { (void)FindLocations(doc, matches); });
  std::printf("  of which the Boost.Regex search alone: %.1f ms\n", regexOnly);
  const double searchAndFill = Best(runs, [&] { FillList(ExtractLocations(body, codec).locations); });
  std::printf("quenlo search, decode and %d rows into the list: %.1f ms\n", g_list.RowCount(), searchAndFill);
  return 0;
}
