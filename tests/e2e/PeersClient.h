// The tests' side of the peers' control port: set how the validator, the site and the
// push endpoint behave, publish sitemaps, read what the push endpoint accepted. A client
// made with a lane's name works on that lane alone: its settings and record, and pages
// whose addresses (Site) put their requests in it, whatever other cases do meanwhile.
// The ports are every lane's, though, and the default lane's cases share its settings:
// which cases may run together is the CTest resources' to say (tests/README.md), and
// under CTest the client refuses settings that its case's resources do not cover.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

inline constexpr char kSiteRoot[] = "http://site.quenlo.test:18201";
inline constexpr wchar_t kSiteRootW[] = L"http://site.quenlo.test:18201";
// The push endpoint with the site and token the peer expects.
inline constexpr wchar_t kEndpointW[] =
    L"http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=quenlo-token";

struct PeerCounts {
  int validator = -1;
  int push = -1;
  int accepted = -1;
  // Connections the requests came on: fewer than requests when connections were kept.
  int validatorConnections = -1;
  int pushConnections = -1;
  // The most pushes that were being served at one moment.
  int pushMostInFlight = -1;
  // IndexNow requests, and the URLs IndexNow accepted.
  int indexNow = -1;
  int indexNowAccepted = -1;
};

// The IndexNow endpoint; its key files are served by the test site (PutKeyFile).
inline constexpr char kIndexNowUrl[] = "http://push.quenlo.test:18204/indexnow";
inline constexpr char kIndexNowTlsUrl[] = "https://push.quenlo.test:18205/indexnow";

class PeersClient {
 public:
  // The default lane: the one whose settings also say whether a service listens.
  PeersClient() = default;
  explicit PeersClient(std::string lane);
  // A client that took a service down and did not bring it back does so as it goes.
  ~PeersClient();
  PeersClient(PeersClient&&) noexcept;
  PeersClient& operator=(PeersClient&&) noexcept;
  // A lane's name for a test, from its full gtest name.
  [[nodiscard]] static std::string LaneFor(const std::string& testName);

  // The address of a page of the test site in this client's lane.
  [[nodiscard]] std::string Site(const std::string& path) const;
  // Where PutSitemap(name, ...) serves its document.
  [[nodiscard]] std::string SitemapAddress(const std::string& name) const;

  // Forgets every record and applies the given settings (JSON) over the defaults.
  bool Reset(const std::string& json = "{}");
  bool Configure(const std::string& json);
  bool PutSitemap(const std::string& name, const std::string& bytes);
  // Every URL the push endpoint accepted, each with CR LF, in order: as success.txt has them.
  [[nodiscard]] std::string Accepted();
  // Those of them whose answer went out whole (push.answer "whole" or "trickle" to its
  // end), in the same form; an answer cut or given up by the client is missing.
  [[nodiscard]] std::string Answered();
  // Both with the `run` parameter of the endpoint address each push came to:
  // "run<TAB>url" lines.
  [[nodiscard]] std::string AcceptedByRun();
  [[nodiscard]] std::string AnsweredByRun();
  [[nodiscard]] PeerCounts Counts();
  [[nodiscard]] std::string Record();
  // The URLs IndexNow accepted, each with CR LF: comparable with indexnow.txt.
  [[nodiscard]] std::string IndexNowAccepted();
  // The IndexNow requests as JSON: {"requests":N,"answers":[{"status":..,"reason":..,
  // "contentType":..,"urls":N}...],"byHost":{"host":[urls]}}.
  [[nodiscard]] std::string IndexNowRecord();
  // The test site serves bytes at http://site.quenlo.test:18201/NAME (every lane's:
  // a case takes a key of its own); RemoveKeyFile takes it away again.
  static bool PutKeyFile(const std::string& name, const std::string& bytes);
  static bool RemoveKeyFile(const std::string& name);

  // One HTTP/1.0 exchange with the control port; the body of the answer, or "" on failure.
  [[nodiscard]] static std::string Exchange(const std::string& method, const std::string& path, const std::string& body,
                                            bool* ok = nullptr);

 private:
  // A control path with this client's lane.
  [[nodiscard]] std::string InLane(const std::string& path) const;
  // Sends settings to /reset or /config, once the case's resources allow them.
  bool Apply(const std::string& path, const std::string& json);

  std::string lane_;
  // The default lane's settings have a service down.
  bool serviceDown_ = false;
};

// A UTF-8 sitemap document with one <loc> for each address (UTF-8 bytes; & is escaped).
[[nodiscard]] std::string SitemapOf(const std::vector<std::string>& addresses);

}  // namespace e2e
