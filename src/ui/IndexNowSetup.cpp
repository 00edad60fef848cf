// The IndexNow settings dialog's rules (see IndexNowSetup.h).
#include "ui/IndexNowSetup.h"

#include <algorithm>

#include "base/IndexNowKey.h"
#include "base/Settings.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text, so it must not outlive it; text of blanks alone
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded to lower case, so `prefix` must be passed in lower case already.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// The scheme of an http or https address in lower case, and what follows its "://";
// nothing for any other text.
struct SchemeAndRest {
  std::string_view scheme;
  std::string_view rest;
};
std::optional<SchemeAndRest> SplitScheme(std::string_view address) {
  for (const std::string_view scheme : {std::string_view("https"), std::string_view("http")}) {
    if (StartsWithNoCase(address, scheme) && address.substr(scheme.size()).starts_with("://")) {
      // `scheme` points at a literal, while `rest` points into `address` and lives only as long as
      // that does. The 3 skips "://".
      return SchemeAndRest{scheme, address.substr(scheme.size() + 3)};
    }
  }
  return std::nullopt;
}

bool IsHttpAddress(std::string_view text) {
  const auto split = SplitScheme(text);
  return split && !split->rest.empty() && split->rest.front() != '/';
}

// Printable ASCII stands in the dialog as it is; anything else is not shown.
bool IsPlainAscii(std::string_view text) {
  // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned. Line breaks
  // and tabs inside the text fail too.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

Text KeyFileAddress(std::string_view page, std::string_view key) {
  page = Trimmed(page);
  std::string_view scheme = "https";
  std::string_view rest = page;
  const auto split = SplitScheme(page);
  if (split) {
    scheme = split->scheme;
    rest = split->rest;
  } else if (page.find("://") != std::string_view::npos) {
    return {};  // another scheme: no web host
  }
  // With none of these characters found, substr gets npos and takes the whole rest.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  const std::size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  // A bare host has at most a port after it ("mailto:a@b" is none).
  if (!split) {
    // "site.com:8080" passes, as only digits follow the last colon; "site.com:x" does not.
    const std::size_t colon = host.rfind(':');
    const bool portOnly = colon == std::string_view::npos ||
                          std::all_of(host.begin() + static_cast<std::ptrdiff_t>(colon) + 1, host.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
    if (at != std::string_view::npos || !portOnly) return {};
  }
  // Only the ends were trimmed, so a blank inside the host, as in "a b.com", is caught here. A
  // leading colon means a port without a host.
  if (host.empty() || host.front() == ':' ||
      std::any_of(host.begin(), host.end(), [](char c) { return IsBlank(c) || static_cast<unsigned char>(c) < 0x20; })) {
    return {};
  }
  return ConcatText(scheme, "://", host, "/", key, ".txt");
}

KeyFileChoice ChooseKeyFile(const IndexNowFields& fields, std::string_view firstListUrl, std::string_view sitemapBox) {
  const std::string_view key = Trimmed(fields.key);
  // The key is checked before anything else because the addresses built below carry it as the file
  // name.
  if (!IsIndexNowKey(key)) return {{}, Text(kIndexNowKeyRule)};
  const std::string_view location = Trimmed(fields.keyLocation);
  if (!location.empty()) return {Text(location), "按密钥文件地址验证"};
  if (!Trimmed(firstListUrl).empty()) {
    Text address = KeyFileAddress(firstListUrl, key);
    // A first URL that gives no address ends the choice here; the XML box is tried only when that
    // URL is blank.
    if (address.empty()) return {{}, "列表第一个网址不是 http 或 https 网址，无法得出密钥文件地址"};
    return {std::move(address), "按列表第一个网址的站点验证"};
  }
  if (!Trimmed(sitemapBox).empty()) {
    Text address = KeyFileAddress(sitemapBox, key);
    if (address.empty()) return {{}, "XML 地址不是 http 或 https 网址，无法得出密钥文件地址"};
    return {std::move(address), "列表为空，按 XML 地址的站点验证"};
  }
  return {{}, "没有可验证的站点：请填写密钥文件地址，或先在列表中放入网址"};
}

// The fetch's failure is judged first, then the match; everything after that only finds the
// wording for a mismatch.
KeyFileVerdict JudgeKeyFile(std::string_view key, std::string_view address, const FetchedKeyFile& fetched) {
  if (!fetched.failure.empty()) return {false, ConcatText("未能取得密钥文件 ", address, "：", fetched.failure)};
  if (KeyFileHoldsKey(fetched.body, Trimmed(key))) return {true, ConcatText("密钥文件正确：", address, " 的内容就是该密钥。")};
  std::string_view body = fetched.body;
  // The mark goes before trimming: its bytes are not blanks, so it would shield blanks behind it
  // and make IsPlainAscii fail.
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  body = Trimmed(body);
  if (body.empty()) return {false, ConcatText("密钥文件 ", address, " 是空的，应只含密钥本身。")};
  constexpr std::size_t kShown = 40;
  if (IsPlainAscii(body)) {
    // The body is ASCII here, so a cut at 40 bytes splits no character; a body of 41 shows 40 and
    // "…".
    const std::string_view shown = body.substr(0, kShown);
    return {false, ConcatText("密钥文件 ", address, " 的内容与密钥不符（文件中是“", shown,
                              body.size() > kShown ? "…" : "", "”）。")};
  }
  return {false, ConcatText("密钥文件 ", address, " 的内容与密钥不符（文件不是纯文本的密钥）。")};
}

// The boxes are checked in the order key, key location, endpoint, and the first one refused is the
// only one reported.
IndexNowSave DecideIndexNowSave(const IndexNowFields& typed) {
  IndexNowFields kept{Text(Trimmed(typed.key)), Text(Trimmed(typed.keyLocation)), Text(Trimmed(typed.url))};
  if (!kept.key.empty() && !IsIndexNowKey(kept.key)) return {std::nullopt, Text(kIndexNowKeyRule), IndexNowSave::Box::kKey};
  if (!kept.keyLocation.empty() && !IsHttpAddress(kept.keyLocation)) {
    return {std::nullopt, "密钥文件地址须是 http:// 或 https:// 开头的网址，或者不填。", IndexNowSave::Box::kKeyLocation};
  }
  // Filled in before the check below, so a blank endpoint is never refused as blank.
  if (kept.url.empty()) kept.url = Text(kDefaultIndexNowUrl);
  if (!IsHttpAddress(kept.url)) {
    return {std::nullopt, "提交接口须是 http:// 或 https:// 开头的网址。", IndexNowSave::Box::kUrl};
  }
  return {std::move(kept), {}, IndexNowSave::Box::kNone};
}
