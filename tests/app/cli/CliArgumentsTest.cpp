// The console program's command line: every option, its errors, and the settings that
// fill what the command line leaves out.
#include <gtest/gtest.h>

#include <vector>

#include "app/cli/CliArguments.h"
#include "base/IndexNowKey.h"
#include "base/ProgramVersion.h"
#include "base/Settings.h"

namespace {

// One row of the table below. The args hold just the options, with no program name in front, and
// errorStart is compared as a prefix, so a message may go on after it with further detail.
struct ParseCase {
  const char* name;
  std::vector<std::wstring> args;
  std::wstring errorStart;  // empty: the arguments are sound
  // GoogleTest finds this friend through the argument's type and calls it to print a parameter, so
  // a failing case shows its name.
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture has no state of its own; it only ties the parameter type to the tests and to the
// table that feeds them.
class CliArgumentErrors : public testing::TestWithParam<ParseCase> {};

// Rows with an empty errorStart check acceptance alone. The values that the parser stores are
// compared in the separate tests further down.
TEST_P(CliArgumentErrors, AreFoundAndNamed) {
  const ParseCase& c = GetParam();
  const CliParse parse = ParseCliArguments(c.args);
  if (c.errorStart.empty()) {
    EXPECT_TRUE(parse.ok());
  } else {
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". An error that is empty or has the text further in gives npos and fails the row.
    EXPECT_EQ(parse.error.rfind(c.errorStart, 0), 0u);
  }
}

// Limits are tested from both sides where it matters: 0 and 17 threads fail around the range 1 to
// 16, and 3660 days pass while 3661 fail. 2028-02-29 is accepted because 2028 is a leap year, and
// 2027-02-29 is refused. Numbers must be plain digits, so " 4" with its space fails, and so does a
// date in full-width digits. An empty command line parses, since a missing address source is
// reported later by ResolveCliPlan. Where two rules are broken, as in UrlsWithoutHistory, the row
// also fixes which one is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliArgumentErrors,
    testing::Values(
        ParseCase{"Nothing", {}, L""},
        ParseCase{"UnknownOption", {L"--sitemap", L"http://a/s.xml", L"--thread", L"4"}, L"未知的选项：--thread"},
        ParseCase{"BareArgument", {L"http://a/s.xml"}, L"多余的参数：http://a/s.xml"},
        ParseCase{"ValueMissingAtTheEnd", {L"--dir"}, L"选项缺少值：--dir"},
        ParseCase{"ValueMissingBeforeAnOption", {L"--endpoint", L"--quiet"}, L"选项缺少值：--endpoint"},
        ParseCase{"EmptyValue", {L"--sitemap="}, L"选项的值为空：--sitemap"},
        ParseCase{"FlagWithValue", {L"--quiet=1"}, L"选项不带值：--quiet"},
        ParseCase{"RepeatedDir", {L"--dir", L"a", L"--dir", L"b"}, L"选项重复：--dir"},
        ParseCase{"SitemapAndFile", {L"--sitemap", L"http://a/s.xml", L"--file", L"a.txt"}, L"--sitemap 和 --file"},
        ParseCase{"ThreadsZero", {L"--threads", L"0"}, L"--threads 须为 1 到 16"},
        ParseCase{"ThreadsSeventeen", {L"--threads=17"}, L"--threads 须为 1 到 16"},
        ParseCase{"ThreadsWord", {L"--threads", L"abc"}, L"--threads 须为 1 到 16"},
        ParseCase{"ThreadsNegative", {L"--threads=-2"}, L"--threads 须为 1 到 16"},
        ParseCase{"ThreadsSpace", {L"--threads", L" 4"}, L"--threads 须为 1 到 16"},
        ParseCase{"ThreadsBounds", {L"--threads", L"1", L"--check-only"}, L""},
        ParseCase{"HelpAlone", {L"/?"}, L""},
        ParseCase{"VersionWithValue", {L"--version=1"}, L"选项不带值：--version"},
        ParseCase{"HistoryAlone", {L"--history"}, L""},
        ParseCase{"HistoryInAFolder", {L"--dir", L"a", L"--history", L"--days", L"3660"}, L""},
        ParseCase{"HistoryUrls", {L"--history", L"--urls", L"--since=2028-02-29"}, L""},
        ParseCase{"DaysZero", {L"--history", L"--days", L"0"}, L"--days 须为 1 到 3660"},
        ParseCase{"DaysTooMany", {L"--history", L"--days", L"3661"}, L"--days 须为 1 到 3660"},
        ParseCase{"DaysWord", {L"--history", L"--days=x"}, L"--days 须为 1 到 3660"},
        ParseCase{"DaysRepeated", {L"--history", L"--days", L"1", L"--days", L"2"}, L"选项重复：--days"},
        ParseCase{"SinceNoDay", {L"--history", L"--urls", L"--since", L"2027-02-29"}, L"--since 须为 YYYY-MM-DD"},
        ParseCase{"SinceOtherForm", {L"--history", L"--urls", L"--since", L"2027/01/02"}, L"--since 须为 YYYY-MM-DD"},
        ParseCase{"SinceWide", {L"--history", L"--urls", L"--since", L"２０２７-01-02"}, L"--since 须为 YYYY-MM-DD"},
        ParseCase{"DaysWithoutHistory", {L"--days", L"3"}, L"--days 只能与 --history 同用"},
        ParseCase{"UrlsWithoutHistory", {L"--urls", L"--since", L"2027-01-02"}, L"--urls 只能与 --history 同用"},
        ParseCase{"SinceWithoutHistory", {L"--since", L"2027-01-02"}, L"--since 只能与 --history 同用"},
        ParseCase{"HistoryAndASitemap", {L"--history", L"--sitemap", L"http://a/s.xml"},
                  L"--history 不能与 --sitemap 同用"},
        ParseCase{"HistoryAndFiles", {L"--file", L"a.txt", L"--history"}, L"--history 不能与 --file 同用"},
        ParseCase{"HistoryAndAnEndpoint", {L"--history", L"--endpoint", L"http://p/u"}, L"--history 不能与 --endpoint 同用"},
        ParseCase{"HistoryAndThreads", {L"--history", L"--threads", L"2"}, L"--history 不能与 --threads 同用"},
        ParseCase{"HistoryAndCheckOnly", {L"--history", L"--check-only"}, L"--history 不能与 --check-only 同用"},
        ParseCase{"HistoryAndQuiet", {L"--history", L"--quiet"}, L"--history 不能与 --quiet 同用"},
        ParseCase{"UrlsAndDays", {L"--history", L"--urls", L"--since", L"2027-01-02", L"--days", L"3"},
                  L"--days 不能与 --urls 同用"},
        ParseCase{"UrlsWithoutSince", {L"--history", L"--urls"}, L"--urls 须与 --since 同用"},
        ParseCase{"SinceWithoutUrls", {L"--history", L"--since", L"2027-01-02"}, L"--since 只能与 --urls 同用"}));

// The two accepted shapes of a history call are a span of days, or a list of addresses from a date
// on. The error table covers mixing them.
TEST(CliArguments, TakesTheHistoryOptions) {
  const std::vector<std::wstring> days = {L"--history", L"--days=7"};
  CliParse parse = ParseCliArguments(days);
  ASSERT_TRUE(parse.ok()) << testing::PrintToString(parse.error);
  EXPECT_TRUE(parse.options.history);
  EXPECT_EQ(parse.options.days, 7);
  EXPECT_FALSE(parse.options.urls);
  const std::vector<std::wstring> urls = {L"--dir", L"d", L"--history", L"--urls", L"--since", L"2026-12-31"};
  parse = ParseCliArguments(urls);
  ASSERT_TRUE(parse.ok()) << testing::PrintToString(parse.error);
  EXPECT_TRUE(parse.options.urls);
  EXPECT_EQ(parse.options.since, (LedgerDate{2026, 12, 31}));
  // days is optional, so "not given" stays distinct from a number; the parser must not put a
  // default in here.
  EXPECT_EQ(parse.options.days, std::nullopt);
  EXPECT_FALSE(ParseCliArguments(std::vector<std::wstring>{L"--quiet"}).options.history);
}

TEST(CliArguments, TakesEveryOptionInBothForms) {
  const std::vector<std::wstring> args = {L"--dir",    L"C:\\站点 数据", L"--sitemap=https://a/s.xml?x=1", L"--endpoint",
                                          L"http://p/urls?site=a&token=b", L"--threads", L"16", L"--check-only",
                                          L"--quiet"};
  const CliParse parse = ParseCliArguments(args);
  ASSERT_TRUE(parse.ok()) << testing::PrintToString(parse.error);
  const CliOptions& o = parse.options;
  EXPECT_EQ(o.folder, L"C:\\站点 数据");
  EXPECT_EQ(o.sitemap, L"https://a/s.xml?x=1");
  EXPECT_EQ(o.endpoint, L"http://p/urls?site=a&token=b");
  EXPECT_EQ(o.threads, 16);
  EXPECT_TRUE(o.checkOnly);
  EXPECT_TRUE(o.quiet);
  EXPECT_FALSE(o.help);
  EXPECT_TRUE(o.files.empty());
}

TEST(CliArguments, FileTakesEveryPathUpToTheNextOption) {
  // --file may be repeated, unlike --dir, and it goes on collecting bare arguments. Here it takes
  // a.txt and "b c.txt", --quiet ends that run, then --file=d.txt adds its own value and opens a
  // new run that takes e.txt. The order given is kept.
  const std::vector<std::wstring> args = {L"--file", L"a.txt", L"b c.txt", L"--quiet", L"--file=d.txt", L"e.txt"};
  const CliParse parse = ParseCliArguments(args);
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ(parse.options.files, (std::vector<std::wstring>{L"a.txt", L"b c.txt", L"d.txt", L"e.txt"}));
  EXPECT_TRUE(parse.options.quiet);
  // After another option a bare argument is no path.
  const std::vector<std::wstring> stray = {L"--file", L"a.txt", L"--quiet", L"b.txt"};
  EXPECT_FALSE(ParseCliArguments(stray).ok());
}

TEST(CliArguments, VersionAsksForTheVersionLine) {
  const std::vector<std::wstring> args = {L"--version"};
  const CliParse parse = ParseCliArguments(args);
  ASSERT_TRUE(parse.ok());
  EXPECT_TRUE(parse.options.version);
  EXPECT_FALSE(parse.options.help);
  const std::string_view version = ProgramVersionText();
  // The narrow version text is widened character by character with no decoding, which matches as
  // long as the text is ASCII.
  EXPECT_EQ(CliVersionLine(), L"quenlo-cli " + std::wstring(version.begin(), version.end()));
  EXPECT_FALSE(ParseCliArguments(std::vector<std::wstring>{L"--quiet"}).options.version);
}

// A settings case: what the command line gave, what the settings hold, and the plan expected from
// both. When errorStart is set, the test returns before it looks at sitemap, endpoint and threads,
// so their values in such rows carry no meaning.
struct ResolveCase {
  const char* name;
  CliOptions options;
  CliDefaults defaults;
  std::wstring errorStart;
  std::optional<std::wstring> sitemap;
  std::wstring endpoint;
  int threads;
  friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }
};

// Sets the sitemap and leaves the rest at its defaults, so endpoint and threads have to come from
// the settings.
CliOptions WithSitemap(std::wstring s) {
  CliOptions o;
  o.sitemap = std::move(s);
  return o;
}
CliOptions WithFile(std::wstring f) {
  CliOptions o;
  o.files.push_back(std::move(f));
  return o;
}
// Gives no address source, so a case built with it depends on the settings for the sitemap.
CliOptions Given(std::wstring endpoint, int threads) {
  CliOptions o;
  o.endpoint = std::move(endpoint);
  o.threads = threads;
  return o;
}
CliOptions CheckOnly() {
  CliOptions o;
  o.checkOnly = true;
  return o;
}

// The fields are filled by position: endpoint, sitemap, threads, then the IndexNow key, key
// location and address. Endpoint and sitemap are both wide strings, so swapping them would still
// compile.
const CliDefaults kIni{L"http://p/from-ini", L"http://a/ini.xml", 6, {}, {}, {}};
// An empty string counts as not set, which is how the cases below reach the errors for a missing
// source and a missing endpoint.
const CliDefaults kEmptyIni{L"", L"", 4, {}, {}, {}};

class CliPlanResolution : public testing::TestWithParam<ResolveCase> {};

TEST_P(CliPlanResolution, TheCommandLineWinsAndTheSettingsFillTheRest) {
  const ResolveCase& c = GetParam();
  const CliResolve r = ResolveCliPlan(c.options, c.defaults);
  // A refused plan is judged by its message alone; its contents are not compared.
  if (!c.errorStart.empty()) {
    EXPECT_EQ(r.error.rfind(c.errorStart, 0), 0u);
    return;
  }
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.plan.sitemap, c.sitemap);
  EXPECT_EQ(r.plan.endpoint, c.endpoint);
  EXPECT_EQ(r.plan.threads, c.threads);
}

// FileGivenNeedsNoSitemap proves its point through the error it expects: the complaint is about
// the endpoint, so the file was already accepted as a source. NoSource is the reverse, with an
// endpoint given and only the source missing. In SitemapGiven the 6 threads still come from the
// settings, while EndpointAndThreadsGiven replaces them with 2. A check pushes nothing, so it
// resolves with an empty endpoint.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliPlanResolution,
    testing::Values(
        ResolveCase{"AllFromTheSettings", {}, kIni, L"", L"http://a/ini.xml", L"http://p/from-ini", 6},
        ResolveCase{"SitemapGiven", WithSitemap(L"http://a/cli.xml"), kIni, L"", L"http://a/cli.xml",
                    L"http://p/from-ini", 6},
        ResolveCase{"FileGivenNeedsNoSitemap", WithFile(L"a.txt"), kEmptyIni, L"没有推送接口地址", std::nullopt, L"", 4},
        ResolveCase{"EndpointAndThreadsGiven", Given(L"http://p/cli", 2), kIni, L"", L"http://a/ini.xml",
                    L"http://p/cli", 2},
        ResolveCase{"NoSource", Given(L"http://p/cli", 2), kEmptyIni, L"没有网址来源", std::nullopt, L"", 0},
        ResolveCase{"NoEndpoint", WithSitemap(L"http://a/cli.xml"), kEmptyIni, L"没有推送接口地址", std::nullopt,
                    L"", 0},
        ResolveCase{"CheckingNeedsNoEndpoint", CheckOnly(), CliDefaults{L"", L"http://a/ini.xml", 4, {}, {}, {}}, L"",
                    L"http://a/ini.xml", L"", 4}));

// IndexNow from the settings: on with a sound key (the endpoint's default when none is
// set), off for a run with --no-indexnow or a check, and off with a warning for a key
// or a key location that breaks its rule.
TEST(CliPlanIndexNow, ComesFromTheSettingsUnlessTurnedOff) {
  // key, keyLocation and url are the settings put in; indexNow and warned are what the plan must
  // show for them.
  struct Case {
    const char* name;
    bool noIndexNow;
    bool checkOnly;
    Text key;
    Text keyLocation;
    Text url;
    std::optional<IndexNowSettings> indexNow;
    bool warned;
  };
  // An unset key location stays empty in the plan, whereas an unset address is replaced by the
  // default.
  const IndexNowSettings onDefault{"Key-1234", "", Text(kDefaultIndexNowUrl)};
  const IndexNowSettings onGiven{"Key-1234", "https://a/k/Key-1234.txt", "http://in/indexnow"};
  // "Key-123" has 7 characters and is refused, while "Key-1234" with 8 passes. "Key_12345" is long
  // enough at 9, so its underscore is what fails it. A bad key location turns IndexNow off even
  // though the key is sound. In the last row the option wins before the key matters, so a bad key
  // brings no warning.
  const Case cases[] = {
      {"NoKey", false, false, "", "", "", std::nullopt, false},
      {"DefaultEndpoint", false, false, "Key-1234", "", "", onDefault, false},
      {"EverySetting", false, false, "Key-1234", "https://a/k/Key-1234.txt", "http://in/indexnow", onGiven, false},
      {"NoIndexNow", true, false, "Key-1234", "", "", std::nullopt, false},
      {"CheckOnly", false, true, "Key-1234", "", "", std::nullopt, false},
      {"ShortKey", false, false, "Key-123", "", "", std::nullopt, true},
      {"BadCharacter", false, false, "Key_12345", "", "", std::nullopt, true},
      {"LocationNotAnAddress", false, false, "Key-1234", "Key-1234.txt", "", std::nullopt, true},
      {"BadKeyButTurnedOff", true, false, "Key_12345", "", "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The cases share one loop, so the trace is what puts the case's name into a failure message.
    SCOPED_TRACE(c.name);
    CliOptions options = WithSitemap(L"http://a/cli.xml");
    options.noIndexNow = c.noIndexNow;
    options.checkOnly = c.checkOnly;
    const CliDefaults defaults{L"http://p/from-ini", L"", 4, c.key, c.keyLocation, c.url};
    const CliResolve r = ResolveCliPlan(options, defaults);
    // A bad key is no error: the plan still resolves and the batch can run without IndexNow.
    ASSERT_TRUE(r.ok());
    // This has to be an ASSERT, because the block below dereferences the plan's indexNow whenever
    // the case expects one.
    ASSERT_EQ(r.plan.indexNow.has_value(), c.indexNow.has_value());
    if (c.indexNow) {
      EXPECT_EQ(r.plan.indexNow->key, c.indexNow->key);
      EXPECT_EQ(r.plan.indexNow->keyLocation, c.indexNow->keyLocation);
      EXPECT_EQ(r.plan.indexNow->url, c.indexNow->url);
    }
    EXPECT_EQ(!r.plan.indexNowWarning.empty(), c.warned) << r.plan.indexNowWarning;
  }
  // The warning must quote the key rule itself, so that the user learns what a valid key looks
  // like.
  const CliResolve bad = ResolveCliPlan(WithSitemap(L"http://a/cli.xml"), {L"http://p", L"", 4, "short", "", ""});
  EXPECT_NE(bad.plan.indexNowWarning.find(kIndexNowKeyRule), std::string::npos);
}

// The option is a plain flag: accepted beside a sitemap, refused with --history, which pushes
// nothing, and refused when a value is attached.
TEST(CliArguments, NoIndexNowGoesWithABatchOnly) {
  const std::vector<std::wstring> batch = {L"--sitemap", L"http://a/s.xml", L"--no-indexnow"};
  const CliParse parsed = ParseCliArguments(batch);
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed.options.noIndexNow);
  const std::vector<std::wstring> history = {L"--history", L"--no-indexnow"};
  EXPECT_FALSE(ParseCliArguments(history).ok());
  const std::vector<std::wstring> valued = {L"--no-indexnow=1"};
  EXPECT_FALSE(ParseCliArguments(valued).ok());
}

TEST(CliArguments, UsageNamesEveryOptionAndExitCode) {
  const std::wstring& usage = CliUsageText();
  // This list is kept by hand, so a new option needs an entry here as well as in the usage text.
  // The search is for a substring: a longer option that begins with the same letters would also
  // satisfy it.
  for (const wchar_t* option :
       {L"--dir", L"--sitemap", L"--file", L"--endpoint", L"--threads", L"--check-only", L"--quiet",
        L"--version", L"--history", L"--days", L"--urls", L"--since", L"--no-indexnow"}) {
    EXPECT_NE(usage.find(option), std::wstring::npos) << testing::PrintToString(std::wstring(option));
  }
  EXPECT_NE(usage.find(L"4 无法读取"), std::wstring::npos);
}

}  // namespace
