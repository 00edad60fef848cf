// Assembling the request header block from the caller's lines and the default lines.
#include "http/RequestHeaders.h"

namespace http {
namespace {

struct DefaultHeader {
  std::string_view key;
  bool ignoreCase;
  std::string_view line;  // empty for the content type's line, which names the caller's type
};

// "Content-Type:" is searched with its case and without a blank, so a caller's
// lower-case content-type line does not stop the default type from being added.
constexpr DefaultHeader kDefaultHeaders[] = {
    {"User-Agent: ", true, "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn\r\n"},
    {"Content-Type:", false, ""},
    {"Cache-Control: ", true, "Cache-Control: no-cache\r\n"},
};

}  // namespace

// A key is looked for anywhere in the block, so one inside another header's value
// counts too; later searches see the lines added before them.
Text BuildRequestHeaders(std::string_view extraHeaders, std::string_view cookies, std::string_view contentType) {
  Text block = extraHeaders.empty() ? Text() : ConcatText(extraHeaders, "\r\n");
  for (const auto& header : kDefaultHeaders) {
    if (FindText(block, header.key, 1, header.ignoreCase) != -1) continue;
    block += header.line.empty() ? ConcatText("Content-Type: ", contentType, "\r\n") : Text(header.line);
  }
  if (FindText(block, "Cookie: ", 1, true) == -1 && !cookies.empty()) {
    block += ConcatText("Cookie: ", cookies, "\r\n");
  }
  return block;
}

}  // namespace http
