// The key file: where it is looked for, which texts hold the key (white space and a
// byte order mark around it, nothing else), and which URLs a set key location covers.
#include <gtest/gtest.h>

#include <string>

#include "submit/IndexNowKeyFile.h"

namespace {

TEST(IndexNowKeyFileAddress, IsAtTheOriginsRootUnlessALocationIsSet) {
  const IndexNowOrigin origin{"http", "site.quenlo.test:18201"};
  EXPECT_EQ(KeyFileAddress(origin, "abcdefgh", ""), "http://site.quenlo.test:18201/abcdefgh.txt");
  EXPECT_EQ(KeyFileAddress(origin, "abcdefgh", "http://site.quenlo.test:18201/k/x.txt"),
            "http://site.quenlo.test:18201/k/x.txt");
}

struct FileCase {
  const char* name;
  std::string file;
  bool holds;
  friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

class IndexNowKeyFileText : public testing::TestWithParam<FileCase> {};

TEST_P(IndexNowKeyFileText, HoldsTheKeyOrNot) { EXPECT_EQ(KeyFileHoldsKey(GetParam().file, "Key-1234"), GetParam().holds); }

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexNowKeyFileText,
    testing::Values(FileCase{"Exact", "Key-1234", true}, FileCase{"LineEnd", "Key-1234\r\n", true},
                    FileCase{"SpacesAround", " \t Key-1234 \n\n", true},
                    FileCase{"ByteOrderMark", "\xEF\xBB\xBFKey-1234\n", true},
                    FileCase{"MarkAfterSpace", " \xEF\xBB\xBFKey-1234", false},
                    FileCase{"Empty", "", false}, FileCase{"OtherKey", "Key-1235", false},
                    FileCase{"LetterCase", "key-1234", false}, FileCase{"KeyAndMore", "Key-1234 extra", false},
                    FileCase{"TwoLines", "Key-1234\nKey-1234", false}, FileCase{"HtmlPage", "<html>Key-1234</html>", false},
                    FileCase{"Utf16", std::string("\xFF\xFEK\0e\0y\0", 8), false}));

struct CoverCase {
  const char* name;
  std::string location;
  std::string url;
  bool covered;
  friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }
};

class IndexNowKeyLocation : public testing::TestWithParam<CoverCase> {};

TEST_P(IndexNowKeyLocation, CoversTheUrlsUnderItsFolder) {
  EXPECT_EQ(KeyLocationCovers(GetParam().location, GetParam().url), GetParam().covered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexNowKeyLocation,
    testing::Values(CoverCase{"Root", "https://a.test/key.txt", "https://a.test/any/page.html", true},
                    CoverCase{"RootItself", "https://a.test/key.txt", "https://a.test", true},
                    CoverCase{"UnderFolder", "https://a.test/news/key.txt", "https://a.test/news/2027/1.html", true},
                    CoverCase{"BesideFolder", "https://a.test/news/key.txt", "https://a.test/newsroom/1.html", false},
                    CoverCase{"AboveFolder", "https://a.test/news/key.txt", "https://a.test/1.html", false},
                    CoverCase{"HostLetterCase", "https://A.test/news/key.txt", "https://a.TEST/news/1", true},
                    CoverCase{"PathLetterCase", "https://a.test/News/key.txt", "https://a.test/news/1", false},
                    CoverCase{"OtherHost", "https://b.test/key.txt", "https://a.test/1", false},
                    CoverCase{"OtherScheme", "http://a.test/key.txt", "https://a.test/1", false},
                    CoverCase{"OtherPort", "https://a.test:8443/key.txt", "https://a.test/1", false},
                    CoverCase{"LocationQuery", "https://a.test/news/key.txt?v=/x/", "https://a.test/news/1", true},
                    CoverCase{"NoPath", "https://a.test", "https://a.test/1", false}));

}  // namespace
