// An HTTP transfer's generic option and information calls.
#include "online/foundation/http_transfer_options.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/net/options.h>

#include "online/core_runtime/curl_handles.h"
#include "online/foundation/foundation_http_records.h"
#include "online/foundation/framework_state.h"
#include "online/foundation/http_callback_bridge.h"
#include "online/foundation/http_host_pinning.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// libcurl's option numbering: the base of each kind.
constexpr uint32_t kObjectOptions = CURLOPTTYPE_OBJECTPOINT;
// The bases rise in steps of 10000, so comparing an option with them in ascending order gives its
// kind: CURLOPT_URL (10002) falls between the object and function bases, CURLOPT_WRITEFUNCTION
// (20011) between the function and 64-bit ones.
constexpr uint32_t kFunctionOptions = CURLOPTTYPE_FUNCTIONPOINT;
constexpr uint32_t kWideOptions = CURLOPTTYPE_OFF_T;
// Used just as the upper bound of the 64-bit size options; SetWord and SetWide both refuse an
// option from here up.
constexpr uint32_t kBlobOptions = CURLOPTTYPE_BLOB;
// The number forms of the protocol lists (CURLOPT_PROTOCOLS, CURLOPT_REDIR_PROTOCOLS), whose names
// libcurl marks as deprecated.
constexpr uint32_t kProtocolsOption = 181;
constexpr uint32_t kRedirectProtocolsOption = 182;

// Each entry must be an option whose text libcurl copies, because SetText's buffer dies on return.
// CURLOPT_POSTFIELDS, which libcurl does not copy, would leave it with a dangling pointer here.
constexpr std::array<uint32_t, 14> kTextOptions{
    CURLOPT_URL,           CURLOPT_PROXY,           CURLOPT_USERPWD,   CURLOPT_PROXYUSERPWD,
    CURLOPT_RANGE,         CURLOPT_REFERER,         CURLOPT_USERAGENT, CURLOPT_COOKIE,
    CURLOPT_CUSTOMREQUEST, CURLOPT_ACCEPT_ENCODING, CURLOPT_USERNAME,  CURLOPT_PASSWORD,
    CURLOPT_PROXYUSERNAME, CURLOPT_PROXYPASSWORD,
};

bool IsTextOption(uint32_t option) {
  return std::find(kTextOptions.begin(), kTextOptions.end(), option) != kTextOptions.end();
}

// The callback kind of a function or data option.
std::optional<HttpCallbackKind> CallbackKindOf(uint32_t option) {
  // A function and its data word share one kind; SetWord tells BindHttpCallback which of the two
  // it is setting by the flag it passes.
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
  switch (option) {
    case CURLOPT_SSL_VERIFYPEER:
    case CURLOPT_PROXY_SSL_VERIFYPEER:
      // No value means that SetWord skips libcurl, so the earlier setting stays. Any non-zero
      // value is normalised: 5 is set as 1.
      if (value == 0) return std::nullopt;
      return 1L;
    case CURLOPT_SSL_VERIFYHOST:
    case CURLOPT_PROXY_SSL_VERIFYHOST:
      if (value == 0) return std::nullopt;
      // libcurl compares the certificate's name with the host at level 2, so a guest value of 1 is
      // raised to 2.
      return 2L;
    case CURLOPT_VERBOSE:
      if (value != 0) return std::nullopt;
      return 0L;
    case CURLOPT_NETRC:  // the host user's stored logins never go to a server
      if (value != CURL_NETRC_IGNORED) return std::nullopt;
      return static_cast<long>(CURL_NETRC_IGNORED);
    case kProtocolsOption:
    case kRedirectProtocolsOption:
      return std::nullopt;  // HTTP and HTTPS only, set with the URL
    default:
      return value;
  }
}

// Every connection of a transfer whose URL the framework set: IPv4 only, and only to addresses
// the network layer's policy reaches.
curl_socket_t OpenReachableSocket(void* /*user*/, curlsocktype /*purpose*/,
                                  curl_sockaddr* address) {
  // The policy takes a 32-bit IPv4 address, so other families stop here. The length check must
  // come before the copy below, which reads a whole sockaddr_in.
  if (address->family != AF_INET || address->addrlen < sizeof(sockaddr_in)) {
    return CURL_SOCKET_BAD;
  }
  sockaddr_in destination{};
  std::memcpy(&destination, &address->addr, sizeof(destination));
  const uint32_t host_order = ntohl(destination.sin_addr.s_addr);
  if (!vdk::net::CurrentNetworkOptions().reach.MayReach(host_order)) {
    VDK_LOG_WARN(OnlineLog(), "HTTP connection to {}.{}.{}.{} refused by the network policy",
                 host_order >> 24, (host_order >> 16) & 0xFF, (host_order >> 8) & 0xFF,
                 host_order & 0xFF);
    return CURL_SOCKET_BAD;
  }
  // libcurl owns the returned socket and closes it. A failed socket() gives -1, which is
  // CURL_SOCKET_BAD on POSIX systems, so it needs no check of its own.
  return socket(address->family, address->socktype, address->protocol);
}

// Stops at the first option libcurl rejects and returns that code, which keeps SetText from
// setting the URL on a partly restricted handle.
CURLcode RestrictTransfer(CURL* easy) {
  CURLcode code = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Matches OpenReachableSocket, which turns down any address that is not IPv4.
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
  if (code == CURLE_OK) {
    code = curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OpenReachableSocket);
  }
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

CURLcode SetText(uint32_t handle, CURL* easy, uint32_t option, uint32_t address) {
  const auto curl_option = static_cast<CURLoption>(option);
  const std::optional<core_runtime::CurlPinnedName> pinned = PinnedNameOf(option);
  if (address == 0) {
    // The empty text stands for no name, so the pin is renewed along with the option it belongs
    // to. Options without a pinned name go straight to libcurl, where a null pointer resets them.
    CURLcode code = pinned ? PinHttpHost(handle, *pinned, "") : CURLE_OK;
    if (code == CURLE_OK) code = curl_easy_setopt(easy, curl_option, static_cast<char*>(nullptr));
    return code;
  }
  // One byte more than the limit is asked for, so that a text of exactly 65535 bytes passes while
  // a longer one shows up as 65536 and is refused instead of being cut short.
  std::string text = vdk::guest::ReadString(address, kHttpOptionTextMax + 1);
  if (text.size() > kHttpOptionTextMax) {
    VDK_LOG_ERROR(OnlineLog(), "HTTP option {} refused: its text passes {} bytes", option,
                  kHttpOptionTextMax);
    return CURLE_BAD_FUNCTION_ARGUMENT;
  }
  CURLcode code = CURLE_OK;
  // Restrictions and pinning come before the URL itself: if either fails, libcurl never receives
  // the new text.
  if (option == CURLOPT_URL) code = RestrictTransfer(easy);
  if (code == CURLE_OK && pinned) code = PinHttpHost(handle, *pinned, text);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, curl_option, text.c_str());
  // libcurl keeps its own copy; credentials leave no trace in ours.
  volatile char* bytes = text.data();
  // The writes go through a volatile pointer because the compiler could otherwise drop them, the
  // string being destroyed right after. They also run when a step above has failed.
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
  return code;
}

CURLcode Refused(uint32_t option) {
  VDK_LOG_ERROR(OnlineLog(), "HTTP option {} is not one a framework transfer may set", option);
  return CURLE_BAD_FUNCTION_ARGUMENT;
}

// Depending on the option's kind, the word is a number, a guest address of a text, a handle or a
// callback word. The range tests rely on their ascending order, each one assuming that the lower
// kinds have already returned.
CURLcode SetWord(uint32_t handle, CURL* easy, uint32_t option, uint32_t word) {
  const auto curl_option = static_cast<CURLoption>(option);
  if (option < kObjectOptions) {
    // The cast to int32_t keeps the sign: 0xFFFFFFFF reaches libcurl as -1, where widening the
    // unsigned word to a 64-bit long would give 4294967295.
    const std::optional<long> number = EnforcedNumber(option, static_cast<int32_t>(word));
    if (!number.has_value()) {
      VDK_LOG_WARN(OnlineLog(),
                   "HTTP option {} = {} not applied: a transfer keeps its certificate checks, "
                   "its protocols and its quiet output",
                   option, static_cast<int32_t>(word));
      // The caller sees a success and a last result of 0, though nothing was changed; the log line
      // is the one trace.
      return CURLE_OK;
    }
    return curl_easy_setopt(easy, curl_option, *number);
  }
  if (option < kFunctionOptions) {
    if (IsTextOption(option)) return SetText(handle, easy, option, word);
    if (const auto kind = CallbackKindOf(option)) {
      return BindHttpCallback(handle, easy, *kind, false, word);
    }
    if (option == CURLOPT_SHARE) {
      CURLSH* share = word == 0 ? nullptr : core_runtime::CurlShareOf(word);
      // An unknown handle must fail here: passed on as null, it would detach the current share and
      // report success.
      if (word != 0 && share == nullptr) return CURLE_BAD_FUNCTION_ARGUMENT;
      return curl_easy_setopt(easy, CURLOPT_SHARE, share);
    }
    if (option == CURLOPT_HTTPHEADER && word == 0) {
      return curl_easy_setopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    }
    return Refused(option);
  }
  if (option < kWideOptions) {
    if (const auto kind = CallbackKindOf(option)) {
      return BindHttpCallback(handle, easy, *kind, true, word);
    }
    return Refused(option);
  }
  if (option < kBlobOptions) {
    // curl_easy_setopt is variadic and reads a curl_off_t for this kind, so the word must be
    // widened explicitly. Going through int32_t first keeps -1 as -1.
    return curl_easy_setopt(easy, curl_option, static_cast<curl_off_t>(static_cast<int32_t>(word)));
  }
  return Refused(option);
}

CURLcode SetWide(CURL* easy, uint32_t option, uint64_t value) {
  // Both bounds matter: any other kind would make libcurl read a differently typed argument than
  // the curl_off_t passed below.
  if (option < kWideOptions || option >= kBlobOptions) return Refused(option);
  return curl_easy_setopt(easy, static_cast<CURLoption>(option), static_cast<curl_off_t>(value));
}

CURLcode GetInfo(CURL* easy, uint32_t info, uint32_t out) {
  if (out == 0) return CURLE_BAD_FUNCTION_ARGUMENT;
  const auto item = static_cast<CURLINFO>(info);
  // The item's type bits choose the host variable, which must have the exact type libcurl writes
  // through the pointer. CURLINFO_RESPONSE_CODE (0x200002) masks to 0x200000, CURLINFO_LONG.
  switch (info & CURLINFO_TYPEMASK) {
    case CURLINFO_LONG: {
      long value = 0;
      const CURLcode code = curl_easy_getinfo(easy, item, &value);
      if (code == CURLE_OK) {
        // Clamping keeps a large value at the limit: 3000000000 is stored as 2147483647, where a
        // plain cast would turn it into a negative number.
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
  // The handle is looked up anew on each call, and the callback runs only if the table knows it.
  // The code is stored after the callback returns, on success and failure alike, so the last
  // result always belongs to the latest call.
  HttpTransferRecord& record = At<HttpTransferRecord>(transfer);
  const uint32_t handle = record.easy_handle;
  CURL* easy = core_runtime::CurlEasyOf(handle);
  const CURLcode code = easy == nullptr ? CURLE_BAD_FUNCTION_ARGUMENT : call(handle, easy);
  record.last_result = static_cast<uint32_t>(code);
  return code == CURLE_OK;
}

}  // namespace

bool HttpTransferSetOption(uint32_t transfer, uint32_t option, uint32_t value) {
  vdk::guest::Enter<"HttpTransferSetOption">();
  // The guest's big-endian word is read before the transfer's handle is looked up, so the address
  // must be readable even if the call then fails.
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
