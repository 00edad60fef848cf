// The clock of the push ledger, as a port: the local time and its offset from UTC at
// one moment, which name a line's time and its month file. The programs use the
// system's; a test hands in one that crosses midnight at the end of a month.
// Declared without platform headers.
#pragma once

#include "submit/LedgerDate.h"

class LedgerClock {
 public:
  virtual ~LedgerClock() = default;
  [[nodiscard]] virtual LocalStamp Now() = 0;
};

// The system's: the time now in the time zone the system has now (daylight saving
// included), to the second.
[[nodiscard]] LedgerClock& SystemLedgerClock();
