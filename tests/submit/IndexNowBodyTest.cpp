// The IndexNow request's pieces: each URL's origin, the JSON body's exact bytes (the
// escapes, Chinese and percent-encoded URLs, the optional key location) and the requests
// a batch's URLs make (a host each, 10,000 URLs at most).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "submit/IndexNowBody.h"

namespace {

struct OriginCase {
  const char* name;
  std::string url;
  std::optional<IndexNowOrigin> origin;
  friend void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }
};

class IndexNowOriginOf : public testing::TestWithParam<OriginCase> {};

TEST_P(IndexNowOriginOf, GivesTheSchemeAndHost) { EXPECT_EQ(OriginOf(GetParam().url), GetParam().origin); }

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexNowOriginOf,
    testing::Values(OriginCase{"Plain", "https://www.example.com/a.html", IndexNowOrigin{"https", "www.example.com"}},
                    OriginCase{"PortAndCase", "HTTP://Site.Quenlo.Test:18201/x", IndexNowOrigin{"http", "site.quenlo.test:18201"}},
                    OriginCase{"NoPath", "http://a.test", IndexNowOrigin{"http", "a.test"}},
                    OriginCase{"QueryRightAfterHost", "http://a.test?x=/y", IndexNowOrigin{"http", "a.test"}},
                    OriginCase{"Credentials", "http://user:pw@a.test/p", IndexNowOrigin{"http", "a.test"}},
                    OriginCase{"Ftp", "ftp://a.test/p", std::nullopt},
                    OriginCase{"NoScheme", "a.test/p", std::nullopt},
                    OriginCase{"NoHost", "http:///p", std::nullopt}));

std::string Body(const std::vector<std::string_view>& urls, std::string_view keyLocation = {}) {
  return IndexNowBody("www.example.com", "abcdefgh", keyLocation, urls);
}

struct BodyCase {
  const char* name;
  std::vector<std::string_view> urls;
  std::string_view keyLocation;
  std::string body;
  friend void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }
};

class IndexNowBodyBytes : public testing::TestWithParam<BodyCase> {};

TEST_P(IndexNowBodyBytes, AreExactAndParseBack) {
  const BodyCase& c = GetParam();
  const std::string body = Body(c.urls, c.keyLocation);
  EXPECT_EQ(body, c.body);
  // Whatever the bytes, a JSON reader gets the URLs back as they were given.
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << body;
  ASSERT_EQ(parsed["urlList"].size(), c.urls.size());
  for (std::size_t i = 0; i < c.urls.size(); ++i) EXPECT_EQ(parsed["urlList"][i].get<std::string>(), c.urls[i]);
  EXPECT_EQ(parsed.contains("keyLocation"), !c.keyLocation.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexNowBodyBytes,
    testing::Values(
        BodyCase{"OneUrl", {"https://www.example.com/a"}, {},
                 R"({"host":"www.example.com","key":"abcdefgh","urlList":["https://www.example.com/a"]})"},
        BodyCase{"KeyLocation", {"https://www.example.com/k/a"}, "https://www.example.com/k/abcdefgh.txt",
                 R"({"host":"www.example.com","key":"abcdefgh","keyLocation":"https://www.example.com/k/abcdefgh.txt","urlList":["https://www.example.com/k/a"]})"},
        BodyCase{"QuoteAndBackslash", {"https://www.example.com/a\"b\\c"}, {},
                 R"({"host":"www.example.com","key":"abcdefgh","urlList":["https://www.example.com/a\"b\\c"]})"},
        BodyCase{"ControlBytes", {std::string_view("https://www.example.com/\x01\t\n\x1f\x7f", 29)}, {},
                 "{\"host\":\"www.example.com\",\"key\":\"abcdefgh\",\"urlList\":[\"https://www.example.com/"
                 "\\u0001\\u0009\\u000a\\u001f\x7f\"]}"},
        BodyCase{"ChineseAsUtf8", {"https://www.example.com/\xE6\x96\xB0\xE9\x97\xBB"}, {},
                 "{\"host\":\"www.example.com\",\"key\":\"abcdefgh\",\"urlList\":[\"https://www.example.com/"
                 "\xE6\x96\xB0\xE9\x97\xBB\"]}"},
        BodyCase{"PercentEncodedAsIs",
                 {"https://www.example.com/%E6%96%B0?q=a%20b&r=1", "https://www.example.com/b"},
                 {},
                 R"({"host":"www.example.com","key":"abcdefgh","urlList":["https://www.example.com/%E6%96%B0?q=a%20b&r=1","https://www.example.com/b"]})"}));

std::vector<std::string> UrlsOf(const std::string& host, int count, int from = 0) {
  std::vector<std::string> urls;
  for (int i = from; i < from + count; ++i) urls.push_back("https://" + host + "/p/" + std::to_string(i));
  return urls;
}

TEST(IndexNowPlan, ExactlyTenThousandUrlsAreOneRequest) {
  const std::vector<std::string> urls = UrlsOf("a.test", 10000);
  const std::vector<IndexNowRequestPlan> plans = PlanIndexNowRequests(urls);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].urls.size(), 10000u);
  EXPECT_EQ(plans[0].urls.back(), 9999u);
}

TEST(IndexNowPlan, TenThousandAndOneAreTwoRequestsInTheListsOrder) {
  const std::vector<std::string> urls = UrlsOf("a.test", 10001);
  const std::vector<IndexNowRequestPlan> plans = PlanIndexNowRequests(urls);
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0].urls.size(), 10000u);
  EXPECT_EQ(plans[0].urls.front(), 0u);
  ASSERT_EQ(plans[1].urls.size(), 1u);
  EXPECT_EQ(plans[1].urls[0], 10000u);
  EXPECT_EQ(plans[1].origin, (IndexNowOrigin{"https", "a.test"}));
}

TEST(IndexNowPlan, TwoHostsMixedGoInARequestEachOriginByOrigin) {
  // b's first URL comes second: its request follows all of a's.
  std::vector<std::string> urls;
  for (int i = 0; i < 10004; ++i) urls.push_back(i % 2 == 1 && i < 6 ? "http://b.test/" + std::to_string(i)
                                                                    : "https://a.test/" + std::to_string(i));
  urls.push_back("ftp://c.test/x");  // no origin: in no request
  const std::vector<IndexNowRequestPlan> plans = PlanIndexNowRequests(urls);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].origin.host, "a.test");
  EXPECT_EQ(plans[0].urls.size(), 10000u);
  EXPECT_EQ(plans[1].origin.host, "a.test");
  EXPECT_EQ(plans[1].urls, (std::vector<std::size_t>{10003}));
  EXPECT_EQ(plans[2].origin, (IndexNowOrigin{"http", "b.test"}));
  EXPECT_EQ(plans[2].urls, (std::vector<std::size_t>{1, 3, 5}));
}

TEST(IndexNowPlan, TheSameHostOverHttpAndHttpsIsTwoOrigins) {
  const std::vector<std::string> urls = {"http://a.test/1", "https://a.test/2", "http://A.test/3"};
  const std::vector<IndexNowRequestPlan> plans = PlanIndexNowRequests(urls);
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0].urls, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(plans[1].urls, (std::vector<std::size_t>{1}));
}

}  // namespace
