// Response headers, Set-Cookie entries and the cookie merge, on Text alone.
#include "http/Headers.h"

#include "http/QuoteToken.h"

namespace http {
namespace {

constexpr std::string_view kSetCookie = "Set-Cookie";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Without the blanks HTTP allows around a name and a value (spaces and tabs).
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

Text HeaderValue(std::string_view responseHeaders, std::string_view name) {
  std::size_t start = responseHeaders.find("\r\n");  // past the status line
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = responseHeaders.find("\r\n", start);
    const std::string_view line =
        responseHeaders.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameNameNoCase(TrimBlanks(line.substr(0, colon)), name)) {
      return Text(TrimBlanks(line.substr(colon + 1)));
    }
    start = end;
  }
  return {};
}

void ProcessResponseHeaders(Text& responseHeaders, Text& statusText, Text& returnedCookies,
                            Text& redirectLocation, std::optional<Text>& cookies) {
  // The status line's tenth character is past "HTTP/1.1 ".
  const int lineEnd = FindText(responseHeaders, "\r\n", 10, false);
  statusText = TextMid(responseHeaders, 10, lineEnd - 10);

  responseHeaders = ReplaceText(responseHeaders, kSetCookie, kSetCookie, false);
  for (const Text& line : SplitText(responseHeaders, "\r\n")) {
    if (FindText(line, kSetCookie) != -1) {
      const Text entry = FindText(line, ";") != -1 ? TextBetween(line, "Set-Cookie:", ";")
                                                   : ReplaceText(line, "Set-Cookie:", "", false);
      returnedCookies += TrimText(entry);
      returnedCookies += "; ";
    }
    if (CompareText(TextLeft(line, 10), "Location: ", false) == 0) {
      redirectLocation = TextMid(line, 11, TextLength(line) - 10);
    }
  }
  // Cut unconditionally: the trailing "; " goes, and with no cookie line found the
  // caller's own last two characters go instead.
  returnedCookies = TextLeft(returnedCookies, TextLength(returnedCookies) - 2);

  if (cookies) MergeCookies(*cookies, returnedCookies);
}

Text TextBetween(std::string_view text, std::string_view left, std::string_view right) {
  const Text l = ReplaceText(left, kQuoteToken, "\"");
  const Text r = ReplaceText(right, kQuoteToken, "\"");
  const int p = FindText(text, l, 1, true);
  if (p == -1) return {};
  // The + 1 makes up for p counting from 1: with 16 characters, p = 1 and an 11-character marker,
  // the last 5 remain.
  const Text rest = TextRight(text, TextLength(text) - p - TextLength(l) + 1);
  const int q = FindText(rest, r, 1, true);
  if (q == -1) return {};
  return TextLeft(rest, q - 1);
}

Text CookieName(std::string_view entry) {
  const int p = FindText(entry, "=");
  return TrimText(p == -1 ? Text(entry) : TextLeft(entry, p - 1));
}

Text CookieValue(std::string_view entry) {
  const int p = FindText(entry, "=");
  if (p == -1) return {};
  // Only the first "=" splits, so "t=ab==" gives "ab==".
  return TextRight(entry, TextLength(entry) - p);
}

Text MergeCookies(Text& cookies, Text& newCookies) {
  cookies = RemoveSpaces(cookies);
  newCookies = RemoveSpaces(newCookies);
  // This return skips the filtering below, so empty or "deleted" entries in cookies stay.
  if (newCookies.empty()) return cookies;

  TextArray names, values;
  for (const Text& piece : SplitText(cookies, ";")) {
    names.push_back(CookieName(piece));
    values.push_back(CookieValue(piece));
  }
  for (const Text& piece : SplitText(newCookies, ";")) {
    const Text name = CookieName(piece);
    Text value = CookieValue(piece);
    bool found = false;
    // Names added by this loop are searched too, so the last of several new values wins.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        values[i] = std::move(value);
        found = true;
        break;
      }
    }
    if (!found) {
      names.push_back(name);
      values.push_back(std::move(value));
    }
  }

  cookies.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Dropping waits until here so that "deleted" can first replace the old value: "a=1;b=2" with
    // "a=deleted;c=3" gives "b=2;c=3;".
    if (values[i] == "deleted" || names[i].empty() || values[i].empty()) continue;
    cookies += ConcatText(names[i], "=", values[i], ";");
  }
  cookies = ReplaceText(cookies, ";;", ";");
  return cookies;
}

}  // namespace http
