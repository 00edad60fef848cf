// The program's history source before the ledger's reader is connected (see the header).
#include "app/EmptyHistorySource_win.h"

#include <windows.h>

#include "base/Files.h"

RecentHistory EmptyHistorySource::RecentDays(int) {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  RecentHistory recent;
  recent.today = {now.wYear, now.wMonth, now.wDay};
  return recent;
}

std::vector<HistoryLine> EmptyHistorySource::LinesOf(const HistoryDate&) { return {}; }

std::wstring EmptyHistorySource::Folder() { return RunDirectory() + L"\\history"; }
