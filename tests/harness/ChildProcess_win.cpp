// CreateProcess with an explicit list of inherited handles (only the standard ones).
#include "harness/ChildProcess.h"

#include <cstdio>
#include <vector>

#include "harness/OneProcessor.h"

namespace testsupport {
namespace {

// The NUL device, inheritable, for standard handles a test does not give.
UniqueFile OpenNul(bool forWriting) {
  // TRUE makes the handle inheritable, which a handle must be to stand in the inherited-handle
  // list.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return UniqueFile(::CreateFileW(L"NUL", forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr));
}

// A process-and-thread attribute list, freed with the object.
class AttributeList {
 public:
  explicit AttributeList(DWORD count) {
    // The first call gets no buffer, so it fails by design and only reports the size needed.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    buffer_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    // A null list_ records the failure: the destructor then skips the delete, and StartProgram
    // gives up when it needs the list.
    if (!::InitializeProcThreadAttributeList(list_, count, 0, &size)) list_ = nullptr;
  }
  ~AttributeList() {
    if (list_) ::DeleteProcThreadAttributeList(list_);
  }
  // A copy would point into the other object's buffer and delete the same list twice.
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  [[nodiscard]] LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<unsigned char> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  for (const wchar_t c : arg) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  // A trailing backslash would escape the closing quote.
  if (!arg.empty() && arg.back() == L'\\') out += L'\\';
  return out + L"\"";
}

StartedProgram StartProgram(const ProgramStart& start) {
  StartedProgram started;
  // The arguments are appended as they are, so the caller has to quote each one that needs it.
  std::wstring command = Quoted(start.exe);
  if (!start.arguments.empty()) command += L" " + start.arguments;
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  UniqueFile nulIn, nulOut;
  // The attribute list keeps a pointer to this array, not a copy, so the array must stay unchanged
  // and alive through CreateProcessW. Being declared before attributes, it is also destroyed after
  // it.
  std::vector<HANDLE> inherited;
  AttributeList attributes(1);
  if (start.giveStandardHandles) {
    if (!start.input) nulIn = OpenNul(false);
    if (!start.output || !start.error) nulOut = OpenNul(true);
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = start.input ? start.input : nulIn.get();
    si.StartupInfo.hStdOutput = start.output ? start.output : nulOut.get();
    si.StartupInfo.hStdError = start.error ? start.error : nulOut.get();
    for (HANDLE h : {si.StartupInfo.hStdInput, si.StartupInfo.hStdOutput, si.StartupInfo.hStdError}) {
      // CreateProcessW rejects a list that names a handle twice. With all three handles null,
      // output and error share nulOut, so the list holds two entries.
      bool listed = false;
      for (HANDLE seen : inherited) listed |= seen == h;
      if (!listed) inherited.push_back(h);
    }
    if (!attributes.get() ||
        !::UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                     inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return started;
    }
    si.lpAttributeList = attributes.get();
  }
  // The handle list works only with inheritance switched on; without standard handles nothing is
  // inherited at all.
  const bool inherit = start.giveStandardHandles;
  const DWORD flags = start.flags | (inherit ? EXTENDED_STARTUPINFO_PRESENT : 0) |
                      (start.processors == Processors::kOne ? CREATE_SUSPENDED : 0);
  PROCESS_INFORMATION pi{};
  // The command line is passed as writable memory because CreateProcessW may change it in place.
  if (!::CreateProcessW(start.exe.c_str(), command.data(), nullptr, nullptr, inherit, flags, nullptr,
                        start.folder.empty() ? nullptr : start.folder.c_str(), &si.StartupInfo, &pi)) {
    return started;
  }
  // The thread handle serves only to resume the program and closes on return; the process handle
  // goes to the caller.
  const UniqueHandleW32 thread(pi.hThread);
  started.process.reset(pi.hProcess);
  if (start.processors == Processors::kOne) {
    // Set before its first instruction, so every thread it makes starts there too.
    if (const DWORD_PTR one = OneProcessorOfMine(pi.dwProcessId)) ::SetProcessAffinityMask(pi.hProcess, one);
    // A program that could not be resumed would stay suspended forever, so it is ended here and
    // the caller gets an empty result.
    if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
      EndAndWait(started.process.get());
      return StartedProgram();
    }
  }
  started.processId = pi.dwProcessId;
  return started;
}

bool EndAndWait(HANDLE process) {
  // A null handle counts as gone, so callers may pass the handle of a start that failed.
  if (!process) return true;
  // A process that has already ended keeps its own exit code.
  if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) ::TerminateProcess(process, 99);
  // TerminateProcess returns before the process is gone, hence this second wait.
  if (::WaitForSingleObject(process, 60000) == WAIT_OBJECT_0) return true;
  std::fprintf(stderr, "harness: process %lu still there a minute after it was ended\n", ::GetProcessId(process));
  return false;
}

}  // namespace testsupport
