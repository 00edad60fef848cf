// The end-of-batch IndexNow step: the rows sorted into those already logged, those that
// cannot go and those to send; each origin's key file; the requests with their 429
// retries; and the log lines of what the endpoint accepted.
#include "submit/IndexNowStep.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "submit/IndexNowAnswer.h"
#include "submit/IndexNowBody.h"
#include "submit/IndexNowKeyFile.h"

namespace {

using Clock = std::chrono::steady_clock;

class Step {
 public:
  Step(std::span<const IndexNowRow> rows, const IndexNowSettings& settings, IndexNowPorts& ports, LogPort& log,
       const std::atomic<bool>& stop)
      : rows_(rows), settings_(settings), ports_(ports), log_(log), stop_(stop) {
    result_.reports.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) result_.reports[i].row = rows[i].row;
  }

  IndexNowResult Run() {
    keyLocation_ = settings_.keyLocation.empty() ? std::string() : std::string(ports_.ToUtf8(settings_.keyLocation));
    SortRows();
    const std::vector<IndexNowRequestPlan> plans = PlanIndexNowRequests(urls_);
    for (const IndexNowRequestPlan& plan : plans) Send(plan);
    for (const IndexNowRowReport& report : result_.reports) {
      if (IndexNowAccepted(report.outcome)) ++result_.submitted;
      if (report.outcome == IndexNowOutcome::kFailed) ++result_.failed;
    }
    return std::move(result_);
  }

 private:
  // Every row's URL is looked at once: the rows that cannot go get their text now, the
  // others join the list of distinct URLs to send.
  void SortRows() {
    std::unordered_map<std::string, std::size_t> known;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const Text url = ports_.ToUtf8(rows_[i].url);
      if (url.empty()) {
        Fail(i, kTextIndexNowNotConvertible);
      } else if (!OriginOf(url)) {
        Fail(i, kTextIndexNowNotHttp);
      } else if (log_.IsLogged(url)) {
        Set(i, IndexNowOutcome::kAlreadySubmitted, kTextIndexNowAlreadySubmitted);
      } else if (!keyLocation_.empty() && !KeyLocationCovers(keyLocation_, url)) {
        Fail(i, kTextIndexNowNotCovered);
      } else {
        const auto [it, added] = known.try_emplace(url, urls_.size());
        if (added) {
          urls_.push_back(url);
          rowsOf_.emplace_back();
        }
        rowsOf_[it->second].push_back(i);
      }
    }
  }

  // The time left for a network call that takes at most limit: all of it until the
  // stop, then what is left of kIndexNowAfterStop.
  template <typename Duration>
  Duration Allowed(Duration limit) {
    const std::optional<Clock::time_point> stoppedAt = ports_.StoppedAt();
    if (!stoppedAt) return limit;
    const auto left = std::chrono::duration_cast<Duration>(*stoppedAt + kIndexNowAfterStop - ports_.Now());
    return std::min(limit, left);
  }

  // The origin's key file, fetched once for every request of the origin; empty when it
  // holds the key, else why not (GBK).
  Text KeyFileProblem(const IndexNowOrigin& origin) {
    const std::string address = KeyFileAddress(origin, settings_.key, keyLocation_);
    if (const auto it = keyChecks_.find(address); it != keyChecks_.end()) return it->second;
    const Text shownAddress = ports_.FromUtf8(address);
    Text problem;
    if (const KeyFileGot got = ports_.GetKeyFile(shownAddress, Allowed(kKeyFileDeadline)); !got.got) {
      problem = ConcatText("密钥文件无法获取（", got.failure, "）：", shownAddress);
    } else if (!KeyFileHoldsKey(got.body, settings_.key)) {
      problem = ConcatText("密钥文件的内容不是该密钥：", shownAddress);
    }
    keyChecks_.emplace(address, problem);
    // A host is named once in the box, whatever its requests.
    if (!problem.empty()) result_.keyProblems.push_back({ports_.FromUtf8(origin.host), problem});
    return problem;
  }

  void Send(const IndexNowRequestPlan& plan) {
    // The stop's time is up before the key file was looked at: nothing is known of it.
    const bool checked = keyChecks_.count(KeyFileAddress(plan.origin, settings_.key, keyLocation_)) != 0;
    if (!checked && Allowed(kKeyFileDeadline) < std::chrono::seconds(1)) {
      for (const std::size_t url : plan.urls) FailUrl(url, kTextIndexNowStopped);
      return;
    }
    if (const Text problem = KeyFileProblem(plan.origin); !problem.empty()) {
      for (const std::size_t url : plan.urls) FailUrl(url, ConcatText(kTextIndexNowNotSubmittedPrefix, problem));
      return;
    }
    // No time left for the request: its URLs are not even held.
    if (Allowed(kIndexNowRequestDeadline) < std::chrono::seconds(1)) {
      for (const std::size_t url : plan.urls) FailUrl(url, kTextIndexNowStopped);
      return;
    }
    // Held against the other program on the folder from here until the log has them.
    std::vector<std::size_t> held;
    held.reserve(plan.urls.size());
    for (const std::size_t url : plan.urls) {
      switch (log_.Hold(urls_[url], stop_)) {
        case LogHold::kHeld: held.push_back(url); break;
        case LogHold::kLoggedElsewhere: SetUrl(url, IndexNowOutcome::kAlreadySubmitted, kTextIndexNowAlreadySubmitted); break;
        case LogHold::kBusy: FailUrl(url, kTextIndexNowHeldElsewhere); break;
        case LogHold::kCancelled: FailUrl(url, kTextIndexNowStopped); break;
      }
    }
    if (!held.empty()) Post(plan.origin, held);
    for (const std::size_t url : held) log_.Release(urls_[url]);
  }

  void Post(const IndexNowOrigin& origin, const std::vector<std::size_t>& urls) {
    std::vector<std::string_view> list;
    list.reserve(urls.size());
    for (const std::size_t url : urls) list.push_back(urls_[url]);
    const std::string body = IndexNowBody(origin.host, settings_.key, keyLocation_, list);
    IndexNowVerdict verdict{IndexNowOutcome::kFailed, Text(kTextIndexNowStopped)};
    for (int retry = 0;; ++retry) {
      const std::chrono::seconds deadline = Allowed(kIndexNowRequestDeadline);
      if (deadline < std::chrono::seconds(1)) break;  // the stop's time is up: the rows read so
      const IndexNowPosted posted = ports_.PostJson(settings_.url, body, deadline);
      verdict = IndexNowVerdictOf(posted.status, posted.statusText);
      if (posted.status != 429 || retry >= kIndexNowRetries || stop_.load()) break;
      const std::optional<std::chrono::seconds> wait = IndexNowRetryWait(posted.retryAfter, retry + 1);
      if (!wait || !ports_.WaitFor(*wait)) break;
    }
    // The request's URLs go to the log in one write: a line each, flushed once.
    if (IndexNowAccepted(verdict.outcome)) (void)log_.AppendAll(list);
    for (const std::size_t url : urls) SetUrl(url, verdict.outcome, verdict.text);
  }

  void Set(std::size_t row, IndexNowOutcome outcome, std::string_view text) {
    result_.reports[row].outcome = outcome;
    result_.reports[row].text = Text(text);
  }
  void Fail(std::size_t row, std::string_view text) { Set(row, IndexNowOutcome::kFailed, text); }
  void SetUrl(std::size_t url, IndexNowOutcome outcome, std::string_view text) {
    for (const std::size_t row : rowsOf_[url]) Set(row, outcome, text);
  }
  void FailUrl(std::size_t url, std::string_view text) { SetUrl(url, IndexNowOutcome::kFailed, text); }

  std::span<const IndexNowRow> rows_;
  const IndexNowSettings& settings_;
  IndexNowPorts& ports_;
  LogPort& log_;
  const std::atomic<bool>& stop_;

  std::string keyLocation_;                   // UTF-8
  std::vector<std::string> urls_;             // the distinct URLs to send, UTF-8
  std::vector<std::vector<std::size_t>> rowsOf_;  // the rows of each
  std::map<std::string, Text> keyChecks_;     // each key file's problem, by address
  IndexNowResult result_;
};

}  // namespace

IndexNowResult RunIndexNow(std::span<const IndexNowRow> rows, const IndexNowSettings& settings, IndexNowPorts& ports,
                           LogPort& log, const std::atomic<bool>& stop) {
  return Step(rows, settings, ports, log, stop).Run();
}
