// An HTTP transfer's generic option and information calls.
#include "online/foundation/http/transfer_options.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/net/options.h>

#include "online/core_runtime/http/curl_handles.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/http/callback_bridge.h"
#include "online/foundation/http/host_pinning.h"
#include "online/foundation/http/http_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// libcurl's option numbering: the base of each kind.
constexpr uint32_t kFunctionOptions = CURLOPTTYPE_FUNCTIONPOINT;

// How an option the framework's transfers use takes its value.
enum class ValueKind : uint8_t { kNumber, kText, kCallback, kShare, kHeaderList, kWide };

struct AllowedOption {
  uint32_t option;
  ValueKind kind;
};

// The options a framework transfer may set; libcurl never sees any other.
constexpr AllowedOption kAllowedOptions[] = {
    {CURLOPT_HTTPGET, ValueKind::kNumber},
    {CURLOPT_POST, ValueKind::kNumber},
    {CURLOPT_UPLOAD, ValueKind::kNumber},
    {CURLOPT_INFILESIZE, ValueKind::kNumber},
    {CURLOPT_FOLLOWLOCATION, ValueKind::kNumber},
    {CURLOPT_BUFFERSIZE, ValueKind::kNumber},
    {CURLOPT_NOSIGNAL, ValueKind::kNumber},
    {CURLOPT_SSL_VERIFYPEER, ValueKind::kNumber},
    {CURLOPT_TIMEOUT_MS, ValueKind::kNumber},
    {CURLOPT_URL, ValueKind::kText},
    {CURLOPT_PROXY, ValueKind::kText},
    {CURLOPT_WRITEFUNCTION, ValueKind::kCallback},
    {CURLOPT_WRITEDATA, ValueKind::kCallback},
    {CURLOPT_HEADERFUNCTION, ValueKind::kCallback},
    {CURLOPT_HEADERDATA, ValueKind::kCallback},
    {CURLOPT_READFUNCTION, ValueKind::kCallback},
    {CURLOPT_READDATA, ValueKind::kCallback},
    {CURLOPT_SHARE, ValueKind::kShare},
    {CURLOPT_HTTPHEADER, ValueKind::kHeaderList},
    {CURLOPT_POSTFIELDSIZE_LARGE, ValueKind::kWide},
};

std::optional<ValueKind> KindOf(uint32_t option) {
  for (const AllowedOption& allowed : kAllowedOptions) {
    if (allowed.option == option) return allowed.kind;
  }
  return std::nullopt;
}

// An option outside the list: refused as libcurl refuses one it does not know, and logged the
// first time (for the first kMaxLoggedRefusals option numbers).
constexpr size_t kMaxLoggedRefusals = 256;

CURLcode NotAllowed(uint32_t option) {
  static std::mutex mutex;
  static std::unordered_set<uint32_t> logged;
  bool first = false;
  {
    std::lock_guard lock(mutex);
    if (logged.size() < kMaxLoggedRefusals) first = logged.insert(option).second;
  }
  if (first) {
    VDK_LOG_WARN(OnlineLog(), "HTTP option {} is not one a framework transfer may set: refused",
                 option);
  }
  return CURLE_UNKNOWN_OPTION;
}

// The callback kind of a function or data option.
std::optional<HttpCallbackKind> CallbackKindOf(uint32_t option) {
  switch (option) {
    case CURLOPT_WRITEFUNCTION:
    case CURLOPT_WRITEDATA:
      return HttpCallbackKind::kWrite;
    case CURLOPT_HEADERFUNCTION:
    case CURLOPT_HEADERDATA:
      return HttpCallbackKind::kHeader;
    case CURLOPT_READFUNCTION:
    case CURLOPT_READDATA:
      return HttpCallbackKind::kRead;
    default:
      return std::nullopt;
  }
}

// The value libcurl gets for a number option, or nothing for a value that would weaken the
// transfer's checks (the option is then left as it is).
std::optional<long> EnforcedNumber(uint32_t option, long value) {
  if (option == CURLOPT_SSL_VERIFYPEER) {
    if (value == 0) return std::nullopt;
    return 1L;
  }
  // A transfer's own time limit may shorten the process-wide one, never lift it (0, which is no
  // limit to libcurl, and a negative value get the process-wide limit).
  if (option == CURLOPT_TIMEOUT_MS) {
    const long most = CurrentHttpTransferTimeouts().total_ms;
    return value > 0 && value < most ? value : most;
  }
  return value;
}

// The easy handle's handle, as libcurl hands it to the callbacks.
void* HandleWord(uint32_t handle) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
}
uint32_t HandleOfWord(void* word) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word));
}

// Whether the URL the transfer is about to use may be used (MayUseUrl).
bool MayUseEffectiveUrl(uint32_t handle) {
  CURL* easy = core_runtime::CurlEasyOf(handle);
  char* url = nullptr;
  if (easy == nullptr || curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK) {
    return false;
  }
  return MayUseUrl(handle, url);
}

// Every connection of a transfer whose URL the framework set: IPv4 only, only to addresses the
// network layer's policy reaches, and (the connection may be a proxy's) only for a URL whose
// server passes the policy.
curl_socket_t OpenReachableSocket(void* user, curlsocktype /*purpose*/, curl_sockaddr* address) {
  if (address->family != AF_INET || address->addrlen < sizeof(sockaddr_in)) {
    return CURL_SOCKET_BAD;
  }
  sockaddr_in destination{};
  std::memcpy(&destination, &address->addr, sizeof(destination));
  const uint32_t host_order = ntohl(destination.sin_addr.s_addr);
  if (!vdk::net::CurrentNetworkOptions().reach.MayReach(host_order)) {
    // The connection may be the proxy's, whose address is not logged: only a server's is.
    const std::vector<uint32_t> server =
        core_runtime::CurlServerAnswerOf(HandleOfWord(user)).addresses;
    if (std::find(server.begin(), server.end(), host_order) != server.end()) {
      VDK_LOG_WARN(OnlineLog(), "HTTP connection to {}.{}.{}.{} refused by the network policy",
                   host_order >> 24, (host_order >> 16) & 0xFF, (host_order >> 8) & 0xFF,
                   host_order & 0xFF);
    } else {
      VDK_LOG_WARN(OnlineLog(), "HTTP connection refused by the network policy");
    }
    return CURL_SOCKET_BAD;
  }
  if (!MayUseEffectiveUrl(HandleOfWord(user))) return CURL_SOCKET_BAD;
  return socket(address->family, address->socktype, address->protocol);
}

// Before every request, also one sent on a connection kept from an earlier request (through a
// proxy, a redirect to another host may reuse the proxy's connection).
int CheckRequest(void* user, char* /*primary_ip*/, char* /*local_ip*/, int /*primary_port*/,
                 int /*local_port*/) {
  return MayUseEffectiveUrl(HandleOfWord(user)) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// The time limits of a transfer (HttpTransferTimeouts), as libcurl takes them.
CURLcode ApplyTransferTimeouts(CURL* easy) {
  const HttpTransferTimeouts limits = CurrentHttpTransferTimeouts();
  CURLcode code = curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.total_ms);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  if (code == CURLE_OK) {
    code = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, (limits.stall_ms + 999) / 1000);
  }
  return code;
}

CURLcode RestrictTransfer(uint32_t handle, CURL* easy) {
  CURLcode code = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
  if (code == CURLE_OK) code = ApplyTransferTimeouts(easy);
  if (code == CURLE_OK) {
    code = curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OpenReachableSocket);
  }
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, HandleWord(handle));
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CheckRequest);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_PREREQDATA, HandleWord(handle));
  if (code == CURLE_OK) {
    code = curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, &RefuseLibraryLookup);
  }
  return code;
}

// The name a URL or proxy text makes the transfer look up.
std::optional<core_runtime::CurlPinnedName> PinnedNameOf(uint32_t option) {
  if (option == CURLOPT_URL) return core_runtime::CurlPinnedName::kServer;
  if (option == CURLOPT_PROXY) return core_runtime::CurlPinnedName::kProxy;
  return std::nullopt;
}

// The guest text at `address`, at most kHttpOptionTextMax + 1 bytes. Sized once: a text that
// grew by steps would leave copies of a URL's or a proxy's login in the buffers it outgrew.
std::string OptionText(uint32_t address) {
  uint32_t length = 0;
  while (length <= kHttpOptionTextMax && At<uint8_t>(address + length) != 0)
    ++length;
  std::string text(length, '\0');
  for (uint32_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(At<uint8_t>(address + i));
  return text;
}

CURLcode SetText(uint32_t handle, CURL* easy, uint32_t option, uint32_t address) {
  const auto curl_option = static_cast<CURLoption>(option);
  const std::optional<core_runtime::CurlPinnedName> pinned = PinnedNameOf(option);
  if (address == 0) {
    CURLcode code = pinned ? PinHttpHost(handle, *pinned, "") : CURLE_OK;
    // No proxy text is no proxy: the empty text (a null one would let libcurl take the host's).
    const char* none = option == CURLOPT_PROXY ? "" : nullptr;
    if (code == CURLE_OK) code = curl_easy_setopt(easy, curl_option, none);
    return code;
  }
  std::string text = OptionText(address);
  if (text.size() > kHttpOptionTextMax) {
    VDK_LOG_ERROR(OnlineLog(), "HTTP option {} refused: its text passes {} bytes", option,
                  kHttpOptionTextMax);
    return CURLE_BAD_FUNCTION_ARGUMENT;
  }
  CURLcode code = CURLE_OK;
  if (option == CURLOPT_URL) code = RestrictTransfer(handle, easy);
  if (code == CURLE_OK && pinned) code = PinHttpHost(handle, *pinned, text);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, curl_option, text.c_str());
  // libcurl keeps its own copy; credentials leave no trace in ours.
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
  return code;
}

CURLcode SetWord(uint32_t handle, CURL* easy, uint32_t option, uint32_t word) {
  const std::optional<ValueKind> kind = KindOf(option);
  if (!kind.has_value()) return NotAllowed(option);
  switch (*kind) {
    case ValueKind::kNumber: {
      const std::optional<long> number = EnforcedNumber(option, static_cast<int32_t>(word));
      if (!number.has_value()) {
        VDK_LOG_WARN(OnlineLog(),
                     "HTTP option {} = {} not applied: a transfer keeps its certificate checks",
                     option, static_cast<int32_t>(word));
        return CURLE_OK;
      }
      return curl_easy_setopt(easy, static_cast<CURLoption>(option), *number);
    }
    case ValueKind::kText:
      return SetText(handle, easy, option, word);
    case ValueKind::kCallback:
      return BindHttpCallback(handle, easy, *CallbackKindOf(option), option >= kFunctionOptions,
                              word);
    case ValueKind::kShare: {
      CURLSH* share = word == 0 ? nullptr : core_runtime::CurlShareOf(word);
      if (word != 0 && share == nullptr) return CURLE_BAD_FUNCTION_ARGUMENT;
      return curl_easy_setopt(easy, CURLOPT_SHARE, share);
    }
    case ValueKind::kHeaderList: {
      const CURLcode code = core_runtime::SetCurlHeaderList(handle, word);
      if (code != CURLE_OK) {
        VDK_LOG_ERROR(OnlineLog(), "HTTP header list {:#x} is not a header list: refused", word);
      }
      return code;
    }
    case ValueKind::kWide:
      return curl_easy_setopt(easy, static_cast<CURLoption>(option),
                              static_cast<curl_off_t>(static_cast<int32_t>(word)));
  }
  return NotAllowed(option);
}

CURLcode SetWide(CURL* easy, uint32_t option, uint64_t value) {
  const std::optional<ValueKind> kind = KindOf(option);
  if (!kind.has_value()) return NotAllowed(option);
  if (*kind != ValueKind::kWide) return CURLE_BAD_FUNCTION_ARGUMENT;
  return curl_easy_setopt(easy, static_cast<CURLoption>(option), static_cast<curl_off_t>(value));
}

CURLcode GetInfo(CURL* easy, uint32_t info, uint32_t out) {
  if (out == 0) return CURLE_BAD_FUNCTION_ARGUMENT;
  const auto item = static_cast<CURLINFO>(info);
  switch (info & CURLINFO_TYPEMASK) {
    case CURLINFO_LONG: {
      long value = 0;
      const CURLcode code = curl_easy_getinfo(easy, item, &value);
      if (code == CURLE_OK) {
        At<vdk::be_s32>(out) = static_cast<int32_t>(std::clamp<long>(
            value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
      }
      return code;
    }
    case CURLINFO_DOUBLE: {
      double value = 0;
      const CURLcode code = curl_easy_getinfo(easy, item, &value);
      if (code == CURLE_OK) At<vdk::be_f64>(out) = value;
      return code;
    }
    case CURLINFO_OFF_T: {
      curl_off_t value = 0;
      const CURLcode code = curl_easy_getinfo(easy, item, &value);
      if (code == CURLE_OK) At<vdk::be_s64>(out) = value;
      return code;
    }
    default:
      VDK_LOG_ERROR(OnlineLog(), "HTTP information item {:#x} has no guest form", info);
      return CURLE_BAD_FUNCTION_ARGUMENT;
  }
}

// The transfer's easy handle and libcurl handle, and the call's code kept as its last result.
template <typename Call>
bool WithTransfer(uint32_t transfer, Call&& call) {
  HttpTransferRecord& record = At<HttpTransferRecord>(transfer);
  const uint32_t handle = record.easy_handle;
  CURL* easy = core_runtime::CurlEasyOf(handle);
  const CURLcode code = easy == nullptr ? CURLE_BAD_FUNCTION_ARGUMENT : call(handle, easy);
  record.last_result = static_cast<uint32_t>(code);
  return code == CURLE_OK;
}

}  // namespace

namespace {

std::mutex g_timeouts_mutex;
HttpTransferTimeouts g_timeouts;

void ResetTimeouts() {
  std::lock_guard lock(g_timeouts_mutex);
  g_timeouts = HttpTransferTimeouts{};
}
[[maybe_unused]] const bool g_timeouts_registered = OnFrameworkReset(&ResetTimeouts);

}  // namespace

HttpTransferTimeouts CurrentHttpTransferTimeouts() {
  std::lock_guard lock(g_timeouts_mutex);
  return g_timeouts;
}

void SetHttpTransferTimeouts(const HttpTransferTimeouts& timeouts) {
  std::lock_guard lock(g_timeouts_mutex);
  g_timeouts = timeouts;
  if (g_timeouts.connect_ms <= 0) g_timeouts.connect_ms = HttpTransferTimeouts{}.connect_ms;
  if (g_timeouts.total_ms <= 0) g_timeouts.total_ms = HttpTransferTimeouts{}.total_ms;
  if (g_timeouts.stall_ms <= 0) g_timeouts.stall_ms = HttpTransferTimeouts{}.stall_ms;
}

bool HttpTransferSetOption(uint32_t transfer, uint32_t option, uint32_t value) {
  vdk::guest::Enter<"HttpTransferSetOption">();
  return HttpTransferSetOptionValue(transfer, option, At<vdk::be_u32>(value));
}

bool HttpTransferSetOption64(uint32_t transfer, uint32_t option, uint32_t value) {
  vdk::guest::Enter<"HttpTransferSetOption64">();
  return HttpTransferSetOptionValue64(transfer, option, At<vdk::be_u64>(value));
}

bool HttpTransferGetInfo(uint32_t transfer, uint32_t info, uint32_t out) {
  vdk::guest::Enter<"HttpTransferGetInfo">();
  return WithTransfer(transfer, [&](uint32_t, CURL* easy) { return GetInfo(easy, info, out); });
}

bool HttpTransferSetOptionValue(uint32_t transfer, uint32_t option, uint32_t value) {
  return WithTransfer(
      transfer, [&](uint32_t handle, CURL* easy) { return SetWord(handle, easy, option, value); });
}

bool HttpTransferSetOptionValue64(uint32_t transfer, uint32_t option, uint64_t value) {
  return WithTransfer(transfer, [&](uint32_t, CURL* easy) { return SetWide(easy, option, value); });
}

}  // namespace tavo::online::foundation
