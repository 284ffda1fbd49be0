// Name lookups of the framework's HTTP transfers go through the network layer
// (vdkruntime/net/host_lookup.h: its resolver, its time-out, its reachability policy), never
// through libcurl's own resolver (the host's, which would reach the internet whatever the policy
// says). The server's and the proxy's names are looked up when the URL and the proxy are set, and
// their reachable addresses handed to libcurl as its answers for the host and port the transfer
// will use; libcurl's resolver is refused every lookup, so a name without an answer (unknown,
// timed out, or only unreachable addresses, or a redirect to another host) fails the transfer
// with CURLE_COULDNT_RESOLVE_HOST. A dotted IPv4 address is pinned as it is (its connection is
// checked against the policy when it is made). Setting the URL or proxy waits for the lookup (at
// most the lookup time-out). The server's answer is kept with the easy handle: with a proxy,
// libcurl never looks the server's name up, and the transfer goes ahead only when the server
// passes the policy as it would without the proxy (MayUseUrl).
#pragma once

#include <cstdint>
#include <string>

#include <curl/curl.h>

#include "online/core_runtime/http/curl_handles.h"

namespace tavo::online::foundation {

// Looks up the name in `text` (the URL, or the proxy text: "" for none) and pins the answer for
// the easy handle. A text libcurl's URL parser refuses pins nothing (libcurl fails it itself).
CURLcode PinHttpHost(uint32_t handle, core_runtime::CurlPinnedName which, const std::string& text);

// Whether a request or connection of the handle's transfer for `url` (libcurl's effective URL) may
// go ahead: the URL names the host and port whose name was pinned for the server, and one of its
// answers is reachable under the policy in force. Checked at every connection and request, so a
// proxy (which looks the server's name up itself, and is told any host a redirect names) carries
// a transfer only where one without a proxy could go.
bool MayUseUrl(uint32_t handle, const char* url);

// libcurl's resolver-start callback for the framework's transfers: refuses every lookup.
int RefuseLibraryLookup(void* resolver_state, void* reserved, void* user);

}  // namespace tavo::online::foundation
