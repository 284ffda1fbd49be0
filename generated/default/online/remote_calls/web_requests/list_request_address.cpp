// The list request's address: the host setting and the percent-encoded texts.
#include "online/remote_calls/web_requests/list_request_address.h"

#include <mutex>
#include <string>
#include <string_view>

#include <vdkruntime/cvar/library_flags.h>

namespace tavo::online::remote_calls {
namespace {

// Held by SetListRequestHost while it replaces g_host and by ListRequestHost while it copies it,
// so the copy handed back stays valid after a later change.
std::mutex g_host_mutex;
std::string g_host;

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  for (const char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsHostText(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  std::string_view name = host;
  // Brackets are handled first because the colons inside them would otherwise be taken for the
  // start of a port.
  if (host.front() == '[') {
    const size_t close = host.find(']');
    // A close of 1 means "[]", an address with nothing in it.
    if (close == std::string_view::npos || close == 1) return false;
    for (const char c : host.substr(1, close - 1))
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
            c == ':' || c == '.'))
        return false;
    const std::string_view rest = host.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && IsPort(rest.substr(1)));
  }
  // The split is at the first colon, so in "a:1:2" the port text is "1:2", which IsPort refuses.
  if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    if (!IsPort(host.substr(colon + 1))) return false;
    name = host.substr(0, colon);
  }
  if (name.empty()) return false;
  // Characters such as '/', '?', '#' and '@' are refused here, since the host goes into the
  // address unencoded and they would move its boundaries.
  for (const char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          c == '.' || c == '-'))
      return false;
  return true;
}

}  // namespace

bool SetListRequestHost(std::string_view host) {
  // An empty host passes unchecked: it clears the program's choice, and ListRequestHost falls back
  // to the setting.
  if (!host.empty() && !IsHostText(host)) return false;
  const std::lock_guard lock(g_host_mutex);
  g_host.assign(host);
  return true;
}

std::string ListRequestHost() {
  {
    const std::lock_guard lock(g_host_mutex);
    if (!g_host.empty()) return g_host;
  }
  // No host set by the program: the setting's, when it is a host text.
  std::string setting = vdk::cvar::Library().net_list_host.Get();
  return IsHostText(setting) ? setting : std::string();
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index before
    // kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // High half first: a space (0x20) becomes "%20", and '&' (0x26) becomes "%26".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string BuildListRequestAddress(std::string_view first, std::string_view second) {
  const std::string host = ListRequestHost();
  if (host.empty()) return {};
  return std::string(kListRequestScheme) + host + kListRequestPath + PercentEncode(first) +
         kListRequestSecondQuery + PercentEncode(second) + kListRequestTail;
}

}  // namespace tavo::online::remote_calls
