// The INI rules of the settings file, on bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/IniFile.h"

namespace {

// An empty expected stands both for a key that is not found and for a key without a value: the
// returned text does not tell them apart.
struct ReadCase {
  const char* name;
  // A std::string, so that the binary rows can pass their length; built from a bare literal, they
  // would end at the leading zero byte.
  std::string file;
  std::string key;
  Text expected;
};

TEST(IniRead, Cases) {
  const ReadCase cases[] = {
      {"Missing", "", "apiurl", ""},
      {"Plain", "[mip_push]\r\napiurl=http://a/?x=1\r\n", "apiurl", "http://a/?x=1"},
      {"OnlyOtherKey", "[mip_push]\r\napiurl=a\r\n", "xmlurl", ""},
      {"CaseOfNames", "[MIP_Push]\r\nAPIURL = a b \r\n", "apiurl", "a b"},
      {"LfLines", "[mip_push]\napiurl=a\nxmlurl=b\n", "xmlurl", "b"},
      {"OtherSectionFirst", "[x]\r\napiurl=no\r\n[mip_push]\r\napiurl=yes\r\n", "apiurl", "yes"},
      {"SectionEnds", "[mip_push]\r\n[x]\r\nxmlurl=no\r\n", "xmlurl", ""},
      {"Quoted", "[mip_push]\r\napiurl=\"a=b\"\r\n", "apiurl", "a=b"},
      {"EmptyValue", "[mip_push]\r\napiurl=\r\n", "apiurl", ""},
      {"Truncated", "[mip_push]\r\napiurl=htt", "apiurl", "htt"},
      {"TruncatedHeader", "[mip_pu", "apiurl", ""},
      {"Binary", std::string("\0\xFF\x01\r\n[mip_push]\r\napiurl=\x02z", 26), "apiurl", "\x02z"},
      {"BinaryOnly", std::string("\0\xFF\x01\x80=\x81", 6), "apiurl", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini::ReadValue(c.file, "mip_push", c.key), c.expected) << c.name;
  }
}

TEST(IniRead, CutsLongValuesTo10239Bytes) {
  const std::string value(20000, 'v');
  const Text read = ini::ReadValue("[mip_push]\r\napiurl=" + value + "\r\n", "mip_push", "apiurl");
  EXPECT_EQ(read, std::string(10239, 'v'));
  // A GBK pair is never cut in two.
  std::string pairs = "v";
  while (pairs.size() < 10300) pairs += "\xD6\xD0";
  // One single byte and 5119 pairs make 1 + 2 * 5119 = 10239 bytes, so the limit falls exactly
  // between two pairs. With no line end, the value runs to the end of the file.
  const Text cut = ini::ReadValue("[mip_push]\r\napiurl=" + pairs, "mip_push", "apiurl");
  EXPECT_EQ(cut.size(), 10239u);
  EXPECT_EQ(cut, pairs.substr(0, 10239));
}

struct WriteCase {
  const char* name;
  std::string before;
  std::string after;
};

// WriteValue returns the whole new text, so comparing all of it also catches a change to a line
// that should have stayed.
TEST(IniWrite, KeepsEveryOtherLine) {
  // An added key goes after the section's last key, before the blank line that precedes [other].
  // Text without a final line end gets CR LF first; otherwise k=1 and [mip_push] would become one
  // line.
  const WriteCase cases[] = {
      {"NewFile", "", "[mip_push]\r\napiurl=V\r\n"},
      {"ReplaceKey", "[mip_push]\r\napiurl=old\r\nxmlurl=x\r\n", "[mip_push]\r\napiurl=V\r\nxmlurl=x\r\n"},
      {"AddKeyToSection", "[mip_push]\r\nxmlurl=x\r\n\r\n[other]\r\nk=1\r\n",
       "[mip_push]\r\nxmlurl=x\r\napiurl=V\r\n\r\n[other]\r\nk=1\r\n"},
      {"AddSection", "[other]\r\nk=1", "[other]\r\nk=1\r\n[mip_push]\r\napiurl=V\r\n"},
      {"OtherSectionsSameKey", "[a]\r\napiurl=keep\r\n[mip_push]\r\napiurl=old\r\n[b]\r\napiurl=keep\r\n",
       "[a]\r\napiurl=keep\r\n[mip_push]\r\napiurl=V\r\n[b]\r\napiurl=keep\r\n"},
      {"SectionWithoutLineEnd", "[mip_push]", "[mip_push]\r\napiurl=V\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini::WriteValue(c.before, "mip_push", "apiurl", "V"), c.after) << c.name;
}

}  // namespace
