// The INI rules of the settings file, on bytes: GBK files, and UTF-8 files with the mark.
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

// A stand-in for the platform's conversions: one Chinese character, 中, is E4 B8 AD in
// UTF-8 and D6 D0 in GBK; every other byte stands for itself.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(from)) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

constexpr std::string_view kZhongUtf8 = "\xE4\xB8\xAD";
constexpr std::string_view kZhongGbk = "\xD6\xD0";
const ini::Utf8Codec kCodec{[](std::string_view utf8) { return ReplaceAll(utf8, kZhongUtf8, kZhongGbk); },
                            [](std::string_view text) { return ReplaceAll(text, kZhongGbk, kZhongUtf8); }};

std::string Marked(std::string_view utf8) { return ConcatText(ini::kUtf8Mark, utf8); }

// A file that starts with the mark: its section on the first line is found and its
// values come converted; a file without the mark reads as GBK, unconverted.
TEST(IniFileRead, AMarkedFileIsReadAsUtf8) {
  const std::string_view zhong = kZhongUtf8;
  const ReadCase cases[] = {
      {"SectionRightAfterTheMark", Marked(ConcatText("[mip_push]\r\napiurl=http://a/", zhong, "\r\n")), "apiurl",
       ConcatText("http://a/", kZhongGbk)},
      {"Quoted", Marked(ConcatText("[mip_push]\r\nxmlurl = \"", zhong, "=1\" \r\n")), "xmlurl",
       ConcatText(kZhongGbk, "=1")},
      {"OtherSectionFirst", Marked("[x]\r\napiurl=no\r\n[mip_push]\r\napiurl=yes\r\n"), "apiurl", "yes"},
      {"OnlyTheMark", Marked(""), "apiurl", ""},
      {"MissingKey", Marked("[mip_push]\r\napiurl=a\r\n"), "xmlurl", ""},
      {"MarkNotAtTheStart", ConcatText(" ", ini::kUtf8Mark, "[mip_push]\r\napiurl=", zhong, "\r\n"), "apiurl", ""},
      {"WithoutMarkAsGbk", ConcatText("[mip_push]\r\napiurl=", zhong, "\r\n"), "apiurl", Text(zhong)},
      {"HalfAMark", "\xEF\xBB[mip_push]\r\napiurl=a\r\n", "apiurl", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini::ReadFileValue(c.file, "mip_push", c.key, kCodec), c.expected) << c.name;
    if (!c.file.starts_with(ini::kUtf8Mark)) {
      EXPECT_EQ(ini::ReadFileValue(c.file, "mip_push", c.key, kCodec), ini::ReadValue(c.file, "mip_push", c.key))
          << c.name;
    }
  }
}

// The limit is in the bytes of the converted value: 5000 中 are 15000 bytes in the file
// and 10000 as Text, so all of them come; 6000 are cut to whole characters.
TEST(IniFileRead, AMarkedFilesValueIsCutAfterItsConversion) {
  std::string some, more;
  for (int i = 0; i < 5000; ++i) some += kZhongUtf8;
  for (int i = 0; i < 6000; ++i) more += kZhongUtf8;
  const auto read = [](std::string_view value) {
    return ini::ReadFileValue(Marked(ConcatText("[mip_push]\r\napiurl=", value)), "mip_push", "apiurl", kCodec);
  };
  EXPECT_EQ(read(some), kCodec.textFromUtf8(some));
  EXPECT_EQ(read(more), kCodec.textFromUtf8(more).substr(0, 10238));
  EXPECT_EQ(read(more).size(), 10238u);
}

// A marked file keeps its mark and one mip_push section (the key goes into the section
// on the first line), takes the value in UTF-8, and keeps every other line's bytes; a
// file without the mark is written exactly as WriteValue writes it.
TEST(IniFileWrite, AMarkedFileStaysUtf8WithItsMark) {
  const std::string_view zhong = kZhongUtf8;
  const Text value = ConcatText("http://a/", kZhongGbk);
  const WriteCase cases[] = {
      {"OnlyTheMark", Marked(""), Marked(ConcatText("[mip_push]\r\napiurl=http://a/", zhong, "\r\n"))},
      {"AddKeyToTheFirstSection", Marked(ConcatText("[mip_push]\r\nxmlurl=", zhong, "\r\n[other]\r\nk=\xFF\xFE\r\n")),
       Marked(ConcatText("[mip_push]\r\nxmlurl=", zhong, "\r\napiurl=http://a/", zhong,
                         "\r\n[other]\r\nk=\xFF\xFE\r\n"))},
      {"ReplaceKey", Marked(ConcatText("[other]\nk=", zhong, "\n[mip_push]\napiurl=old\nthreads=4\n")),
       Marked(ConcatText("[other]\nk=", zhong, "\n[mip_push]\napiurl=http://a/", zhong, "\nthreads=4\n"))},
      {"AddSection", Marked("[other]\r\nk=1"),
       Marked(ConcatText("[other]\r\nk=1\r\n[mip_push]\r\napiurl=http://a/", zhong, "\r\n"))},
      {"WithoutMarkAsGbk", "[mip_push]\r\napiurl=old\r\n", ConcatText("[mip_push]\r\napiurl=", value, "\r\n")},
      {"NewFileWithoutMark", "", ConcatText("[mip_push]\r\napiurl=", value, "\r\n")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini::WriteFileValue(c.before, "mip_push", "apiurl", value, kCodec), c.after) << c.name;
    EXPECT_EQ(ini::ReadFileValue(c.after, "mip_push", "apiurl", kCodec), value) << c.name;
  }
}

}  // namespace
