// Cross-process control of the program's window: WM_SETTEXT into the boxes, clicks
// posted to the buttons, LVM_GETITEMTEXTW through memory allocated in the program.
#include "ProgramDriver.h"

#include <commctrl.h>
#include <ole2.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/WinHandles_win.h"
#include "harness/BlockDataObject.h"
#include "harness/ChildProcess.h"
#include "harness/NamedLock.h"
#include "harness/TestSupport.h"

namespace e2e {

using testsupport::ChildrenOfClass;
using testsupport::WindowTextOf;

namespace {

constexpr std::size_t kCellChars = 8192;

// Memory in another process, freed with the object.
class RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, std::size_t size)
      : process_(process),
        address_(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  ~RemoteBuffer() {
    if (address_) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  [[nodiscard]] char* get() const { return static_cast<char*>(address_); }

 private:
  HANDLE process_;
  void* address_;
};

// The drag's source: the mouse is let go over the target with no key held, once the
// target under the pointer has shown at a look that it takes the files as a copy, as a
// user waits for the copy cursor. A pointer found away from the point is put back and
// the target is awaited again, at most until the deadline. So is the program's window
// when another stands over it at the point (a window of another case's program, which
// would take the files): the program's is raised again. The last looks are kept, for a
// drag that still went astray.
class DropWhenTaken final : public IDropSource {
 public:
  DropWhenTaken(POINT at, HWND window, DWORD timeoutMs)
      : at_(at), window_(window), deadline_(::GetTickCount() + timeoutMs) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *out = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the caller's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    POINT now{};
    ::GetCursorPos(&now);
    aimed_ = now.x == at_.x && now.y == at_.y;
    Note("look at " + std::to_string(now.x) + "," + std::to_string(now.y) + " keys " + std::to_string(keys) +
         (escape ? " escape" : ""));
    if (escape) return DRAGDROP_S_CANCEL;
    if (!aimed_) {
      taken_ = false;
      ::SetCursorPos(at_.x, at_.y);
    }
    if (::GetAncestor(::WindowFromPoint(at_), GA_ROOT) != window_) {
      Note("another window at the point");
      taken_ = false;
      ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (taken_) return DRAGDROP_S_DROP;
    return static_cast<LONG>(::GetTickCount() - deadline_) >= 0 ? DRAGDROP_S_CANCEL : S_OK;
  }
  // The effect the target under the pointer chose, after each look.
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    taken_ = aimed_ && effect == DROPEFFECT_COPY;
    Note("feedback " + std::to_string(effect));
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  // The last notes, oldest first.
  [[nodiscard]] std::string trace() const {
    std::string text;
    for (const std::string& note : notes_) text += " " + note + ";";
    return text;
  }

 private:
  void Note(std::string note) {
    if (notes_.size() == kNotesKept) notes_.erase(notes_.begin());
    notes_.push_back(std::move(note));
  }
  static constexpr std::size_t kNotesKept = 24;
  POINT at_;
  HWND window_;
  DWORD deadline_;
  bool aimed_ = false;
  bool taken_ = false;
  std::vector<std::string> notes_;
};

std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", value);
  return text;
}

}  // namespace

testing::AssertionResult ProgramDriver::DropFiles(const std::vector<std::wstring>& paths) {
  ScopedCoInit ole(true);
  if (!ole.ok() || !list_) return testing::AssertionFailure() << "no OLE or no list";
  RECT r{};
  ::GetWindowRect(list_, &r);
  const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The drag follows the real pointer: no other test moves it meanwhile, and no other
  // drag runs at the same time. It goes back where it was afterwards.
  const testsupport::PointerLock pointer;
  if (!pointer.held()) return testing::AssertionFailure() << "the pointer lock was not taken";
  POINT was{};
  ::GetCursorPos(&was);
  // The windows of other tests on the display may stand over the program's, which the
  // drop must find under the pointer: it stays on top for the length of the drag.
  ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetCursorPos(at.x, at.y);
  const bool over = WaitUntil([&] { return ::GetAncestor(::WindowFromPoint(at), GA_ROOT) == window_; }, 10000);
  testing::AssertionResult result = testing::AssertionSuccess();
  if (!over) {
    result = testing::AssertionFailure() << "the window never came under the pointer at " << at.x << "," << at.y;
  } else {
    auto* data = new testsupport::BlockDataObject;
    data->Add(CF_HDROP, testsupport::DropFilesBlock(paths));
    DropWhenTaken source(at, window_, 10000);
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = ::DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
    data->Release();
    if (hr != DRAGDROP_S_DROP || effect != DROPEFFECT_COPY) {
      result = testing::AssertionFailure() << "DoDragDrop " << Hex(static_cast<unsigned long>(hr)) << " effect "
                                           << effect << " aiming at " << at.x << "," << at.y << ":" << source.trace();
    }
  }
  ::SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetCursorPos(was.x, was.y);
  return result;
}

ProgramDriver::ProgramDriver(const std::wstring& folder, bool copy, testsupport::Processors processors)
    : program_(folder, copy ? L"quenlo.exe" : L"", processors) {
  if (!program_.started()) return;
  process_.reset(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, program_.processId()));
  watcher_ = std::make_unique<testsupport::MessageBoxWatcher>(program_.processId());
  window_ = program_.WaitForWindow();
  if (!window_) return;
  const auto edits = ChildrenOfClass(window_, L"Edit");
  if (edits.size() >= 2) {
    endpoint_ = edits[0];
    sitemap_ = edits[1];
  }
  start_ = ButtonWithCaption(L"启动");
  fetch_ = ButtonWithCaption(L"获取数据");
  help_ = ButtonWithCaption(L"说明");
  const auto lists = ChildrenOfClass(window_, L"SysListView32");
  if (!lists.empty()) list_ = lists[0];
}

ProgramDriver::~ProgramDriver() { watcher_.reset(); }

HWND ProgramDriver::ButtonWithCaption(const std::wstring& caption) const {
  for (HWND button : ChildrenOfClass(window_, L"Button")) {
    if (WindowTextOf(button) == caption) return button;
  }
  return nullptr;
}

// A program that does not take the text within ten seconds is not waited for longer:
// what the case checks next then fails and says so.
void ProgramDriver::SetEndpoint(const std::wstring& text) {
  ::SendMessageTimeoutW(endpoint_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_BLOCK, 10000, nullptr);
}

void ProgramDriver::SetSitemapAddress(const std::wstring& text) {
  ::SendMessageTimeoutW(sitemap_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_BLOCK, 10000, nullptr);
}

std::wstring ProgramDriver::Endpoint() const { return WindowTextOf(endpoint_); }

void ProgramDriver::Press(HWND button) {
  // What a click sends the parent; posted, so a handler that shows a box does not block us.
  ::PostMessageW(window_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void ProgramDriver::PressStart() {
  summariesAtPress_ = Summaries().size();
  Press(start_);
}
void ProgramDriver::PressFetch() { Press(fetch_); }

int ProgramDriver::FetchSitemap(const std::wstring& address) {
  const std::size_t before = watcher_->Seen().size();
  SetSitemapAddress(address);
  PressFetch();
  if (!watcher_->WaitFor(before + 1, 30000)) return -1;
  // The box is answered; the handler still stores the address, then returns.
  WaitUntil([&] { return ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_BLOCK, 200, nullptr) != 0; }, 5000);
  return RowCount();
}

namespace {

std::wstring CaptionOf(HWND button) {
  wchar_t buffer[256] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(button, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 10000, &length)) {
    return L"<no answer>";
  }
  return std::wstring(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::wstring ProgramDriver::StartCaption() const { return CaptionOf(start_); }

std::wstring ProgramDriver::FetchCaption() const { return CaptionOf(fetch_); }

void ProgramDriver::ChooseMenuItem(int id) {
  // What the menu sends its owner once an item is chosen.
  ::PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void ProgramDriver::PressEnterInSitemapBox() {
  ::PostMessageW(sitemap_, WM_KEYDOWN, VK_RETURN, 1);
  ::PostMessageW(sitemap_, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
}

void ProgramDriver::PressHelp() { Press(help_); }

std::vector<std::wstring> ProgramDriver::Summaries() const {
  std::vector<std::wstring> texts;
  for (const testsupport::SeenMessageBox& box : watcher_->Seen()) {
    if (box.text.rfind(L"批量提交结束：", 0) == 0 || box.text.rfind(L"校验结束：", 0) == 0 ||
        box.text.rfind(L"接口拒绝了本站点或 token，已停止：", 0) == 0) {
      texts.push_back(box.text);
    }
  }
  return texts;
}

bool ProgramDriver::WaitForBatchEnd(DWORD timeoutMs) const {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (Summaries().size() > summariesAtPress_) return true;
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(10);
  }
}

int ProgramDriver::RowCount() const {
  DWORD_PTR count = 0;
  if (!::SendMessageTimeoutW(list_, LVM_GETITEMCOUNT, 0, 0, SMTO_BLOCK, 10000, &count)) return -1;
  return static_cast<int>(count);
}

std::wstring ProgramDriver::Cell(int row, int column) const { return ListCell(list_, row, column); }

HWND ProgramDriver::HistoryWindow() const {
  for (HWND w : testsupport::TopLevelWindowsOf(program_.processId())) {
    if (::IsWindowVisible(w) && WindowTextOf(w) == L"推送记录") return w;
  }
  return nullptr;
}

std::wstring ProgramDriver::ListCell(HWND list, int row, int column) const {
  if (!process_ || !list) return L"<no list>";
  RemoteBuffer remote(process_.get(), sizeof(LVITEMW) + kCellChars * sizeof(wchar_t));
  if (!remote.get()) return L"<no memory>";
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = static_cast<int>(kCellChars);
  item.pszText = reinterpret_cast<LPWSTR>(remote.get() + sizeof(LVITEMW));
  SIZE_T done = 0;
  if (!::WriteProcessMemory(process_.get(), remote.get(), &item, sizeof item, &done)) return L"<write failed>";
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.get()),
                             SMTO_BLOCK, 10000, &length)) {
    return L"<no answer>";
  }
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  if (length > 0 && !::ReadProcessMemory(process_.get(), remote.get() + sizeof(LVITEMW), text.data(),
                                         length * sizeof(wchar_t), &done)) {
    return L"<read failed>";
  }
  return text;
}

bool ProgramDriver::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) const {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (done()) return true;
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(50);
  }
}

bool ProgramDriver::WaitForAllResults(DWORD timeoutMs) const {
  return WaitUntil(
      [&] {
        const int n = RowCount();
        for (int row = 0; row < n; ++row) {
          if (Cell(row, 2).empty()) return false;
        }
        return n > 0;
      },
      timeoutMs);
}

bool ProgramDriver::Close(DWORD timeoutMs) {
  PostClose();
  return WaitForExit(timeoutMs);
}

void ProgramDriver::PostClose() { ::PostMessageW(window_, WM_CLOSE, 0, 0); }

bool ProgramDriver::WaitForExit(DWORD timeoutMs) {
  return process_ && ::WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

bool ProgramDriver::Exited() const { return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

DWORD ProgramDriver::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

std::size_t ProgramDriver::PrivateBytes() const {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process_.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
    return 0;
  }
  // Wine leaves the private count of another process at 0 and fills in the resident
  // set (which holds the private pages that were touched): the closest it gives.
  return counters.PrivateUsage ? counters.PrivateUsage : counters.WorkingSetSize;
}

namespace {

// One entry of the system's handle table (SystemHandleInformation, class 16), as both
// Windows (a 16-bit process id and a back-trace index) and Wine (a 32-bit id) lay it out.
struct HandleEntry {
  ULONG ownerPid;
  BYTE objectType;
  BYTE flags;
  USHORT value;
  PVOID object;
  ULONG access;
};

// The open handles of a process counted in the system's handle table: what Wine gives
// where it has no per-process count. 0 when the table cannot be read.
DWORD CountHandlesInSystemTable(DWORD processId) {
  std::vector<unsigned char> buffer(1 << 20);
  for (int tries = 0; tries < 6; ++tries) {
    ULONG needed = 0;
    const NTSTATUS status = ::NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(16), buffer.data(),
                                                       static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // too small
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status != 0) return 0;
    const ULONG total = *reinterpret_cast<const ULONG*>(buffer.data());
    const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    DWORD count = 0;
    for (ULONG i = 0; i < total; ++i) {
      if (entries[i].ownerPid == processId || (entries[i].ownerPid & 0xFFFF) == (processId & 0xFFFF)) ++count;
    }
    return count;
  }
  return 0;
}

}  // namespace

DWORD ProgramDriver::HandleCount() const {
  DWORD count = 0;
  if (::GetProcessHandleCount(process_.get(), &count) && count > 0) return count;
  return CountHandlesInSystemTable(program_.processId());
}

void ProgramDriver::Kill() {
  if (!process_) return;
  ::TerminateProcess(process_.get(), 9);
  testsupport::EndAndWait(process_.get());
}

namespace {

template <typename Visit>
void ForEachThread(DWORD processId, Visit visit) {
  const UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));  // INVALID_HANDLE_VALUE on failure
  if (!snapshot) return;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = ::Thread32First(snapshot.get(), &entry); ok; ok = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == processId && !visit(entry.th32ThreadID)) break;
  }
}

}  // namespace

int ThreadCount(DWORD processId) {
  int count = 0;
  ForEachThread(processId, [&](DWORD) {
    ++count;
    return true;
  });
  return count;
}

std::vector<std::wstring> ThreadOrigins(DWORD processId) {
  std::vector<std::wstring> origins;
  const UniqueHandleW32 process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return origins;
  HMODULE modules[512];
  DWORD needed = 0;
  if (!::EnumProcessModules(process.get(), modules, sizeof modules, &needed)) return origins;
  const std::size_t count = std::min<std::size_t>(needed / sizeof(HMODULE), 512);
  ForEachThread(processId, [&](DWORD threadId) {
    const UniqueHandleW32 thread(::OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId));
    void* start = nullptr;
    // Class 9: the start routine given to CreateThread.
    if (!thread ||
        ::NtQueryInformationThread(thread.get(), static_cast<THREADINFOCLASS>(9), &start, sizeof start, nullptr) != 0) {
      origins.push_back(L"?");
      return true;
    }
    std::wstring name = L"?";
    for (std::size_t i = 0; i < count; ++i) {
      MODULEINFO info{};
      if (!::GetModuleInformation(process.get(), modules[i], &info, sizeof info)) continue;
      const auto* base = static_cast<const char*>(info.lpBaseOfDll);
      if (start >= base && start < base + info.SizeOfImage) {
        wchar_t buffer[MAX_PATH] = {};
        ::GetModuleBaseNameW(process.get(), modules[i], buffer, MAX_PATH);
        name = buffer;
        break;
      }
    }
    origins.push_back(name);
    return true;
  });
  std::sort(origins.begin(), origins.end());
  return origins;
}

unsigned long long MainThreadCpu(DWORD processId) {
  // The thread with the window is the process's first; the window tells us which it is.
  unsigned long long cpu = 0;
  struct Find {
    DWORD pid;
    DWORD thread;
  } find{processId, 0};
  ::EnumWindows(
      [](HWND hwnd, LPARAM p) CALLBACK -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD pid = 0;
        const DWORD thread = ::GetWindowThreadProcessId(hwnd, &pid);
        if (pid == f->pid && testsupport::WindowTextOf(hwnd) == L"Quenlo") {
          f->thread = thread;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  if (!find.thread) return 0;
  const UniqueHandleW32 thread(::OpenThread(THREAD_QUERY_INFORMATION, FALSE, find.thread));
  if (!thread) return 0;
  FILETIME created, exited, kernel, user;
  if (::GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) {
    cpu = (static_cast<unsigned long long>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
          (static_cast<unsigned long long>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
  }
  return cpu;
}

}  // namespace e2e
