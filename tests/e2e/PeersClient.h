// The tests' side of the peers' control port: set how the validator, the site and the
// push endpoint behave, publish sitemaps, read what the push endpoint accepted.
#pragma once

#include <string>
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
};

class PeersClient {
 public:
  // Forgets every record and applies the given settings (JSON) over the defaults.
  bool Reset(const std::string& json = "{}");
  bool Configure(const std::string& json);
  // Serves bytes at http://site.quenlo.test:18201/sitemap/<name>.
  bool PutSitemap(const std::string& name, const std::string& bytes);
  // Every URL the push endpoint accepted, each with CR LF, in order: as success.txt has them.
  [[nodiscard]] std::string Accepted();
  [[nodiscard]] PeerCounts Counts();
  [[nodiscard]] std::string Record();

  // One HTTP/1.0 exchange with the control port; the body of the answer, or "" on failure.
  [[nodiscard]] static std::string Exchange(const std::string& method, const std::string& path, const std::string& body,
                                            bool* ok = nullptr);
};

// A UTF-8 sitemap document with one <loc> for each address (UTF-8 bytes; & is escaped).
[[nodiscard]] std::string SitemapOf(const std::vector<std::string>& addresses);

}  // namespace e2e
