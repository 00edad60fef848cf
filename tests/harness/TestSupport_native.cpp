// The text helpers of the test support for native builds (the pure code's tests under
// the sanitizers), through iconv instead of the Windows code pages.
#include <iconv.h>

#include <stdexcept>

#include "harness/TestSupport.h"

namespace testsupport {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out(in.size() * 4 + 4, '\0');
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv: text not convertible");
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

Text Gbk(std::u8string_view utf8) {
  return Convert("GBK", "UTF-8", {reinterpret_cast<const char*>(utf8.data()), utf8.size()});
}

std::string Utf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk); }

}  // namespace testsupport
