// The name the results export offers first: the local date and time of the export.
#pragma once

#include <string>

struct LocalMinute {
  int year;
  int month;   // 1-12
  int day;     // 1-31
  int hour;    // 0-23
  int minute;  // 0-59
};

// "quenlo-结果-YYYYMMDD-HHMM.csv", in the program's code page (GBK).
[[nodiscard]] std::string DefaultExportFileName(const LocalMinute& at);
