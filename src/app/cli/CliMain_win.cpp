// The console program's entry: the wide command line, split as the system splits it.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/UniqueHandle.h"
#include "app/cli/CliProgram.h"

namespace {
void FreeLocal(LPWSTR* p) { ::LocalFree(p); }
using UniqueArgv = UniqueHandle<LPWSTR*, FreeLocal>;
}  // namespace

int main() {
  int count = 0;
  const UniqueArgv argv(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < count; ++i) args.emplace_back(argv.get()[i]);
  return RunConsoleProgram(args);
}
