// The pure side of the dropped-file import over arbitrary file bytes: the byte-order
// mark, the end mark, the lines (8-bit and UTF-16) and their trimming. A body lies
// inside the file, a line holds no line end, and a trimmed line lies inside its line,
// starts and ends with no blank and trims to itself again.
#include <cstdint>
#include <string_view>

#include "harness/FuzzCheck.h"
#include "base/Text.h"
#include "intake/ImportText.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The last character of a GBK text, walking pairs from the front (a blank after a lead
// byte is the second half of that pair).
std::string_view LastCharacter(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) start = i;
  return text.substr(start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ImportLayout layout = DetectImportLayout(bytes);
  FUZZ_CHECK(layout.bomLength <= bytes.size());
  const std::string_view body = ImportBody(bytes, layout);
  FUZZ_CHECK(Inside(body, bytes));
  (void)EstimateLineCount(body);
  (void)IsPlainAscii(body);

  if (layout.encoding == ImportEncoding::kUtf16Le || layout.encoding == ImportEncoding::kUtf16Be) {
    FUZZ_CHECK(body.size() % 2 == 0);
    ForEachLineUtf16(body, layout.encoding == ImportEncoding::kUtf16Be, [](std::u16string_view line) {
      FUZZ_CHECK(line.find(u'\r') == std::u16string_view::npos && line.find(u'\n') == std::u16string_view::npos);
    });
    return 0;
  }
  if (layout.encoding == ImportEncoding::kUtf8) FUZZ_CHECK(body.find('\0') == std::string_view::npos);
  ForEachLine(body, [&](std::string_view line) {
    FUZZ_CHECK(Inside(line, body));
    FUZZ_CHECK(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos);
    const std::string_view trimmed = TrimImportLine(line);
    FUZZ_CHECK(Inside(trimmed, line));
    if (!trimmed.empty()) {
      FUZZ_CHECK(!IsBlank(trimmed.front()) && !trimmed.starts_with("\xA1\xA1"));
      const std::string_view last = LastCharacter(trimmed);
      FUZZ_CHECK(!(last.size() == 1 && IsBlank(last[0])) && last != "\xA1\xA1");
    }
    FUZZ_CHECK(TrimImportLine(trimmed) == trimmed);
  });
  return 0;
}
