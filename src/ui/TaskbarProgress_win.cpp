// The taskbar button's progress through the shell's ITaskbarList3.
#include "ui/TaskbarProgress_win.h"

ITaskbarList3* TaskbarProgress::List() {
  if (!asked_) {
    asked_ = true;
    ITaskbarList3* list = nullptr;
    // The UI thread has COM (OLE) from start-up. No object: the shell has no such bar.
    if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                     reinterpret_cast<void**>(&list))) &&
        list) {
      list_.reset(list);
      if (FAILED(list->HrInit())) list_.reset();
    }
  }
  return list_.get();
}

void TaskbarProgress::Show(HWND window, int done, int total) {
  ITaskbarList3* list = List();
  if (!list || !window || total <= 0) return;
  list->SetProgressState(window, TBPF_NORMAL);
  list->SetProgressValue(window, static_cast<ULONGLONG>(done), static_cast<ULONGLONG>(total));
}

void TaskbarProgress::Clear(HWND window) {
  ITaskbarList3* list = list_.get();
  if (list && window) list->SetProgressState(window, TBPF_NOPROGRESS);
}
