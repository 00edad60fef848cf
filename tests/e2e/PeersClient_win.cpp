// The control-port client over plain sockets, so the tests do not depend on the client
// under test.
#include "PeersClient.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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

// The slots of a CTest resource type that the running case holds, from the variables
// CTest hands a case with RESOURCE_GROUPS ("CTEST_RESOURCE_GROUP_0_PEERS_PORTS" holds
// "id:all,slots:16"); -1 when the case runs outside CTest's resource allocation.
int HeldSlots(const std::string& type) {
  const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
  if (!count) return -1;
  std::string upper;
  for (const char c : type) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  int slots = 0;
  for (int group = 0; group < std::atoi(count); ++group) {
    const char* held = std::getenv(("CTEST_RESOURCE_GROUP_" + std::to_string(group) + "_" + upper).c_str());
    for (const char* at = held ? std::strstr(held, "slots:") : nullptr; at; at = std::strstr(at + 6, "slots:")) {
      slots += std::atoi(at + 6);
    }
  }
  return slots;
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
  // Every control call is answered at once: one the peers leave unanswered fails the
  // case that made it instead of holding it until its time-out, with nothing said.
  const DWORD timeoutMs = 60000;
  ::setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
  ::setsockopt(s.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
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
    if (n < 0) {
      std::fprintf(stderr, "peers: %s %s: no answer from the control port (error %d)\n", method.c_str(),
                   path.c_str(), ::WSAGetLastError());
      return {};
    }
    if (n == 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t headerEnd = answer.find("\r\n\r\n");
  if (headerEnd == std::string::npos || answer.compare(0, 12, "HTTP/1.1 200") != 0) return {};
  if (ok) *ok = true;
  return answer.substr(headerEnd + 4);
}

PeersClient::PeersClient(std::string lane) : lane_(std::move(lane)) {}

PeersClient::~PeersClient() {
  if (lane_.empty() && serviceDown_) (void)Exchange("POST", "/reset", "{}");
}

PeersClient::PeersClient(PeersClient&& other) noexcept
    : lane_(std::move(other.lane_)), serviceDown_(std::exchange(other.serviceDown_, false)) {}

// The client given up takes this one's state, and so brings a service back as it goes.
PeersClient& PeersClient::operator=(PeersClient&& other) noexcept {
  std::swap(lane_, other.lane_);
  std::swap(serviceDown_, other.serviceDown_);
  return *this;
}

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

// Under CTest, settings go out only when the case holds what they need (the resources
// of tests/CMakeLists.txt): the default lane's settings its one slot, a service down
// every port; a lane's client either. A case filed wrongly then fails at once, instead
// of now and then under another case.
bool PeersClient::Apply(const std::string& path, const std::string& json) {
  const int lane = HeldSlots("peers_lane");
  const int ports = HeldSlots("peers_ports");
  if (lane >= 0) {
    const bool down = json.find("\"down\"") != std::string::npos;
    const char* missing = nullptr;
    if (lane_.empty() && lane < 1) missing = "the default lane (peers_lane)";
    if (lane_.empty() && down && ports < QUENLO_PEERS_PORTS) missing = "every port (all of peers_ports)";
    if (!lane_.empty() && lane < 1 && ports < 1) missing = "a port (peers_ports) or the default lane";
    if (missing) {
      std::fprintf(stderr, "PeersClient: this case does not hold %s, which its settings %s need; its RESOURCE_GROUPS "
                   "in tests/e2e/CMakeLists.txt say what it holds\n", missing, json.c_str());
      return false;
    }
  }
  bool ok = false;
  const std::string settings = Exchange("POST", InLane(path), json, &ok);
  // The answer is the lane's settings now.
  if (ok && lane_.empty()) serviceDown_ = settings.find("\"down\"") != std::string::npos;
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

std::string PeersClient::IndexNowAccepted() { return Exchange("GET", InLane("/indexnow-accepted"), ""); }

std::string PeersClient::IndexNowRecord() { return Exchange("GET", InLane("/indexnow-record"), ""); }

bool PeersClient::PutKeyFile(const std::string& name, const std::string& bytes) {
  bool ok = false;
  (void)Exchange("PUT", "/keyfile/" + name, bytes, &ok);
  return ok;
}

bool PeersClient::RemoveKeyFile(const std::string& name) {
  bool ok = false;
  (void)Exchange("DELETE", "/keyfile/" + name, "", &ok);
  return ok;
}

PeerCounts PeersClient::Counts() {
  const std::string json = Exchange("GET", InLane("/counts"), "");
  return {FindNumber(json, "validator"), FindNumber(json, "push"), FindNumber(json, "accepted"),
          FindNumber(json, "validatorConnections"), FindNumber(json, "pushConnections"),
          FindNumber(json, "pushMostInFlight"), FindNumber(json, "indexnow"), FindNumber(json, "indexnowAccepted")};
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
