// The IndexNow settings dialog: its frame and modal loop, its controls laid out at its
// DPI, the key's generation, the key file's save, the check on a thread of its own and
// the 确定 that keeps the values only when they follow the rules.
#include "ui/IndexNowDialog_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <vector>

#include "base/Encoding.h"
#include "base/IndexNowKey.h"
#include "base/ReplacingWrite_win.h"
#include "base/Settings.h"
#include "base/SystemError_win.h"
#include "base/SystemRandom.h"
#include "ui/ControlPlacement_win.h"
#include "ui/OwnedWindowProc_win.h"
#include "ui/ProgramWindowClass_win.h"
#include "ui/WindowDpi_win.h"

namespace il = layout::indexnow;

namespace {

constexpr char kCaption[] = "IndexNow 设置";
// A fixed frame with a caption and a close box (the skin draws it).
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The check's thread has put its result in place.
constexpr UINT kMsgChecked = WM_APP + 1;

Text WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, wide.data(), n + 1);
  wide.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return GbkFromUtf16(wide);
}

int IdOf(il::Slot slot) {
  switch (slot) {
    case il::kOk:
      return IDOK;
    case il::kCancel:
      return IDCANCEL;
    default:
      return static_cast<int>(IndexNowDialog::kIdKeyLabel) + static_cast<int>(slot);
  }
}

// The outer size whose client area is the design's at dpi.
SIZE OuterSize(int dpi) {
  const layout::Size client = il::ClientSize(dpi);
  RECT r{0, 0, client.width, client.height};
  ::AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

IndexNowDialog::~IndexNowDialog() {
  StopCheck();
  if (hwnd_) {
    if (ownerDisabled_ && owner_) ::EnableWindow(owner_, TRUE);
    ownerDisabled_ = false;
    ::DestroyWindow(hwnd_);
  }
}

bool IndexNowDialog::Open(HWND owner) {
  if (hwnd_) return true;
  owner_ = owner;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterProgramWindowClass(kClassName, &IndexNowDialog::WindowProc, ProgramIcons::kSmallOnly);

  // Made at the size for the system's DPI; once it knows its own it takes the size for
  // that one, centred over its owner (WM_CREATE).
  const SIZE outer = OuterSize(SystemDpi());
  if (!::CreateWindowExW(kExStyle, kClassName, Utf16FromGbk(kCaption).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                         outer.cx, outer.cy, owner, nullptr, instance, this)) {
    return false;
  }
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  return true;
}

std::optional<IndexNowFields> IndexNowDialog::Run(HWND owner) {
  // The owner takes no input while the dialog is up, as under a system dialog: from
  // before the dialog shows.
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    ownerDisabled_ = true;
  }
  if (!Open(owner)) {
    if (ownerDisabled_) ::EnableWindow(owner, TRUE);
    ownerDisabled_ = false;
    return std::nullopt;
  }
  bool quit = false;
  MSG msg;
  while (hwnd_) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    // Tab between the controls, Enter for 确定 and Escape for 取消.
    if (::IsDialogMessageW(hwnd_, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (hwnd_) Close();
  // The quit belongs to the program's own loop.
  if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
  return kept_;
}

LRESULT CALLBACK IndexNowDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return OwnedWindowProc(hwnd, msg, wParam, lParam, &IndexNowDialog::hwnd_, &IndexNowDialog::HandleMessage);
}

LRESULT IndexNowDialog::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      dpi_ = WindowDpi(hwnd_);
      PlaceAtDpi(owner_);
      return CreateControls() ? 0 : -1;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !::IsChild(hwnd_, ::GetFocus())) ::SetFocus(Control(il::kKeyEdit));
      return 0;
    case WM_CTLCOLORSTATIC: {
      // The labels and the status line show the window's own background (a skin answers
      // this before the window does).
      const auto dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case DM_GETDEFID:
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case kMsgChecked:
      ShowVerdict();
      return 0;
    case WM_DESTROY:
      StopCheck();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

bool IndexNowDialog::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  UseFontForDpi();
  static_assert(kIdStatus - kIdKeyLabel + 1 == il::kOk, "one id for each slot before the two buttons, in slot order");
  for (int i = 0; i < il::kSlotCount; ++i) {
    const auto slot = static_cast<il::Slot>(i);
    const il::ControlPlace& place = il::kControls[static_cast<std::size_t>(i)];
    const layout::Rect r = il::PlaceControl(slot, dpi_);
    const wchar_t* cls = L"STATIC";
    DWORD style = SS_LEFTNOWORDWRAP;
    DWORD exStyle = 0;
    switch (place.kind) {
      case il::Kind::kLabel:
        break;
      case il::Kind::kStatus:
        // Wraps, long addresses too (they have no spaces to break at).
        style = SS_LEFT | SS_EDITCONTROL | SS_NOPREFIX;
        break;
      case il::Kind::kEdit:
        cls = L"EDIT";
        style = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case il::Kind::kButton:
        cls = L"BUTTON";
        style = BS_PUSHBUTTON | WS_TABSTOP;
        break;
      case il::Kind::kDefaultButton:
        cls = L"BUTTON";
        style = BS_DEFPUSHBUTTON | WS_TABSTOP;
        break;
    }
    const HWND control = ::CreateWindowExW(exStyle, cls, Utf16FromGbk(place.caption).c_str(),
                                           WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width(), r.height(), hwnd_,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(slot))), instance, nullptr);
    if (!control) return false;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  const IndexNowFields& start = input_.fields;
  ::SendMessageW(Control(il::kKeyEdit), EM_SETLIMITTEXT, kIndexNowKeyMaxLength + 16, 0);
  ::SetWindowTextW(Control(il::kKeyEdit), Utf16FromGbk(start.key).c_str());
  ::SetWindowTextW(Control(il::kLocationEdit), Utf16FromGbk(start.keyLocation).c_str());
  ::SetWindowTextW(Control(il::kUrlEdit),
                   Utf16FromGbk(start.url.empty() ? std::string_view(kDefaultIndexNowUrl) : std::string_view(start.url))
                       .c_str());
  // The hint shows in the empty box where the comctl32 of version 6 draws it.
  ::SendMessageW(Control(il::kLocationEdit), EM_SETCUEBANNER, FALSE,
                 reinterpret_cast<LPARAM>(Utf16FromGbk("可不填：默认为各网址站点根目录下的 {密钥}.txt").c_str()));
  Say(start.key.empty() ? "未设置密钥：IndexNow 不提交。填写或生成密钥后，把密钥文件上传到网站根目录。"
                        : "IndexNow 已开启：通过校验的网址在推送结束时一并提交。");
  return true;
}

HWND IndexNowDialog::Control(il::Slot slot) const { return hwnd_ ? ::GetDlgItem(hwnd_, IdOf(slot)) : nullptr; }

void IndexNowDialog::PlaceAtDpi(HWND owner) {
  // At its size for the dialog's DPI, over the middle of its owner, inside the work area
  // of the owner's monitor.
  const SIZE outer = OuterSize(dpi_);
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT over = area;
  if (owner) {
    ::GetWindowRect(owner, &over);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) area = monitor.rcWork;
  }
  int x = (over.left + over.right - outer.cx) / 2;
  int y = (over.top + over.bottom - outer.cy) / 2;
  x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right - outer.cx)));
  y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom - outer.cy)));
  ::SetWindowPos(hwnd_, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void IndexNowDialog::UseFontForDpi() {
  UniqueGdiObj made;
  const HFONT font = GuiFontForDpi(dpi_, made);
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const bool visible = ::IsWindowVisible(hwnd_) != FALSE;
  for (int i = 0; i < il::kSlotCount; ++i) {
    if (const HWND control = Control(static_cast<il::Slot>(i))) {
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), visible ? TRUE : FALSE);
    }
  }
  // The font made before goes only once no control uses it.
  dpiFont_ = std::move(made);
}

void IndexNowDialog::LayOut() {
  std::array<ControlMove, il::kSlotCount> moves{};
  for (int i = 0; i < il::kSlotCount; ++i) {
    const auto slot = static_cast<il::Slot>(i);
    moves[static_cast<std::size_t>(i)] = {Control(slot), il::PlaceControl(slot, dpi_)};
  }
  MoveControls(moves);
}

void IndexNowDialog::OnDpiChanged(int dpi, const RECT& suggested) {
  // Moved to a monitor of another scale: the frame takes the size for the new DPI at
  // the place the system suggests, and the controls follow.
  if (dpi <= 0) return;
  dpi_ = dpi;
  UseFontForDpi();
  const SIZE outer = OuterSize(dpi_);
  ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void IndexNowDialog::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kIdGenerate:
      GenerateKey();
      break;
    case kIdSaveFile:
      SaveKeyFile();
      break;
    case kIdVerify:
      Verify();
      break;
    case IDOK:
      Accept();
      break;
    case IDCANCEL:
      Close();
      break;
    default:
      break;
  }
}

IndexNowFields IndexNowDialog::Typed() const {
  return {WindowText(Control(il::kKeyEdit)), WindowText(Control(il::kLocationEdit)), WindowText(Control(il::kUrlEdit))};
}

void IndexNowDialog::Say(std::string_view text) { ::SetWindowTextW(Control(il::kStatus), Utf16FromGbk(text).c_str()); }

void IndexNowDialog::Refuse(std::string_view text, int boxId) {
  ::MessageBoxW(hwnd_, Utf16FromGbk(text).c_str(), Utf16FromGbk(kCaption).c_str(), MB_OK | MB_ICONWARNING);
  // Back to the box to fix, its text selected.
  const HWND box = ::GetDlgItem(hwnd_, boxId);
  ::SetFocus(box);
  ::SendMessageW(box, EM_SETSEL, 0, -1);
}

void IndexNowDialog::GenerateKey() {
  // Rejection sampling keeps a byte in 252 of 256: 96 bytes run short of 32 characters
  // with a chance far below one in 10^30.
  std::array<unsigned char, 96> random{};
  Text key;
  if (FillSystemRandom(random)) key = IndexNowKeyFromRandom(random);
  random.fill(0);
  if (key.empty()) {
    Say("系统的随机数来源不可用，未能生成密钥。");
    return;
  }
  ::SetWindowTextW(Control(il::kKeyEdit), Utf16FromGbk(key).c_str());
  Say("已生成新密钥：请保存密钥文件并上传到网站根目录，再点“验证”。");
}

void IndexNowDialog::SaveKeyFile() {
  const Text key = TrimText(WindowText(Control(il::kKeyEdit)));
  if (!IsIndexNowKey(key)) {
    Refuse(kIndexNowKeyRule, kIdKeyEdit);
    return;
  }
  std::vector<wchar_t> file(32768, L'\0');  // room for a long path
  const std::wstring name = Utf16FromGbk(key) + L".txt";
  std::copy(name.begin(), name.end(), file.begin());
  static constexpr wchar_t kFilter[] = L"Text (*.txt)\0*.txt\0\0";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR;
  if (!::GetSaveFileNameW(&dialog)) return;
  const std::wstring path(file.data());
  // The key and nothing else: IndexNow compares the file's text with the key.
  const unsigned long error = WriteFileReplacing(path, key);
  if (error) {
    ::MessageBoxW(hwnd_,
                  Utf16FromGbk(ConcatText("密钥文件未能保存到 ", GbkFromUtf16(path), "\r\n", SystemErrorText(error))).c_str(),
                  Utf16FromGbk(kCaption).c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  Say(ConcatText("密钥文件已保存到 ", GbkFromUtf16(path), "：请把它上传到网站根目录。"));
}

void IndexNowDialog::Verify() {
  if (Verifying()) return;
  const IndexNowFields typed = Typed();
  KeyFileChoice choice = ChooseKeyFile(typed, input_.firstListUrl, input_.sitemapBox);
  if (choice.address.empty()) {
    Say(choice.said);
    if (!IsIndexNowKey(TrimText(typed.key))) ::SetFocus(Control(il::kKeyEdit));
    return;
  }
  if (!input_.fetch) {
    Say("无法验证：没有可用的网络。");
    return;
  }
  checking_ = std::move(choice);
  checkedKey_ = TrimText(typed.key);
  {
    std::lock_guard<std::mutex> lock(resultMutex_);
    result_.reset();
  }
  Say(ConcatText("正在验证 ", checking_.address, "（", checking_.said, "）…"));
  ::EnableWindow(Control(il::kVerify), FALSE);
  const HWND window = hwnd_;
  check_ = std::jthread([this, window, address = checking_.address](std::stop_token stop) {
    FetchedKeyFile fetched;
    try {
      fetched = input_.fetch(address, stop);
    } catch (...) {
      fetched.failure = "内存不足";
    }
    {
      std::lock_guard<std::mutex> lock(resultMutex_);
      result_ = std::move(fetched);
    }
    // A dialog closed meanwhile has stopped the check and waits for this thread: the
    // post then finds no window, and the result is dropped with the object.
    if (!stop.stop_requested()) ::PostMessageW(window, kMsgChecked, 0, 0);
  });
}

void IndexNowDialog::ShowVerdict() {
  std::optional<FetchedKeyFile> fetched;
  {
    std::lock_guard<std::mutex> lock(resultMutex_);
    fetched.swap(result_);
  }
  if (check_.joinable()) check_.join();
  ::EnableWindow(Control(il::kVerify), TRUE);
  if (!fetched) return;
  const KeyFileVerdict verdict = JudgeKeyFile(checkedKey_, checking_.address, *fetched);
  Say(ConcatText(verdict.said, "（", checking_.said, "）"));
}

void IndexNowDialog::Accept() {
  IndexNowSave save = DecideIndexNowSave(Typed());
  if (!save.kept) {
    const int box = save.box == IndexNowSave::Box::kKeyLocation ? kIdLocationEdit
                    : save.box == IndexNowSave::Box::kUrl       ? kIdUrlEdit
                                                                : kIdKeyEdit;
    Refuse(save.refusal, box);
    return;
  }
  kept_ = std::move(save.kept);
  Close();
}

void IndexNowDialog::Close() {
  StopCheck();
  if (!hwnd_) return;
  // The owner is enabled before the dialog goes, so it takes the activation back.
  if (ownerDisabled_ && owner_) ::EnableWindow(owner_, TRUE);
  ownerDisabled_ = false;
  ::DestroyWindow(hwnd_);
}

void IndexNowDialog::StopCheck() {
  if (!check_.joinable()) return;
  // The fetch ends at once on the stop; its result is not shown.
  check_.request_stop();
  check_.join();
}
