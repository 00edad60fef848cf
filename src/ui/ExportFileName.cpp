// The export's default file name.
#include "ui/ExportFileName.h"

#include <cstdio>

// Zero-pads each field, so month 3 becomes 03 and the names sort by time.
std::string DefaultExportFileName(const LocalMinute& at) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d", at.year, at.month, at.day, at.hour, at.minute);
  return std::string("quenlo-结果-") + stamp + ".csv";
}
