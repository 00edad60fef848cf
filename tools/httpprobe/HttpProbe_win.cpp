// httpprobe: runs one HttpRequest with the parameters given as flags and prints every
// output, for diagnosing the client by hand and for black-box tests.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "base/Encoding.h"
#include "base/Files.h"
#include "http/HttpRequest.h"

namespace {

// Turns a command line into one HTTP request and shows what came back. wmain collects a method, a
// body and one HttpOptions from the flags and passes them to http::HttpRequest, which leaves its
// outputs in the same options object. The text fields are therefore printed only after that call,
// through Utf8Of and PrintUtf8. A bad flag or an unreadable body file is reported on stderr and
// ends the run with 2 before a request is made.
constexpr const char* kUsage =
    "usage: httpprobe URL [--method N] [--body TEXT] [--body-file F] [--header LINE]...\n"
    "                 [--cookies TEXT] [--no-cookies] [--no-redirect] [--user U --password P]\n"
    "                 [--proxy P --proxy-user U --proxy-password P] [--timeout S]\n"
    "\n"
    "Runs one request and prints, in UTF-8:\n"
    "  statusText: <text>\n"
    "  redirectLocation: <text>\n"
    "  returnedCookies: <text>\n"
    "  cookies: <text>            (\"(omitted)\" with --no-cookies or without --cookies)\n"
    "  responseBytes: <byte length>\n"
    "  responseHeaders:\n"
    "  <the raw header block>\n"
    "  result:\n"
    "  <the page text>\n"
    "--method: 0 GET, 1 POST, 2 HEAD, 3 PUT (default 0). Texts given as arguments are taken\n"
    "as Unicode and sent in GBK; --body-file sends the file's bytes unchanged (up to a zero byte). Several\n"
    "--header lines are joined with CR LF. Exit code 0 when the request got an answer.\n";

void PrintUtf8(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stdout); }

void PrintField(const char* name, const Text& value) {
  std::printf("%s: ", name);
  PrintUtf8(Utf8FromGbk(value));
  std::printf("\n");
}

bool ReadFileBytes(const std::wstring& path, Text* out) {
  File file(path, FileMode::kRead);
  if (!file) return false;
  *out = BytesToText(file.ReadWholeBytes());
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2 || std::wcscmp(argv[1], L"--help") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const Text url = GbkFromUtf16(argv[1]);
  int method = http::kMethodGet;
  Text body;
  http::HttpOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::wstring flag = argv[i];
    const bool hasValue = i + 1 < argc;
    auto value = [&]() { return GbkFromUtf16(argv[++i]); };
    if (flag == L"--no-cookies") {
      options.cookies.reset();
    } else if (flag == L"--no-redirect") {
      options.disableRedirects = true;
    } else if (!hasValue) {
      std::fprintf(stderr, "httpprobe: %ls needs a value\n%s", flag.c_str(), kUsage);
      return 2;
    } else if (flag == L"--method") {
      method = TextToInt(value());
    } else if (flag == L"--body") {
      body = value();
    } else if (flag == L"--body-file") {
      if (!ReadFileBytes(argv[++i], &body)) {
        std::fprintf(stderr, "httpprobe: cannot read %ls\n", argv[i]);
        return 2;
      }
    } else if (flag == L"--header") {
      if (!options.extraHeaders.empty()) options.extraHeaders += "\r\n";
      options.extraHeaders += value();
    } else if (flag == L"--cookies") {
      options.cookies = value();
    } else if (flag == L"--user") {
      options.userName = value();
    } else if (flag == L"--password") {
      options.password = value();
    } else if (flag == L"--proxy") {
      options.proxy = value();
    } else if (flag == L"--proxy-user") {
      options.proxyUser = value();
    } else if (flag == L"--proxy-password") {
      options.proxyPassword = value();
    } else if (flag == L"--timeout") {
      options.timeoutSeconds = TextToInt(value());
    } else {
      std::fprintf(stderr, "httpprobe: unknown flag %ls\n%s", flag.c_str(), kUsage);
      return 2;
    }
  }

  const Text result = http::HttpRequest(url, method, body, options);
  PrintField("statusText", options.statusText);
  PrintField("redirectLocation", options.redirectLocation);
  PrintField("returnedCookies", options.returnedCookies);
  if (options.cookies) {
    PrintField("cookies", *options.cookies);
  } else {
    std::printf("cookies: (omitted)\n");
  }
  std::printf("responseBytes: %u\n", static_cast<unsigned>(options.responseBytes.size()));
  std::printf("responseHeaders:\n");
  PrintUtf8(Utf8FromGbk(options.responseHeaders));
  std::printf("result:\n");
  PrintUtf8(Utf8FromGbk(result));
  std::printf("\n");
  std::fflush(stdout);
  return options.responseHeaders.empty() ? 1 : 0;
}
