// Form-value encoding of the validator's url field.
#include "submit/FormValue.h"

// Encodes byte by byte without decoding characters, so a three-byte UTF-8 character becomes three
// %XX groups.
std::string EncodeFormValue(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    // Where char is signed, 0xE4 would be negative and index before kHex; unsigned, it gives E and
    // 4.
    const auto b = static_cast<unsigned char>(c);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
                      b == '-' || b == '.' || b == '_';
    if (keep) {
      out.push_back(c);
    } else if (b == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}
