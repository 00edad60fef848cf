// Starting quenlo-cli.exe with its output caught by reader threads, so a full pipe
// never stalls it.
#include "ConsoleRun.h"

#include <mutex>
#include <thread>

#include "harness/ChildProcess.h"
#include "harness/TestSupport.h"

namespace e2e {

using testsupport::Quoted;

// One mutex guards both strings. The reader threads hold references to these members, so both must
// be joined before the struct is freed.
struct ConsoleRun::Pipes {
  mutable std::mutex mutex;
  std::string out, err;
  std::thread outReader, errReader;

  // Takes over the read end and closes it when done. The loop ends when ReadFile fails, as it does
  // once the last write end is closed and the pipe is drained.
  static void Read(HANDLE pipe, std::string& into, std::mutex& mutex) {
    char buffer[4096];
    DWORD n = 0;
    // The blocking read stays outside the lock, so Out() and Err() can return while the program is
    // silent.
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      std::lock_guard<std::mutex> lock(mutex);
      into.append(buffer, n);
    }
    ::CloseHandle(pipe);
  }
};

ConsoleRun::ConsoleRun(const std::vector<std::wstring>& args, const ConsoleOptions& options)
    : pipes_(std::make_unique<Pipes>()) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  // Writing to its console, it gets no pipe: the console's own host would inherit one and
  // keep it open for as long as the console lives.
  const bool pipes = !options.outputToConsole;
  if (pipes) {
    if (!::CreatePipe(&errRead, &errWrite, &inherit, 0)) return;
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    if (options.stdoutFile.empty()) {
      if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) return;
      ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    } else {
      outWrite = ::CreateFileW(options.stdoutFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    }
  }
  // These hold this process's write ends until the constructor returns. A copy left open here
  // would keep the readers waiting after the program has exited, and Wait would hang in join.
  const UniqueHandleW32 ownOut(outWrite), ownErr(errWrite);

  testsupport::ProgramStart start;
  start.exe = testsupport::BuildPath(L"quenlo-cli.exe");
  for (const std::wstring& arg : args) start.arguments += (start.arguments.empty() ? L"" : L" ") + Quoted(arg);
  start.flags = options.ownConsole ? CREATE_NEW_CONSOLE : 0;
  start.giveStandardHandles = pipes;
  start.output = outWrite;
  start.error = errWrite;
  start.processors = options.processors;
  testsupport::StartedProgram started = testsupport::StartProgram(start);
  // With stdoutFile set, outRead is null: no thread runs for it and Out() stays empty.
  if (outRead) pipes_->outReader = std::thread(&Pipes::Read, outRead, std::ref(pipes_->out), std::ref(pipes_->mutex));
  if (errRead) pipes_->errReader = std::thread(&Pipes::Read, errRead, std::ref(pipes_->err), std::ref(pipes_->mutex));
  process_ = std::move(started.process);
  processId_ = started.processId;
}

ConsoleRun::~ConsoleRun() {
  // The program must end before the joins, since its open write ends keep the readers blocked.
  // Destroying a thread that is still joinable would terminate the test process.
  testsupport::EndAndWait(process_.get());
  if (pipes_->outReader.joinable()) pipes_->outReader.join();
  if (pipes_->errReader.joinable()) pipes_->errReader.join();
}

bool ConsoleRun::Wait(DWORD timeoutMs) {
  if (!process_) return false;
  if (::WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) {
    testsupport::EndAndWait(process_.get());
    return false;
  }
  // Its pipes close with it; the readers then have everything.
  if (pipes_->outReader.joinable()) pipes_->outReader.join();
  // The joinable checks let Wait be called again after it has succeeded.
  if (pipes_->errReader.joinable()) pipes_->errReader.join();
  return true;
}

// STILL_ACTIVE (259) comes back both for a program that never started and for one still running,
// so the code means something only after Wait returned true.
DWORD ConsoleRun::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

std::string ConsoleRun::Out() const {
  std::lock_guard<std::mutex> lock(pipes_->mutex);
  return pipes_->out;
}

std::string ConsoleRun::Err() const {
  std::lock_guard<std::mutex> lock(pipes_->mutex);
  return pipes_->err;
}

bool ConsoleRun::Interrupt() {
  if (!processId_) return false;
  // Ctrl+C reaches the processes of the sender's console: this process joins the
  // program's console for the moment, ignoring the event itself.
  ::FreeConsole();
  if (!::AttachConsole(processId_)) return false;
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  // Group 0 addresses every process on the console, this one included, so the event must be
  // ignored before it is sent. True means only that it was sent; use Wait to see the program end.
  const bool sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  ::FreeConsole();
  return sent;
}

bool ConsoleRun::AttachToConsole() {
  ::FreeConsole();
  // On failure this process is left without a console, as it has already let go of its own.
  return processId_ && ::AttachConsole(processId_);
}

std::wstring ConsoleRun::ConsoleText() {
  // CONOUT$ is the screen of whichever console this process is attached to, so AttachToConsole
  // must succeed first.
  const UniqueFile screen(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!screen || !::GetConsoleScreenBufferInfo(screen.get(), &info)) return {};
  std::wstring text;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  // Up to the cursor's line: what was written stands above it.
  for (SHORT y = 0; y <= info.dwCursorPosition.Y && y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    if (!::ReadConsoleOutputCharacterW(screen.get(), row.data(), info.dwSize.X, COORD{0, y}, &read)) break;
    std::wstring line = row.substr(0, read);
    // For "ok" plus blanks the last non-blank is at 1, so erasing starts at 2. In a blank row npos
    // + 1 wraps to 0 and the whole row goes, leaving an empty line.
    line.erase(line.find_last_not_of(L' ') + 1);
    text += line + L"\n";
  }
  return text;
}

ConsoleResult RunConsole(const std::vector<std::wstring>& args, DWORD timeoutMs) {
  ConsoleRun run(args);
  ConsoleResult result;
  // After a failed start or a time-out the result keeps STILL_ACTIVE and empty strings, even if
  // the program had written something.
  if (!run.Wait(timeoutMs)) return result;
  result.exitCode = run.ExitCode();
  result.out = run.Out();
  result.err = run.Err();
  return result;
}

}  // namespace e2e
