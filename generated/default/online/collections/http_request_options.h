// An HTTP request's text options, proxy, header lines and error text (collections_web_records.h:
// HttpRequestRecord, which starts with the transfer's words of foundation/http/http_records.h).
// Options go through the transfer's generic option call (foundation/http/transfer_options.h),
// which keeps libcurl's code as the transfer's last result. Texts that reach libcurl here (the
// proxy text above all, which carries its login) are wiped after the call and never logged.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// Sets the libcurl text option `option` to a copy of the FrameworkString at `value` (a null
// string is passed as the empty text, never as no text); true when libcurl took it.
bool HttpTransferSetTextOption(uint32_t transfer, uint32_t option, uint32_t value);
// Sets CURLOPT_PROXY from the settings: the empty text when the host is null or empty; else
// "host:port", "user@host:port" with a user name, "user:password@host:port" with both (the port
// in decimal; a password without a user name is ignored). The result of the option call.
bool HttpTransferSetProxy(uint32_t transfer, uint32_t settings);
// The last result; with `message` (a FrameworkString, or 0 for none) also libcurl's text for it,
// assigned to the message.
uint32_t HttpTransferLastError(uint32_t transfer, uint32_t message);
// The request's names of the same operations.
inline constexpr auto HttpRequestSetTextOption = &HttpTransferSetTextOption;
inline constexpr auto HttpRequestSetProxy = &HttpTransferSetProxy;
inline constexpr auto HttpRequestGetErrorText = &HttpTransferLastError;

// Appends each FrameworkString of the vector at `headers` ({first, last, end}; whole elements
// only, at most the first 256), in order, as a header line to the request's header list (made
// on the first line), then sets the list as CURLOPT_HTTPHEADER (the current list, 0 when none,
// also for an empty vector): true when libcurl took it. A line libcurl refuses, one longer than
// the transfer's text limit or one holding a line break (which would inject a header of its
// own) is left out, the lines before it kept. The list keeps growing with further calls; the
// request closes it.
bool HttpRequestSetHeaders(uint32_t request, uint32_t headers);

}  // namespace tavo::online::collections
