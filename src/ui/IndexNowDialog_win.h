// The IndexNow settings dialog ("IndexNow 设置"), opened by "IndexNow 设置…" in the list's
// menu: the key with "生成密钥" (32 characters from the system's cryptographic random
// source), the key file's address (may stay empty), the IndexNow endpoint, "保存密钥文件…"
// (the {key}.txt file the site puts at its root), "验证" (fetches the key file on a thread
// of the dialog's own and says whether it holds the key), "确定" and "取消". A window of
// its own class, skinned and laid out at its DPI as the program's other windows are, and
// modal over its owner. It knows no network: the fetch is handed in; the settings file
// neither: it starts from the values it is given and hands back what 确定 kept.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "base/Text.h"
#include "base/WinHandles_win.h"
#include "ui/IndexNowDialogLayout.h"
#include "ui/IndexNowSetup.h"

// What the dialog starts from.
struct IndexNowDialogInput {
  IndexNowFields fields;  // the kept values; an empty endpoint shows the default one
  Text firstListUrl;      // the list's first URL, for "验证" without a key location
  Text sitemapBox;        // the XML box's text, for an empty list
  // The key file at the address, on the dialog's own thread; a stop asked for ends the
  // wait (the dialog closes). Without one, "验证" says it cannot fetch.
  std::function<FetchedKeyFile(const Text& address, std::stop_token stop)> fetch;
};

class IndexNowDialog {
 public:
  // The controls' ids, in the order of the layout table's slots; 确定 and 取消 are IDOK
  // and IDCANCEL, so Enter and Escape press them.
  enum ControlId : int {
    kIdKeyLabel = 4001,
    kIdKeyEdit,
    kIdGenerate,
    kIdLocationLabel,
    kIdLocationEdit,
    kIdUrlLabel,
    kIdUrlEdit,
    kIdSaveFile,
    kIdVerify,
    kIdStatus,
  };
  static constexpr wchar_t kClassName[] = L"QuenloIndexNowDialog";

  explicit IndexNowDialog(IndexNowDialogInput input) : input_(std::move(input)) {}
  // Stops a check under way and waits for its thread, then destroys the window.
  ~IndexNowDialog();
  IndexNowDialog(const IndexNowDialog&) = delete;
  IndexNowDialog& operator=(const IndexNowDialog&) = delete;

  // Modal: shows the dialog over owner, which takes no input meanwhile, until 确定 keeps
  // the values or 取消 (Escape, the close box) drops them; returns what 确定 kept.
  std::optional<IndexNowFields> Run(HWND owner);
  // The same dialog without its modal loop, for a caller that runs the messages itself;
  // false when it cannot be made.
  bool Open(HWND owner);
  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] int dpi() const { return dpi_; }
  // What 确定 kept, once it has.
  [[nodiscard]] const std::optional<IndexNowFields>& kept() const { return kept_; }
  // A "验证" fetch is under way.
  [[nodiscard]] bool Verifying() const { return check_.joinable(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool CreateControls();
  void PlaceAtDpi(HWND owner);
  void UseFontForDpi();
  void LayOut();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnCommand(int id, int code);
  [[nodiscard]] IndexNowFields Typed() const;
  [[nodiscard]] HWND Control(layout::indexnow::Slot slot) const;
  void Say(std::string_view text);
  void Refuse(std::string_view text, int boxId);
  void GenerateKey();
  void SaveKeyFile();
  void Verify();
  void ShowVerdict();
  void Accept();
  void Close();
  void StopCheck();

  IndexNowDialogInput input_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  bool ownerDisabled_ = false;  // Run disabled the owner: it is enabled again before the close
  int dpi_ = layout::kDesignDpi;
  HFONT font_ = nullptr;
  UniqueGdiObj dpiFont_;
  std::optional<IndexNowFields> kept_;

  // The "验证" fetch: its thread, the address it fetches and what came back.
  std::jthread check_;
  KeyFileChoice checking_;
  Text checkedKey_;
  std::mutex resultMutex_;
  std::optional<FetchedKeyFile> result_;
};
