// An HTTP transfer's generic libcurl option and information calls (HttpTransferRecord).
//
// The transfer's easy handle is a handle of the handle table; every call stores libcurl's code in
// the transfer's last result (overwritten by every call) and answers whether it was 0. An easy
// handle the table does not know gives CURLE_BAD_FUNCTION_ARGUMENT without a libcurl call.
//
// Option values are guest values, translated by the option's kind:
// - numbers (libcurl's long options): the 32-bit value, sign-extended; the 64-bit options
//   (libcurl's size type) take all 64 bits.
// - texts: the guest text is copied (libcurl keeps its own copy): the URL, proxy, credential,
//   range, referrer, user agent, cookie, request method and encoding texts. A text longer than
//   kHttpOptionTextMax is refused. Setting the URL also restricts the transfer and its redirects
//   to HTTP and HTTPS over IPv4 and has every connection (proxies' too) checked against the
//   network layer's reachability policy (vdkruntime/net/options.h): a refused address fails the
//   transfer's connect.
// - the share: a libcurl share handle of the handle table, 0 for none.
// - the header list: 0 only (no list).
// - the write, header and read functions and their data words: guest words, bridged
//   (http_callback_bridge.h).
// Any other pointer, function or blob option is refused with CURLE_BAD_FUNCTION_ARGUMENT.
//
// Certificate verification stays on: an option that would switch off the peer's or the host
// name's verification (for the server or the proxy), turn on libcurl's verbose output (which
// would print request headers with their credentials) or change the protocols a transfer may use,
// is not passed to libcurl; the call is logged and answered as a success, and the transfer keeps
// verifying.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

inline constexpr uint32_t kHttpOptionTextMax = 65535;

// The 32-bit form: the value is the 32-bit word at the guest address `value`. The instances for
// every 32-bit value type behave identically.
bool HttpTransferSetOption(uint32_t transfer, uint32_t option, uint32_t value);
// The 64-bit form, for libcurl's 64-bit size options: the 64-bit value at the guest address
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
