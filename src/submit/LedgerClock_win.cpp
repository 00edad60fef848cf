// The system's clock for the ledger: one reading of the time, as UTC and as local time,
// so the local time and its offset belong to the same moment.
#include "submit/LedgerClock.h"

#include <windows.h>

namespace {

class SystemClock final : public LedgerClock {
 public:
  LocalStamp Now() override {
    FILETIME utc{};
    ::GetSystemTimeAsFileTime(&utc);
    FILETIME local{};
    SYSTEMTIME t{};
    LocalStamp stamp;
    if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &t)) {
      // No local time to be had: UTC says the moment all the same.
      ::FileTimeToSystemTime(&utc, &t);
      local = utc;
    }
    stamp.date = {t.wYear, t.wMonth, t.wDay};
    stamp.hour = t.wHour;
    stamp.minute = t.wMinute;
    stamp.second = t.wSecond;
    const auto ticks = [](const FILETIME& f) {
      return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    // 100 ns ticks to whole minutes (every zone's offset is whole minutes).
    stamp.offsetMinutes = static_cast<int>((ticks(local) - ticks(utc)) / 600000000LL);
    return stamp;
  }
};

}  // namespace

LedgerClock& SystemLedgerClock() {
  static SystemClock clock;  // no state: nothing to tear down
  return clock;
}
