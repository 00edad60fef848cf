// The control-port client over plain sockets, so the tests do not depend on the client
// under test.
#include "PeersClient.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>

#include "base/WinHandles_win.h"

namespace e2e {
namespace {

class Socket {
 public:
  Socket() {
    static const bool started = [] {
      WSADATA data;
      return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (started) s_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  }
  ~Socket() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  [[nodiscard]] SOCKET get() const { return s_; }

 private:
  SOCKET s_ = INVALID_SOCKET;
};

int FindNumber(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::atoi(json.c_str() + at + key.size() + 3);
}

}  // namespace

std::string PeersClient::Exchange(const std::string& method, const std::string& path, const std::string& body,
                                  bool* ok) {
  if (ok) *ok = false;
  Socket s;
  if (s.get() == INVALID_SOCKET) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(18200);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  const std::string request = method + " " + path +
                              " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
  for (std::size_t sent = 0; sent < request.size();) {
    const int n = ::send(s.get(), request.data() + sent, static_cast<int>(request.size() - sent), 0);
    if (n <= 0) return {};
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[65536];
  for (;;) {
    const int n = ::recv(s.get(), buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t headerEnd = answer.find("\r\n\r\n");
  if (headerEnd == std::string::npos || answer.compare(0, 12, "HTTP/1.1 200") != 0) return {};
  if (ok) *ok = true;
  return answer.substr(headerEnd + 4);
}

// The shares of the test peers' ports: a semaphore of the one Wine server, so every
// process of the test run sees the same count. The cases that take a service down run
// one at a time (they share the default lane), so two never wait for all at once.
class PeersClient::PortShares {
 public:
  static constexpr LONG kShares = 16;
  PortShares() : semaphore_(::CreateSemaphoreW(nullptr, kShares, kShares, L"Local\\quenlo-tests-peer-ports")) {}
  ~PortShares() { LetGo(); }
  PortShares(const PortShares&) = delete;
  PortShares& operator=(const PortShares&) = delete;

  bool Hold(LONG wanted) {
    while (held_ < wanted) {
      if (!semaphore_ || ::WaitForSingleObject(semaphore_.get(), 240000) != WAIT_OBJECT_0) return false;
      ++held_;
    }
    return true;
  }
  void LetGo() {
    if (held_ > 0) ::ReleaseSemaphore(semaphore_.get(), held_, nullptr);
    held_ = 0;
  }
  [[nodiscard]] LONG held() const { return held_; }

 private:
  UniqueHandleW32 semaphore_;
  LONG held_ = 0;
};

PeersClient::PeersClient() : ports_(std::make_unique<PortShares>()) {}

PeersClient::PeersClient(std::string lane) : lane_(std::move(lane)), ports_(std::make_unique<PortShares>()) {
  if (!lane_.empty()) (void)ports_->Hold(1);
}

// A client that took a service down and did not bring it back does so as it goes, so
// that the lanes' cases can go on.
PeersClient::~PeersClient() {
  if (ports_ && lane_.empty() && ports_->held() > 0) (void)Exchange("POST", "/reset", "{}");
}

PeersClient::PeersClient(PeersClient&&) noexcept = default;
PeersClient& PeersClient::operator=(PeersClient&&) noexcept = default;

std::string PeersClient::LaneFor(const std::string& testName) {
  std::string lane;
  for (const char c : testName) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    lane += plain ? c : '-';
  }
  return lane.substr(0, 100);
}

std::string PeersClient::Site(const std::string& path) const {
  return std::string(kSiteRoot) + (lane_.empty() ? "" : "/lane/" + lane_) + path;
}

// Sitemaps are the site's, not a lane's: a lane's names are kept apart by its prefix.
std::string PeersClient::SitemapAddress(const std::string& name) const {
  return std::string(kSiteRoot) + "/sitemap/" + (lane_.empty() ? "" : lane_ + "-") + name;
}

std::string PeersClient::InLane(const std::string& path) const {
  return lane_.empty() ? path : path + "?lane=" + lane_;
}

bool PeersClient::Apply(const std::string& path, const std::string& json) {
  if (!lane_.empty()) {
    // A lane cannot take a service down (the peers refuse it), but it must hold its share.
    if (ports_->held() == 0) return false;
  } else if (json.find("\"down\"") != std::string::npos && !ports_->Hold(PortShares::kShares)) {
    return false;
  }
  bool ok = false;
  const std::string settings = Exchange("POST", InLane(path), json, &ok);
  // The answer is the lane's settings now: once no service is down, the ports are free.
  if (ok && lane_.empty() && settings.find("\"down\"") == std::string::npos) ports_->LetGo();
  return ok;
}

bool PeersClient::Reset(const std::string& json) { return Apply("/reset", json); }

bool PeersClient::Configure(const std::string& json) { return Apply("/config", json); }

bool PeersClient::PutSitemap(const std::string& name, const std::string& bytes) {
  bool ok = false;
  (void)Exchange("PUT", "/sitemap/" + (lane_.empty() ? "" : lane_ + "-") + name, bytes, &ok);
  return ok;
}

std::string PeersClient::Accepted() { return Exchange("GET", InLane("/accepted"), ""); }

std::string PeersClient::Answered() { return Exchange("GET", InLane("/answered"), ""); }
std::string PeersClient::AcceptedByRun() { return Exchange("GET", InLane("/accepted-by-run"), ""); }
std::string PeersClient::AnsweredByRun() { return Exchange("GET", InLane("/answered-by-run"), ""); }

std::string PeersClient::Record() { return Exchange("GET", InLane("/record"), ""); }

PeerCounts PeersClient::Counts() {
  const std::string json = Exchange("GET", InLane("/counts"), "");
  return {FindNumber(json, "validator"), FindNumber(json, "push"), FindNumber(json, "accepted"),
          FindNumber(json, "validatorConnections"), FindNumber(json, "pushConnections"),
          FindNumber(json, "pushMostInFlight")};
}

std::string SitemapOf(const std::vector<std::string>& addresses) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset>\n";
  for (const std::string& a : addresses) {
    std::string escaped;
    for (const char c : a) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
    doc += "  <url><loc>" + escaped + "</loc></url>\n";
  }
  return doc + "</urlset>\n";
}

}  // namespace e2e
