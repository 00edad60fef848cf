// The IndexNow settings dialog's rules: the key file's address from a page or a site, the
// address "验证" chooses, its verdict on what came back, and what 确定 keeps or refuses.
#include <gtest/gtest.h>

#include <string>

#include "base/IndexNowKey.h"
#include "ui/IndexNowSetup.h"

namespace {

constexpr char kKey[] = "a1B2-c3D4e5F6g7H";

struct AddressCase {
  const char* name;
  const char* page;
  const char* address;  // "" for none
};

class KeyFileAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(KeyFileAddressTest, IsTheHostsRootWithTheKeysName) {
  EXPECT_EQ(KeyFileAddress(GetParam().page, kKey), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyFileAddressTest,
    testing::Values(
        AddressCase{"HttpsPage", "https://www.example.com/news/1.html?x=1#top",
                    "https://www.example.com/a1B2-c3D4e5F6g7H.txt"},
        AddressCase{"HttpWithPort", "http://site.quenlo.test:18201/a/b", "http://site.quenlo.test:18201/a1B2-c3D4e5F6g7H.txt"},
        AddressCase{"SchemeInCapitals", "HTTPS://Example.com", "https://Example.com/a1B2-c3D4e5F6g7H.txt"},
        AddressCase{"QueryRightAfterHost", "https://example.com?p=1", "https://example.com/a1B2-c3D4e5F6g7H.txt"},
        AddressCase{"UserAndPasswordLeftOut", "https://admin:secret@example.com/x",
                    "https://example.com/a1B2-c3D4e5F6g7H.txt"},
        AddressCase{"BareHostIsHttps", "example.com/sitemap.xml", "https://example.com/a1B2-c3D4e5F6g7H.txt"},
        AddressCase{"BlanksAround", "  https://example.com/ \r\n", "https://example.com/a1B2-c3D4e5F6g7H.txt"},
        AddressCase{"OtherScheme", "ftp://example.com/x", ""},
        AddressCase{"NoHost", "https:///x", ""},
        AddressCase{"OnlyAPort", "https://:8080/", ""},
        AddressCase{"Empty", "", ""},
        AddressCase{"BlankInHost", "https://exa mple.com/", ""}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

struct ChoiceCase {
  const char* name;
  const char* keyLocation;
  const char* firstUrl;
  const char* sitemap;
  const char* address;  // "" for none
  const char* said;     // a part of what the dialog says
};

class ChooseKeyFileTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseKeyFileTest, TakesTheLocationThenTheListThenTheSitemapBox) {
  const ChoiceCase& c = GetParam();
  const KeyFileChoice choice = ChooseKeyFile({kKey, c.keyLocation, ""}, c.firstUrl, c.sitemap);
  EXPECT_EQ(choice.address, c.address);
  EXPECT_NE(choice.said.find(c.said), std::string::npos) << choice.said;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooseKeyFileTest,
    testing::Values(
        ChoiceCase{"LocationFirst", " https://cdn.test/keys/k.txt ", "https://a.test/1", "https://s.test/map.xml",
                   "https://cdn.test/keys/k.txt", "密钥文件地址"},
        ChoiceCase{"ListsFirstUrl", "", "https://a.test/1", "https://s.test/map.xml",
                   "https://a.test/a1B2-c3D4e5F6g7H.txt", "列表第一个网址"},
        ChoiceCase{"SitemapBoxForAnEmptyList", "", "", "https://s.test/map.xml",
                   "https://s.test/a1B2-c3D4e5F6g7H.txt", "XML 地址"},
        ChoiceCase{"BareSiteInTheBox", "", "", "s.test", "https://s.test/a1B2-c3D4e5F6g7H.txt", "XML 地址"},
        ChoiceCase{"ListUrlWithoutHost", "", "mailto:x@y", "https://s.test/", "", "列表第一个网址"},
        ChoiceCase{"Nothing", "", "", "", "", "没有可验证的站点"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(ChooseKeyFile, ABadKeyFetchesNothing) {
  const KeyFileChoice choice = ChooseKeyFile({"short", "", ""}, "https://a.test/1", "");
  EXPECT_EQ(choice.address, "");
  EXPECT_EQ(choice.said, kIndexNowKeyRule);
}

struct VerdictCase {
  const char* name;
  std::string failure;
  std::string body;
  bool holds;
  const char* said;  // a part of what the dialog says
};

class JudgeKeyFileTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(JudgeKeyFileTest, TheTrimmedTextIsTheKeyOrItSaysWhyNot) {
  const VerdictCase& c = GetParam();
  const KeyFileVerdict verdict = JudgeKeyFile(kKey, "https://a.test/k.txt", {c.failure, c.body});
  EXPECT_EQ(verdict.holdsKey, c.holds);
  EXPECT_NE(verdict.said.find(c.said), std::string::npos) << verdict.said;
  EXPECT_NE(verdict.said.find("https://a.test/k.txt"), std::string::npos) << verdict.said;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JudgeKeyFileTest,
    testing::Values(
        VerdictCase{"Exact", "", kKey, true, "密钥文件正确"},
        VerdictCase{"LineEndAndBlanks", "", std::string(" \t") + kKey + "\r\n", true, "密钥文件正确"},
        VerdictCase{"Utf8Mark", "", std::string("\xEF\xBB\xBF") + kKey + "\n", true, "密钥文件正确"},
        VerdictCase{"WrongKey", "", "0000000000000000\n", false, "文件中是“0000000000000000”"},
        VerdictCase{"KeyInLargerText", "", std::string("key=") + kKey, false, "与密钥不符"},
        VerdictCase{"OtherCase", "", "A1b2-C3d4E5f6G7h", false, "与密钥不符"},
        VerdictCase{"LongWrongTextCut", "", std::string(200, 'x'), false, "xxxxxxxxxx…”"},
        VerdictCase{"NotPlainText", "", "<html>\x01\x02", false, "不是纯文本"},
        VerdictCase{"Empty", "", "\r\n", false, "是空的"},
        VerdictCase{"FetchFailed", "HTTP 404", "", false, "未能取得密钥文件"},
        VerdictCase{"FetchFailedSaysWhy", "12029 无法连接到服务器", "", false, "12029 无法连接到服务器"}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

struct SaveCase {
  const char* name;
  IndexNowFields typed;
  bool kept;
  IndexNowFields saved;
  IndexNowSave::Box box;
};

class DecideIndexNowSaveTest : public testing::TestWithParam<SaveCase> {};

TEST_P(DecideIndexNowSaveTest, KeepsGoodValuesTrimmedAndRefusesTheRest) {
  const SaveCase& c = GetParam();
  const IndexNowSave save = DecideIndexNowSave(c.typed);
  ASSERT_EQ(save.kept.has_value(), c.kept) << save.refusal;
  EXPECT_EQ(save.box, c.box);
  if (!save.kept) {
    EXPECT_FALSE(save.refusal.empty());
    return;
  }
  EXPECT_EQ(save.kept->key, c.saved.key);
  EXPECT_EQ(save.kept->keyLocation, c.saved.keyLocation);
  EXPECT_EQ(save.kept->url, c.saved.url);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecideIndexNowSaveTest,
    testing::Values(
        SaveCase{"GoodKey", {" a1B2-c3D4 ", "", "https://api.indexnow.org/indexnow"}, true,
                 {"a1B2-c3D4", "", "https://api.indexnow.org/indexnow"}, IndexNowSave::Box::kNone},
        SaveCase{"EmptyKeyTurnsItOff", {"", "https://a.test/k.txt", "https://b.test/in"}, true,
                 {"", "https://a.test/k.txt", "https://b.test/in"}, IndexNowSave::Box::kNone},
        SaveCase{"EmptyEndpointIsTheDefault", {"a1B2-c3D4", "", "  "}, true,
                 {"a1B2-c3D4", "", "https://api.indexnow.org/indexnow"}, IndexNowSave::Box::kNone},
        SaveCase{"KeyTooShort", {"abc", "", ""}, false, {}, IndexNowSave::Box::kKey},
        SaveCase{"KeyWithABadCharacter", {"abcd_efgh", "", ""}, false, {}, IndexNowSave::Box::kKey},
        SaveCase{"KeyTooLong", {std::string(129, 'a'), "", ""}, false, {}, IndexNowSave::Box::kKey},
        SaveCase{"LongestKey", {std::string(128, 'a'), "", ""}, true,
                 {std::string(128, 'a'), "", "https://api.indexnow.org/indexnow"}, IndexNowSave::Box::kNone},
        SaveCase{"LocationNotAnAddress", {"a1B2-c3D4", "k.txt", ""}, false, {}, IndexNowSave::Box::kKeyLocation},
        SaveCase{"EndpointNotAnAddress", {"a1B2-c3D4", "", "indexnow"}, false, {}, IndexNowSave::Box::kUrl}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(DecideIndexNowSave, ABadKeyIsRefusedWithTheKeysRule) {
  const IndexNowSave save = DecideIndexNowSave({"no spaces allowed", "", ""});
  EXPECT_FALSE(save.kept);
  EXPECT_EQ(save.refusal, kIndexNowKeyRule);
}

}  // namespace
