// memprobe as a black box: its export listing and its calls on a fixture DLL.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/WinHandles_win.h"
#include "harness/ChildProcess.h"
#include "harness/TestSupport.h"

namespace {

// Runs memprobe with arguments and gives back what it printed and its exit status.
std::pair<std::string, DWORD> Probe(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  UniqueHandleW32 readEnd, writeEnd;
  HANDLE r = nullptr, w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 0)) return {"", 999};
  readEnd.reset(r);
  writeEnd.reset(w);
  ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  testsupport::ProgramStart start;
  start.exe = testsupport::BuildPath(L"memprobe.exe");
  start.arguments = arguments;
  start.flags = CREATE_NO_WINDOW;
  start.output = start.error = writeEnd.get();
  const testsupport::StartedProgram started = testsupport::StartProgram(start);
  writeEnd.reset();  // the child holds the only write end now, so reads end with it
  std::string out;
  DWORD code = 999;
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) out.append(buffer, got);
    ::WaitForSingleObject(started.process.get(), INFINITE);
    ::GetExitCodeProcess(started.process.get(), &code);
  }
  std::string clean;  // CR LF from the console runtime, LF here
  for (char c : out) {
    if (c != '\r') clean.push_back(c);
  }
  return {clean, code};
}

// The listing with every RVA, after its format is checked, replaced by the system
// loader's offset for the same export of the same file.
std::string WithSystemOffsets(const std::string& listing, const wchar_t* dll) {
  const UniqueModule loaded(::LoadLibraryW(testsupport::BuildPath(std::wstring(L"tests\\memmodule\\") + dll).c_str()));
  EXPECT_TRUE(loaded);
  const HMODULE module = loaded.get();
  std::string out;
  const std::regex line("^([0-9]+) (\\S+) 0x([0-9A-F]{8})$");
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    const std::string text = listing.substr(start, end - start);
    start = end == std::string::npos ? listing.size() : end + 1;
    std::smatch m;
    if (!std::regex_match(text, m, line)) {
      out += text + "\n";
      continue;
    }
    const FARPROC proc = ::GetProcAddress(module, MAKEINTRESOURCEA(std::stoi(m[1])));
    const auto offset = reinterpret_cast<std::uintptr_t>(proc) - reinterpret_cast<std::uintptr_t>(module);
    const bool same = std::stoul(m[3], nullptr, 16) == offset;
    out += m[1].str() + " " + m[2].str() + (same ? " same" : " differs") + "\n";
  }
  return out;
}

std::wstring Fixture(const wchar_t* name) {
  return L"\"" + testsupport::BuildPath(std::wstring(L"tests\\memmodule\\") + name) + L"\"";
}

TEST(MemProbe, ListsCallsAndReports) {
  struct Case {
    std::wstring arguments;
    std::string output;
    DWORD code;
  } cases[] = {
      {Fixture(L"fxbasic.dll") + L" --call AddTen 0x20", "loaded\n42\n", 0},
      {Fixture(L"fxbasic.dll") + L" --call 5", "loaded\n7\n", 0},
      {Fixture(L"fxbasic.dll") + L" --call Sum10 1 2 3 4 5 6 7 8 9 10", "loaded\n385\n", 0},
      {Fixture(L"fxbasic.dll") + L" --call Greeting --text", "loaded\nhello from fxbasic\n", 0},
      {Fixture(L"fxbasic.dll") + L" --call Missing", "loaded\nnot found\n", 3},
      {Fixture(L"fximports.dll"), "failed\n", 2},  // fxhost.dll exists nowhere
  };
  for (const Case& c : cases) {
    const auto [output, code] = Probe(c.arguments);
    EXPECT_EQ(output, c.output) << "case " << (&c - cases);
    EXPECT_EQ(code, c.code) << "case " << (&c - cases);
  }
  EXPECT_EQ(Probe(L"").second, 1u);
  const auto [listing, code] = Probe(Fixture(L"fxbasic.dll"));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WithSystemOffsets(listing, L"fxbasic.dll"),
            "loaded\n1 Answer same\n2 AddTen same\n3 CounterAddress same\n4 Greeting same\n5 - same\n"
            "6 Sum10 same\n7 AttachCount same\n8 DetachCount same\n");
}

}  // namespace
