// The response-header stage, the cookie merge and the request header block.
#include <gtest/gtest.h>

#include "harness/TestSupport.h"
#include "http/DefaultHeaderBlock.h"
#include "http/Headers.h"
#include "http/ProxyName.h"
#include "http/RequestHeaders.h"

namespace {

// One call's arguments to ProcessResponseHeaders. The status and location start with marker texts,
// so a test can tell a value left alone from one overwritten, even with an empty text. Set the
// other fields before Run, which may rewrite them in place.
struct Stage {
  explicit Stage(Text block) : headers(std::move(block)) {}
  Text headers;
  Text status = "caller status";
  Text returned;
  Text location = "caller location";
  // No value means the caller supplied no cookies, which is a different case from an empty text.
  std::optional<Text> cookies;
  void Run() { http::ProcessResponseHeaders(headers, status, returned, location, cookies); }
};

// A status line that ends at the version still overwrites the caller's status, with an empty text.
TEST(ProcessResponseHeaders, TakesTheStatusAfterTheVersion) {
  Stage s("HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n");
  s.Run();
  EXPECT_EQ(s.status, "404 Not Found");
  Stage shortLine("HTTP/1.1");
  shortLine.Run();
  EXPECT_EQ(shortLine.status, "");
}

// The function appends to what the caller already holds in returned, so returnedBefore is an input
// as much as the lines are.
TEST(ProcessResponseHeaders, CollectsSetCookieLines) {
  struct Case {
    const char* lines;
    Text returnedBefore;
    Text returnedAfter;
  };
  // Each cookie is followed by "; " and the last two characters are cut at the end: "a=1; b=2; "
  // becomes "a=1; b=2". The cut happens without any cookie line too, so "abcd" shrinks to "ab",
  // while an empty text stays empty. Attributes after the first semicolon are not collected.
  const Case cases[] = {
      {"set-cookie: a=1; path=/\r\n", "", "a=1"},
      {"Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n", "", "a=1; b=2"},
      {"Server: x\r\n", "", ""},
      {"Server: x\r\n", "abcd", "ab"},  // the final cut takes the caller's last two
      {"Server: x\r\n", "ab", ""},
      {"X-Set-Cookie-Info: v\r\n", "", "X-Set-Cookie-Info: v"},
      {"X-Set-Cookie-Info: v; w\r\n", "", ""},  // no "Set-Cookie:" marker: an empty entry
      {"SET-COOKIE: SID=x y; HttpOnly\r\n", "old; ", "old; SID=x y"},
  };
  for (const auto& c : cases) {
    Stage s(ConcatText("HTTP/1.1 200 OK\r\n", c.lines, "\r\n"));
    s.returned = c.returnedBefore;
    s.Run();
    EXPECT_EQ(s.returned, c.returnedAfter) << c.lines;
  }
}

// Only the spelling of the header name changes in the caller's block; the values, their attributes
// and the line ends stay as they came.
TEST(ProcessResponseHeaders, NormalisesTheCookieNameInTheCallersBlock) {
  Stage s("HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nSET-COOKIE: b=2\r\n\r\n");
  s.Run();
  EXPECT_EQ(s.headers, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n");
}

// The name must match from the start of the line: Content-Location contains it but leaves the
// caller's location alone.
TEST(ProcessResponseHeaders, TakesTheLastLocationLine) {
  struct Case {
    const char* lines;
    Text location;
  };
  const Case cases[] = {
      {"Location: /next\r\n", "/next"},
      {"location: /next\r\n", "/next"},
      {"Content-Location: /other\r\n", "caller location"},
      {"Location: /a\r\nLocation: /b\r\n", "/b"},
  };
  for (const auto& c : cases) {
    Stage s(ConcatText("HTTP/1.1 302 Found\r\n", c.lines, "\r\n"));
    s.Run();
    EXPECT_EQ(s.location, c.location) << c.lines;
  }
}

// Merging also changes the form of the returned list: with cookies supplied it loses its spaces
// ("b=3;c=4"), without them it keeps "; " between entries.
TEST(ProcessResponseHeaders, MergesOnlySuppliedCookies) {
  const Text block = "HTTP/1.1 200 OK\r\nSet-Cookie: b=3; path=/\r\nSet-Cookie: c=4\r\n\r\n";
  Stage supplied(block);
  supplied.cookies = "a=1; b=2";
  supplied.Run();
  EXPECT_EQ(*supplied.cookies, "a=1;b=3;c=4;");
  EXPECT_EQ(supplied.returned, "b=3;c=4");

  Stage omitted(block);
  omitted.Run();
  EXPECT_FALSE(omitted.cookies.has_value());
  EXPECT_EQ(omitted.returned, "b=3; c=4");

  // An empty text counts as supplied, so the response's cookies are merged into it.
  Stage suppliedEmpty(block);
  suppliedEmpty.cookies = "";
  suppliedEmpty.Run();
  EXPECT_EQ(*suppliedEmpty.cookies, "b=3;c=4;");
}

// Both arguments are inputs and outputs: cookies becomes the merged list, and fresh is rewritten
// without its blanks.
TEST(MergeCookies, MergesByName) {
  struct Case {
    Text cookies;
    Text fresh;
    Text merged;
    Text freshAfter;
  };
  // In the first row b=2 gives way to b=3 in its place and the unknown c=4 goes to the end, each
  // entry closed by a semicolon. A new value that is empty or "deleted" removes the cookie from
  // the merged list, yet the entry stays in fresh. With nothing new, no closing semicolon is
  // added.
  const Case cases[] = {
      {"a=1; b=2", "b=3; c=4", "a=1;b=3;c=4;", "b=3;c=4"},
      {"a=1;b=2;", "a=deleted", "b=2;", "a=deleted"},
      {"a=1;b=2;", "a=", "b=2;", "a="},
      {"a = 1; b=2", "", "a=1;b=2", ""},        // nothing new: only the spaces go
      {"a=1", "c=1; c=2", "a=1;c=2;", "c=1;c=2"},  // the later of two new entries wins
      {"", "x=1", "x=1;", "x=1"},
      {"a=1;flag;b=2", "z=9", "a=1;b=2;z=9;", "z=9"},  // a name without value is dropped
      {Text("a=1;") + "\xA1\xA1" + "b=2", "c=3", "a=1;b=2;c=3;", "c=3"},  // full-width blank
      {"A=1", "a=2", "A=1;a=2;", "a=2"},  // names compare with their case
      {"a=x=y", "b=2", "a=x=y;b=2;", "b=2"},
  };
  for (const auto& c : cases) {
    // Work on copies, since the call changes both texts and the failure message prints the
    // original inputs.
    Text cookies = c.cookies, fresh = c.fresh;
    const Text copy = http::MergeCookies(cookies, fresh);
    EXPECT_EQ(cookies, c.merged) << c.cookies << " + " << c.fresh;
    EXPECT_EQ(copy, c.merged);
    EXPECT_EQ(fresh, c.freshAfter);
  }
}

// The name loses the blanks around it, while the value keeps its leading blank. Later equals signs
// belong to the value.
TEST(CookieParts, SplitAtTheFirstEquals) {
  EXPECT_EQ(http::CookieName(" SID =abc"), "SID");
  EXPECT_EQ(http::CookieValue(" SID = abc=d"), " abc=d");
  EXPECT_EQ(http::CookieName("flag"), "flag");
  EXPECT_EQ(http::CookieValue("flag"), "");
}

TEST(TextBetween, FindsTheTextBetweenMarkers) {
  struct Case {
    Text text, left, right, out;
  };
  // Markers match in any letter case, and the result keeps its blanks. If either marker is missing
  // the result is empty, not the rest of the text. In a marker, #引号 stands for a double quote.
  const Case cases[] = {
      {"Set-Cookie: SID=abc; path=/", "Set-Cookie:", ";", " SID=abc"},
      {"set-cookie: SID=abc; path=/", "SET-COOKIE:", ";", " SID=abc"},
      {"no marker here", "Set-Cookie:", ";", ""},
      {"Set-Cookie: SID=abc", "Set-Cookie:", ";", ""},
      {"a=\"quoted\" b", "a=#引号", "#引号", "quoted"},  // narrow literals are GBK
      {"[x][y]", "[", "]", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::TextBetween(c.text, c.left, c.right), c.out) << c.text;
  }
}

using httptest::kDefaultBlock;

// The caller's lines come first, then the missing defaults in their fixed order, then the cookies,
// unless the caller has a Cookie line. A lower-case user-agent suppresses its default, but a
// lower-case content-type does not, so that block carries both lines.
TEST(BuildRequestHeaders, AddsTheDefaultLinesTheCallerLacks) {
  struct Case {
    Text extra, cookies, block;
  };
  const Case cases[] = {
      {"", "", kDefaultBlock},
      {"user-agent: X", "",
       "user-agent: X\r\nAccept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n"},
      {"content-type: text/plain", "",
       ConcatText("content-type: text/plain\r\n", kDefaultBlock)},
      {"", "a=1; b=2", ConcatText(kDefaultBlock, "Cookie: a=1; b=2\r\n")},
      {"Cookie: mine=1", "a=1", ConcatText("Cookie: mine=1\r\n", kDefaultBlock)},
      // A key inside another line's value counts as present.
      {"X-Note: Cache-Control: none", "",
       "X-Note: Cache-Control: none\r\nUser-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; "
       "Trident/5.0)\r\nAccept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(http::BuildRequestHeaders(c.extra, c.cookies), c.block) << c.extra;
}

// The content type takes the default line's place; a caller's own line still wins.
TEST(BuildRequestHeaders, NamesTheGivenContentTypeInTheDefaultLine) {
  const std::string formLine = "Content-Type: application/x-www-form-urlencoded\r\n";
  const std::string block = kDefaultBlock;
  // The form line must occur in the default block exactly as spelled here; otherwise find gives
  // npos and the replace and erase below throw.
  const std::size_t at = block.find(formLine);
  const std::string jsonLine = "Content-Type: application/json; charset=utf-8\r\n";
  const std::string withJson = std::string(block).replace(at, formLine.size(), jsonLine);
  const std::string withoutType = std::string(block).erase(at, formLine.size());
  EXPECT_EQ(http::BuildRequestHeaders("", "", "application/json; charset=utf-8"), withJson);
  EXPECT_EQ(http::BuildRequestHeaders("", "", http::kFormContentType), block);
  EXPECT_EQ(http::BuildRequestHeaders("Content-Type: text/plain", "", "application/json"),
            "Content-Type: text/plain\r\n" + withoutType);
}

TEST(HeaderValue, FindsTheFirstLineOfTheName) {
  // The block holds a repeated name in two spellings, blanks on both sides of a value, a tab and
  // an empty value. An empty header and a missing one both give an empty text, so a caller cannot
  // tell them apart.
  const Text block =
      "HTTP/1.1 429 Too Many Requests\r\nRetry-After:  120 \r\nretry-after: 5\r\nX-Empty:\r\n"
      "Content-Type:\tapplication/json\r\n\r\n";
  struct Case {
    const char* name;
    Text value;
  };
  const Case cases[] = {
      {"Retry-After", "120"},               // the first of two, without its blanks
      {"RETRY-AFTER", "120"},               // any letter case
      {"Content-Type", "application/json"},  // a tab is a blank too
      {"X-Empty", ""},
      {"Location", ""},                      // not there
      {"HTTP/1.1 429 Too Many Requests", ""},  // the status line is no header
      {"Retry", ""},                         // a whole name, not its start
  };
  for (const auto& c : cases) EXPECT_EQ(http::HeaderValue(block, c.name), c.value) << c.name;
  EXPECT_EQ(http::HeaderValue("", "Retry-After"), "");
  EXPECT_EQ(http::HeaderValue("HTTP/1.1 200 OK\r\nRetry-After: 7", "Retry-After"), "7");  // no line end after it
}

}  // namespace

namespace {

// WinHTTP reads "http=" before an address as a proxy for plain HTTP only, and a bare address as
// one for every scheme. An empty proxy stays empty and gets no prefix.
TEST(ProxyNameFor, NamesThePlainHttpProxyForHttpOnly) {
  EXPECT_EQ(http::ProxyNameFor("", false), "");
  EXPECT_EQ(http::ProxyNameFor("", true), "");
  EXPECT_EQ(http::ProxyNameFor("10.0.0.1:8080", false), "http=10.0.0.1:8080");
  EXPECT_EQ(http::ProxyNameFor("10.0.0.1:8080", true), "10.0.0.1:8080");
}

}  // namespace
