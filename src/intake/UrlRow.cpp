// Percent-encoding the control characters of a row.
#include "intake/UrlRow.h"

#include "intake/ByteSearch.h"

namespace {

bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

}  // namespace

bool HasControlCharacter(std::string_view row) {
  const char* from = row.data();
  const char* const end = from + row.size();
  // A word at a time: most rows of a file of millions hold none.
  while (static_cast<std::size_t>(end - from) >= sizeof(bytesearch::Word)) {
    const bytesearch::Word w = bytesearch::Load(from);
    if (bytesearch::HasLess(w, 0x20) | bytesearch::HasByte(w, 0x7F)) return true;
    from += sizeof(bytesearch::Word);
  }
  for (; from < end; ++from) {
    if (IsControl(*from)) return true;
  }
  return false;
}

Text OneLineRow(std::string_view row) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text out;
  out.reserve(row.size() + 8);
  for (const char c : row) {
    if (!IsControl(c)) {
      out.push_back(c);
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}
