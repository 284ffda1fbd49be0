// An HTTP transfer's server and proxy names, looked up by the network layer and pinned in libcurl.
#include "online/foundation/http/host_pinning.h"

#include <charconv>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <strings.h>

#include <arpa/inet.h>
#include <fmt/format.h>

#include <vdkruntime/logging.h>
#include <vdkruntime/net/host_lookup.h>
#include <vdkruntime/net/options.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {
namespace {

// libcurl's port for a proxy text without one.
constexpr long kProxyDefaultPort = 1080;
constexpr long kHttpsProxyDefaultPort = 443;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Part(CURLU* url, CURLUPart part, unsigned int flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
  std::string value(text);
  curl_free(text);
  return value;
}

void WipeText(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
}

// The host and port libcurl will look up for `text`, or an empty host when it names none. A
// proxy's name is one of its login's texts: the host is wiped when it goes.
struct Destination {
  Destination() = default;
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  ~Destination() { WipeText(host); }
  std::string host;
  long port = 0;
};

// A decimal port of 1 to 65535, or 0.
long PortOf(const std::string& text) {
  long port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    return 0;
  }
  return port;
}

// Fills `destination` from `text`.
void DestinationOf(core_runtime::CurlPinnedName which, const std::string& text,
                   Destination& destination) {
  const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (url == nullptr) return;
  const bool proxy = which == core_runtime::CurlPinnedName::kProxy;
  const unsigned int flags = proxy ? CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME : 0;
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) return;
  destination.host = Part(url.get(), CURLUPART_HOST, 0);
  std::string port = Part(url.get(), CURLUPART_PORT, 0);
  if (!port.empty()) {
    destination.port = PortOf(port);
  } else if (proxy) {
    destination.port = Part(url.get(), CURLUPART_SCHEME, 0) == "https" ? kHttpsProxyDefaultPort
                                                                       : kProxyDefaultPort;
  } else {
    destination.port = PortOf(Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT));
  }
  WipeText(port);
  if (destination.port == 0) {  // nothing pinned: its lookup is refused
    WipeText(destination.host);
    destination.host.clear();
  }
}

}  // namespace

CURLcode PinHttpHost(uint32_t handle, core_runtime::CurlPinnedName which, const std::string& text) {
  const bool server = which == core_runtime::CurlPinnedName::kServer;
  if (server) core_runtime::KeepCurlServerAnswer(handle, {});
  if (text.empty()) return core_runtime::PinCurlName(handle, which, "");
  Destination destination;
  DestinationOf(which, text, destination);
  if (destination.host.empty()) return core_runtime::PinCurlName(handle, which, "");
  // A dotted address is no lookup: it is pinned as it is, and the connection's own check
  // refuses it when the policy does not reach it.
  in_addr dotted{};
  const vdk::net::HostLookupResult found =
      inet_pton(AF_INET, destination.host.c_str(), &dotted) == 1
          ? vdk::net::HostLookupResult{0, {ntohl(dotted.s_addr)}}
          : vdk::net::LookUpHostName(destination.host);
  if (server) {
    core_runtime::KeepCurlServerAnswer(
        handle, {destination.host, destination.port, found.error == 0 ? found.addresses
                                                                      : std::vector<uint32_t>{}});
  }
  if (found.error != 0) {
    // A proxy's name is one of its login's texts: never logged.
    if (server) {
      VDK_LOG_WARN(OnlineLog(), "HTTP host {} has no address the network reaches (error {})",
                   destination.host, found.error);
    } else {
      VDK_LOG_WARN(OnlineLog(), "HTTP proxy has no address the network reaches (error {})",
                   found.error);
    }
    // Also drops an answer libcurl may keep from an earlier lookup of the same name.
    std::string drop = fmt::format("-{}:{}", destination.host, destination.port);
    const CURLcode code = core_runtime::PinCurlName(handle, which, drop);
    WipeText(drop);
    return code;
  }
  std::string entry = fmt::format("{}:{}:", destination.host, destination.port);
  for (size_t i = 0; i < found.addresses.size(); ++i) {
    const uint32_t a = found.addresses[i];
    entry += fmt::format("{}{}.{}.{}.{}", i == 0 ? "" : ",", a >> 24, (a >> 16) & 0xFF,
                         (a >> 8) & 0xFF, a & 0xFF);
  }
  const CURLcode code = core_runtime::PinCurlName(handle, which, entry);
  WipeText(entry);
  return code;
}

bool MayUseUrl(uint32_t handle, const char* url) {
  if (url == nullptr) return false;
  Destination destination;
  DestinationOf(core_runtime::CurlPinnedName::kServer, url, destination);
  const core_runtime::CurlServerAnswer answer = core_runtime::CurlServerAnswerOf(handle);
  if (destination.host.empty() || answer.host.empty() || destination.port != answer.port ||
      strcasecmp(destination.host.c_str(), answer.host.c_str()) != 0) {
    // The URL may carry a login: only its host is named.
    VDK_LOG_WARN(OnlineLog(), "HTTP request for host {} port {} refused: not its URL's host",
                 destination.host, destination.port);
    return false;
  }
  const vdk::net::ReachabilityPolicy reach = vdk::net::CurrentNetworkOptions().reach;
  for (const uint32_t address : answer.addresses) {
    if (reach.MayReach(address)) return true;
  }
  VDK_LOG_WARN(OnlineLog(), "HTTP request for host {} refused: the network does not reach it",
               destination.host);
  return false;
}

int RefuseLibraryLookup(void* /*resolver_state*/, void* /*reserved*/, void* /*user*/) {
  VDK_LOG_WARN(OnlineLog(), "HTTP transfer asked libcurl's resolver for a name: refused");
  return 1;
}

}  // namespace tavo::online::foundation
