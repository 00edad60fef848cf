// The OLE drop target that takes files dropped on a window and hands their paths, wide
// as the shell gives them, to its handler on the window's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FileDropTarget {
 public:
  // The dropped files' full paths, in the order the data object lists them.
  using DroppedHandler = std::function<void(const std::vector<std::wstring>& paths)>;

  FileDropTarget() = default;
  ~FileDropTarget() { Revoke(); }
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  // Attaches a target to the window; false when this one is attached already or OLE
  // refuses. A drop of files calls handler; an empty handler takes the drop and does
  // nothing.
  bool Register(HWND window, DroppedHandler handler);
  // Detaches it, when attached.
  void Revoke();
  // The window the target is attached to, or null.
  [[nodiscard]] HWND AttachedWindow() const { return window_; }

 private:
  class Target;
  // Gives back the one reference the registration keeps; OLE keeps its own.
  struct ReleaseTarget {
    void operator()(Target* target) const;
  };
  HWND window_ = nullptr;
  std::unique_ptr<Target, ReleaseTarget> target_;
};
