// The drop target as OLE holds it for the main window, fed real data objects: the
// shell's own object for real files (in folders named in and outside GBK), and objects
// holding text or a web link.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "harness/BlockDataObject.h"
#include "harness/TestSupport.h"
#include "ui/FileDropTarget_win.h"
#include "ui/UiFixture.h"

namespace {

using testsupport::BlockDataObject;

using testsupport::TempDir;


// Lets a unique_ptr own one COM reference: the owner gives it up with Release instead of delete,
// because a COM object frees itself when its count reaches zero.
template <typename T>
struct ComRelease {
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
template <typename T>
using ComOwner = std::unique_ptr<T, ComRelease<T>>;


// The bytes of a wide string with its terminator, as clipboard text is stored. The + 1 reads one
// character past the view, so the view must cover a null-terminated string, as the literals and
// std::wstring passed here do. With two-byte wchar_t, "ab" gives (2 + 1) * 2 = 6 bytes.
std::string WideBytes(std::wstring_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), (text.size() + 1) * sizeof(wchar_t));
}

// The shell's data object for files in one folder, in the order given: what the shell
// hands a drop target when the files are dragged out of a folder window.
ComOwner<IDataObject> ShellFiles(const std::wstring& folder, const std::vector<std::wstring>& names) {
  IShellFolder* desktopRaw = nullptr;
  if (FAILED(::SHGetDesktopFolder(&desktopRaw))) return nullptr;
  ComOwner<IShellFolder> desktop(desktopRaw);
  PIDLIST_RELATIVE folderId = nullptr;
  // ParseDisplayName takes a writable buffer, so the const name is copied first; the file names
  // below are copied for the same reason.
  std::wstring folderName = folder;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, folderName.data(), nullptr, &folderId, nullptr))) {
    ADD_FAILURE() << "folder not parsed";
    return nullptr;
  }
  IShellFolder* parentRaw = nullptr;
  // The folder's id list is needed only for this bind. It is freed before the result is checked,
  // so the failure path does not leak it.
  const HRESULT bound = desktop->BindToObject(folderId, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&parentRaw));
  ::CoTaskMemFree(folderId);
  if (FAILED(bound)) {
    ADD_FAILURE() << "folder not bound";
    return nullptr;
  }
  ComOwner<IShellFolder> parent(parentRaw);
  // One id per file, relative to the parent folder and in the order of the names. The loop stops
  // at the first name that does not parse, so a shorter vector marks the failure: if the second of
  // three names fails, one child stands against three names and no object is asked for.
  std::vector<PITEMID_CHILD> children;
  for (const std::wstring& name : names) {
    std::wstring childName = name;
    PIDLIST_RELATIVE id = nullptr;
    if (FAILED(parent->ParseDisplayName(nullptr, nullptr, childName.data(), nullptr, &id, nullptr))) break;
    children.push_back(reinterpret_cast<PITEMID_CHILD>(id));
  }
  IDataObject* data = nullptr;
  if (children.size() == names.size()) {
    const HRESULT hr = parent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()),
                                             const_cast<PCUITEMID_CHILD_ARRAY>(children.data()), IID_IDataObject,
                                             nullptr, reinterpret_cast<void**>(&data));
    if (FAILED(hr)) ADD_FAILURE() << "no data object " << std::hex << hr;
  } else {
    ADD_FAILURE() << "file not parsed";
  }
  // The ids belong to this function and are freed on success and failure alike, but only after
  // GetUIObjectOf has read them.
  for (auto id : children) ::CoTaskMemFree(id);
  // When a step above failed, data is still null and the owner comes back empty, so callers assert
  // on it before dragging.
  return ComOwner<IDataObject>(data);
}

using Drop = std::vector<std::wstring>;

// Records what the window's drop handler receives and drives the registered target directly
// through its COM interface, so no real mouse drag is needed.
class DropTargetTest : public uitest::MainWindowTest {
 protected:
  MainWindowHandlers Handlers() override {
    MainWindowHandlers handlers = uitest::UiHandlers();
    // Replaces one handler of the usual set. Each call adds one entry, so a test can tell one drop
    // of two files from two drops of one file.
    handlers.onFilesDropped = [this](const Drop& paths) { received_.push_back(paths); };
    return handlers;
  }
  void SetUp() override {
    // The base set-up goes first, because the property below is read from the window.
    MainWindowTest::SetUp();
    // The target OLE keeps for the window: what a drag from any program reaches.
    target_ = static_cast<IDropTarget*>(::GetPropW(Main(), L"OleDropTargetInterface"));
    ASSERT_NE(target_, nullptr);
  }
  [[nodiscard]] const std::vector<Drop>& Received() const { return received_; }

  // A whole drag: enter, one move, drop; the effects each step answered.
  struct Answers {
    DWORD enter, over, drop;
  };
  Answers Drag(IDataObject* data, DWORD keys, DWORD allowed) {
    // The effect is an in-out argument: the allowed effects go in and the chosen one comes out.
    // Each step gets its own copy of the allowed set, so the answer to one step does not narrow
    // what the next is offered.
    Answers a{allowed, allowed, allowed};
    const POINTL at{400, 300};
    // These are EXPECT and not ASSERT because a fatal gtest assertion can stand only in a function
    // that returns void.
    EXPECT_EQ(target_->DragEnter(data, keys, at, &a.enter), S_OK);
    EXPECT_EQ(target_->DragOver(keys, at, &a.over), S_OK);
    EXPECT_EQ(target_->Drop(data, keys, at, &a.drop), S_OK);
    return a;
  }

  // Borrowed from the window property without AddRef, so it is not released here and may be called
  // only while the window stays registered.
  IDropTarget* target_ = nullptr;
  std::vector<Drop> received_;
};

TEST_F(DropTargetTest, OneFileGivesItsFullPathAsTheShellNamesIt) {
  // Folder names GBK has no characters for reach the handler unchanged too.
  for (const wchar_t* folder : {L"拖放", L"한국어", L"\U00020000 文件夹"}) {
    SCOPED_TRACE(testing::Message() << "folder " << folder);
    // The fixture lives through the whole loop, so the drops of the previous folder have to go
    // before this one's are counted.
    received_.clear();
    TempDir dir(folder);
    ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"网址.txt"), "http://site.quenlo.test/1\r\n"));
    auto data = ShellFiles(dir.path(), {L"网址.txt"});
    ASSERT_TRUE(data);
    const Answers a = Drag(data.get(), MK_LBUTTON, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    EXPECT_EQ(a.enter, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(a.drop, static_cast<DWORD>(DROPEFFECT_COPY));
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0], Drop{dir.File(L"网址.txt")});
  }
}

TEST_F(DropTargetTest, SeveralFilesGiveEveryPathInDropOrder) {
  TempDir dir(L"多个");
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c 文件.txt"}) {
    ASSERT_TRUE(testsupport::WriteBytes(dir.File(name), "x"));
  }
  // The same two files appear in both orders, and the third case starts with the last name, so a
  // target that sorted its paths would fail.
  const struct {
    std::vector<std::wstring> names;
  } cases[] = {{{L"a.txt", L"b.txt"}}, {{L"b.txt", L"a.txt"}}, {{L"c 文件.txt", L"a.txt", L"b.txt"}}};
  for (const auto& c : cases) {
    received_.clear();
    auto data = ShellFiles(dir.path(), c.names);
    ASSERT_TRUE(data);
    Drop expected;
    for (const std::wstring& name : c.names) expected.push_back(dir.File(name));
    SCOPED_TRACE(testing::Message() << expected.size() << " files");
    const Answers a = Drag(data.get(), MK_LBUTTON, DROPEFFECT_COPY);
    EXPECT_EQ(a.drop, static_cast<DWORD>(DROPEFFECT_COPY));
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0], expected);
  }
}

TEST_F(DropTargetTest, TextLinksAndHtmlAreRefused) {
  const std::wstring url = L"http://site.quenlo.test/页面";
  const struct {
    const char* name;
    std::vector<std::pair<const wchar_t*, std::string>> blocks;  // registered format name, or null for CF_UNICODETEXT
  } cases[] = {
      {"plain text", {{nullptr, WideBytes(L"http://site.quenlo.test/1\r\n")}}},
      {"a web link",
       {{L"UniformResourceLocatorW", WideBytes(url)},
        {L"UniformResourceLocator", "http://site.quenlo.test/x"},
        {nullptr, WideBytes(url)}}},
      {"an html fragment", {{L"HTML Format", "Version:0.9\r\n<a href=\"http://site.quenlo.test/\">x</a>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The raw pointer stays in use for Add and the counter, while the owner holds the reference
    // and releases it at the end of the turn.
    auto* object = new BlockDataObject;
    ComOwner<IDataObject> owner(object);
    for (const auto& [formatName, bytes] : c.blocks) {
      // Registering a format name again returns the same number for it, so the object and any
      // other user of the name agree on the format.
      const auto format = formatName ? static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(formatName))
                                     : static_cast<CLIPFORMAT>(CF_UNICODETEXT);
      object->Add(format, bytes);
    }
    for (DWORD keys : {DWORD{MK_LBUTTON}, DWORD{MK_LBUTTON | MK_CONTROL}, DWORD{MK_LBUTTON | MK_SHIFT}}) {
      const Answers a = Drag(object, keys, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
      EXPECT_EQ(a.enter, static_cast<DWORD>(DROPEFFECT_NONE));
      EXPECT_EQ(a.over, static_cast<DWORD>(DROPEFFECT_NONE));
      EXPECT_EQ(a.drop, static_cast<DWORD>(DROPEFFECT_NONE));
    }
    // Checked after all three drags: the target must refuse without fetching any data from the
    // object.
    EXPECT_EQ(object->dataHandedOut, 0);
    EXPECT_TRUE(Received().empty());
  }
}

// One drag and its answer. The allowed field is a mask of several effects, the expected one a
// single effect or none.
struct EffectCase {
  DWORD keys;
  DWORD allowed;
  DWORD expected;
};

TEST_F(DropTargetTest, EffectFollowsTheKeysAndWhatTheSourceAllows) {
  constexpr DWORD C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE, L = DROPEFFECT_LINK, N = DROPEFFECT_NONE;
  constexpr DWORD kCtrl = MK_CONTROL, kShift = MK_SHIFT;
  // With no key and M | L allowed, copy is not in the mask, so the next in order, move, is the
  // answer. With Ctrl and the same mask there is no falling back to move: the answer is none.
  const EffectCase cases[] = {
      // Neither key: the first allowed of copy, move, link.
      {0, C | M | L, C}, {0, C | L, C}, {0, M | L, M}, {0, M, M}, {0, L, L}, {0, N, N},
      // Ctrl alone: copy, when allowed.
      {kCtrl, C | M | L, C}, {kCtrl, C, C}, {kCtrl, M | L, N},
      // Shift alone: move, when allowed.
      {kShift, C | M | L, M}, {kShift, M, M}, {kShift, C | L, N},
      // Both: none, whatever is allowed.
      {kCtrl | kShift, C | M | L, N}, {kCtrl | kShift, L, N},
  };
  TempDir dir(L"效果");
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"urls.txt"), "x"));
  auto data = ShellFiles(dir.path(), {L"urls.txt"});
  ASSERT_TRUE(data);
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys " << c.keys << " allowed " << c.allowed);
    received_.clear();
    // The mouse button bit is always set while dragging and must not matter.
    const Answers a = Drag(data.get(), c.keys | MK_LBUTTON, c.allowed);
    EXPECT_EQ(a.enter, c.expected);
    EXPECT_EQ(a.over, c.expected);
    EXPECT_EQ(a.drop, c.expected);
    // A refused drop must not reach the handler at all, and an accepted one must reach it exactly
    // once.
    EXPECT_EQ(Received().size(), c.expected == N ? 0u : 1u);
  }
}

TEST_F(DropTargetTest, KeysAtTheMomentOfTheDropDecide) {
  TempDir dir(L"按键");
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"urls.txt"), "x"));
  auto data = ShellFiles(dir.path(), {L"urls.txt"});
  ASSERT_TRUE(data);
  const POINTL at{400, 300};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target_->DragEnter(data.get(), MK_LBUTTON, at, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  // DragEnter has overwritten the variable with its answer, so the allowed set is put back before
  // the drop.
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target_->Drop(data.get(), MK_LBUTTON | MK_CONTROL | MK_SHIFT, at, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_TRUE(Received().empty());

  // A drag that leaves the window drops nothing later on.
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->DragEnter(data.get(), MK_LBUTTON, at, &effect), S_OK);
  ASSERT_EQ(target_->DragLeave(), S_OK);
  // Copy is offered again, so the none expected below comes from the drag having left and not from
  // an empty offer.
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->DragOver(MK_LBUTTON, at, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
}

TEST_F(DropTargetTest, RegisteringTwiceIsRefusedAndRevokeDetaches) {
  EXPECT_FALSE(window_->RegisterDropTarget());
  // The refused second registration must leave the first target in place, which the unchanged
  // property shows.
  EXPECT_EQ(::GetPropW(Main(), L"OleDropTargetInterface"), target_);
  window_->RevokeDropTarget();
  EXPECT_EQ(::GetPropW(Main(), L"OleDropTargetInterface"), nullptr);
  window_->RevokeDropTarget();  // a second revoke does nothing
  // Revoking leaves the window free to register again. The new property is only checked for being
  // set; target_ is not called after the revoke.
  EXPECT_TRUE(window_->RegisterDropTarget());
  EXPECT_NE(::GetPropW(Main(), L"OleDropTargetInterface"), nullptr);
}

TEST_F(DropTargetTest, ATargetOfItsOwnOnAnotherWindow) {
  // A target object attaches to one window at a time and says which.
  FileDropTarget target;
  const HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(target.Register(other, {}));
  EXPECT_EQ(target.AttachedWindow(), other);
  EXPECT_FALSE(target.Register(Main(), {}));
  // Revoked while the window still exists, since OLE needs a valid window handle to detach the
  // target.
  target.Revoke();
  EXPECT_EQ(target.AttachedWindow(), nullptr);
  ::DestroyWindow(other);
}

}  // namespace
