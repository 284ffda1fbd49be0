// An HTTP transfer's generic libcurl option and information calls (HttpTransferRecord).
//
// The transfer's easy handle is a handle of the handle table; every call stores libcurl's code in
// the transfer's last result (overwritten by every call) and answers whether it was 0. An easy
// handle the table does not know gives CURLE_BAD_FUNCTION_ARGUMENT without a libcurl call.
//
// Only the options the framework's requests use are set (any other is not passed to libcurl:
// it fails with CURLE_UNKNOWN_OPTION and is logged the first time). Their values are guest
// values, translated by the option's kind:
// - numbers: CURLOPT_HTTPGET, POST, UPLOAD, INFILESIZE, FOLLOWLOCATION, BUFFERSIZE, NOSIGNAL and
//   SSL_VERIFYPEER, the 32-bit value sign-extended. Certificate verification stays on: 0 for
//   SSL_VERIFYPEER is logged and answered as a success, and the transfer keeps verifying.
//   CURLOPT_TIMEOUT_MS may shorten the transfer's time limit below HttpTransferTimeouts' total,
//   never lift it: a larger value, 0 (no limit to libcurl) or a negative one sets that total.
//   Set it after the URL, whose setting puts the process-wide limits in force.
// - texts: the URL and the proxy; the guest text is copied (libcurl keeps its own copy). A text
//   longer than kHttpOptionTextMax is refused. Setting the URL also restricts the transfer and
//   its redirects to HTTPS over IPv4 with the peer's certificate and host name verified, puts
//   the time limits in force (HttpTransferTimeouts) and has every connection (proxies' too) checked
//   against the network layer's reachability policy (vdkruntime/net/options.h): a refused address
//   fails the transfer's connect. With a proxy, the URL's server must pass the policy as it would
//   without one (host_pinning.h), at every connection and every request (redirects too). No
//   proxy text (0) and the empty text both mean no proxy: the host's proxy variables are never
//   read.
// - the share: a libcurl share handle of the handle table, 0 for none.
// - the header list: a header-list handle of the handle table (core_runtime/http/curl_handles.h),
//   0 for none; the easy handle keeps the list alive while it uses it.
// - the write, header and read functions and their data words: guest words, bridged
//   (callback_bridge.h).
// - CURLOPT_POSTFIELDSIZE_LARGE (libcurl's size type): all 64 bits in the 64-bit form, the
//   sign-extended word in the 32-bit form.
// A value without a form (an unknown share handle, a header list, a too long text, or a number
// option in the 64-bit form) fails with CURLE_BAD_FUNCTION_ARGUMENT.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

inline constexpr uint32_t kHttpOptionTextMax = 65535;

// The time limits of every transfer whose URL is set from then on: its connection (name answers
// are pinned before, so this is the TCP and TLS set-up), the whole transfer, and a stall (less
// than one byte a second for that long). A limit of 0 or less stands for its default. Process-
// wide; a framework reset brings back the defaults.
struct HttpTransferTimeouts {
  long connect_ms = 15000;
  long total_ms = 600000;
  long stall_ms = 30000;
};
HttpTransferTimeouts CurrentHttpTransferTimeouts();
void SetHttpTransferTimeouts(const HttpTransferTimeouts& timeouts);

// The 32-bit form: the value is the 32-bit word at the guest address `value`. The instances for
// every 32-bit value type behave identically.
bool HttpTransferSetOption(uint32_t transfer, uint32_t option, uint32_t value);
// The 64-bit form, for libcurl's 64-bit size option: the 64-bit value at the guest address
// `value`. Any other kind of option is refused.
bool HttpTransferSetOption64(uint32_t transfer, uint32_t option, uint32_t value);
// Information item `info` into the guest variable at `out`, written only when libcurl answers
// it: a 32-bit long (libcurl's value clamped to the 32-bit range), a double or a 64-bit size.
// Text, list, socket and pointer items are refused.
bool HttpTransferGetInfo(uint32_t transfer, uint32_t info, uint32_t out);

// The same with the value itself, for callers holding it in a host variable.
bool HttpTransferSetOptionValue(uint32_t transfer, uint32_t option, uint32_t value);
bool HttpTransferSetOptionValue64(uint32_t transfer, uint32_t option, uint64_t value);

}  // namespace tavo::online::foundation
