// The fixture of the end-to-end cases: a folder with the program, its log and settings,
// the peers reset for each case, and what must hold after every run: success.txt holds
// the lines it held before and one whole line for each URL the push endpoint accepted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PeersClient.h"
#include "ProgramDriver.h"
#include "TestLane.h"
#include "base/Settings.h"
#include "harness/TestSupport.h"

namespace e2e {

// The bytes of a UTF-8 literal.
inline std::string U8(std::u8string_view s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

inline std::string Site(const std::string& path) { return std::string(kSiteRoot) + path; }

inline std::wstring WideOfUtf8(const std::string& bytes) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return w;
}

inline std::string GbkOf(const std::wstring& w) {
  const int n = ::WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(936, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The lines of a log's text, each without its CR LF; a last line without one is kept
// with a "<unended>" mark so a comparison shows it.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<unended>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The summary box's text for these counts.
inline std::wstring SummaryOf(int pushed, int repeated, int invalid, int failed, int notSent) {
  return L"批量提交结束：提交成功 " + std::to_wstring(pushed) + L" 条，重复提交 " + std::to_wstring(repeated) +
         L" 条，校验不通过 " + std::to_wstring(invalid) + L" 条，失败 " + std::to_wstring(failed) + L" 条，未提交 " +
         std::to_wstring(notSent) + L" 条";
}
// What every summary ends with: the push ledger's count of the folder's accepted rows today.
inline std::wstring TodayOf(int accepted) { return L"，今日共提交成功 " + std::to_wstring(accepted) + L" 条"; }

class SubmissionE2e : public testing::Test {
 protected:
  SubmissionE2e() = default;
  // A case that works in a lane of its own makes its pages with peers_.Site.
  explicit SubmissionE2e(std::string lane) : peers_(std::move(lane)) {}

  void SetUp() override { ASSERT_TRUE(peers_.Reset()) << "the test peers do not answer"; }

  // Starts the program in its own folder; the log holds initialLog before the start, and
  // mip_push.ini the threads line when one is given.
  void Start(const std::string& initialLog = "", const std::wstring& endpoint = kEndpointW,
             const std::optional<std::string>& threadsLine = std::nullopt) {
    initialLog_ = initialLog;
    endpoint_ = endpoint;
    ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"success.txt"), initialLog));
    if (threadsLine) {
      ASSERT_TRUE(testsupport::WriteBytes(dir_.File(L"mip_push.ini"), "[mip_push]\r\n" + *threadsLine + "\r\n"));
    }
    program_ = std::make_unique<ProgramDriver>(dir_.path());
    ASSERT_TRUE(program_->ready()) << "window or controls not found";
    program_->SetEndpoint(endpoint);
  }
  void StartWithThreads(int threads, const std::string& initialLog = "") {
    Start(initialLog, kEndpointW, "threads=" + std::to_string(threads));
  }

  // Serves the addresses (UTF-8, as sitemaps hold them) as a sitemap and fetches it into the list.
  void LoadList(const std::string& name, const std::vector<std::string>& rows) {
    ASSERT_TRUE(peers_.PutSitemap(name, SitemapOf(rows)));
    ASSERT_EQ(program_->FetchSitemap(WideOfUtf8(peers_.SitemapAddress(name))), static_cast<int>(rows.size()));
  }

  // Presses start and waits for the batch's summary box.
  void RunBatch(DWORD timeoutMs = 60000) {
    program_->PressStart();
    ASSERT_TRUE(program_->WaitForBatchEnd(timeoutMs)) << "the batch did not end";
    ASSERT_TRUE(program_->WaitUntil([&] { return program_->StartCaption() == L"启动"; }, 5000));
  }

  std::wstring Cell(int row, int column) { return program_->Cell(row, column); }
  std::wstring LastSummary() {
    const std::vector<std::wstring> summaries = program_->Summaries();
    return summaries.empty() ? L"<none>" : summaries.back();
  }

  std::string Log() { return testsupport::ReadBytes(dir_.File(L"success.txt")); }

  // Resets the peers between two presses, keeping what the endpoint accepted so far for
  // the check of the log.
  bool ResetPeersBetweenPresses() {
    acceptedEarlier_ += peers_.Accepted();
    return peers_.Reset();
  }

  // What must hold after every run, however it ended: the old lines first, then one
  // whole line for each accepted URL (in the order the workers logged them).
  void ExpectLogMatchesThePushRecord() {
    const std::string log = Log();
    ASSERT_EQ(log.substr(0, initialLog_.size()), initialLog_);
    EXPECT_EQ(Sorted(LinesOf(log.substr(initialLog_.size()))), Sorted(LinesOf(acceptedEarlier_ + peers_.Accepted())));
    EXPECT_EQ(ReadSettingIn(dir_.path(), "apiurl"), GbkOf(endpoint_));
  }

  void CloseAndCheck() {
    ASSERT_TRUE(program_->Close()) << "the program did not end after its window closed";
    EXPECT_EQ(program_->ExitCode(), 0u);
    ExpectLogMatchesThePushRecord();
  }

  PeersClient peers_;
  testsupport::TempDir dir_{L"e2e"};
  std::unique_ptr<ProgramDriver> program_;
  std::string initialLog_;
  std::string acceptedEarlier_;
  std::wstring endpoint_;
};

}  // namespace e2e
