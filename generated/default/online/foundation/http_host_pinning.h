// Name lookups of the framework's HTTP transfers go through the network layer
// (vdkruntime/net/host_lookup.h: its resolver, its time-out, its reachability policy), never
// through libcurl's own resolver (the host's, which would reach the internet whatever the policy
// says). The server's and the proxy's names are looked up when the URL and the proxy are set, and
// their reachable addresses handed to libcurl as its answers for the host and port the transfer
// will use; libcurl's resolver is refused every lookup, so a name without an answer (unknown,
// timed out, or only unreachable addresses, or a redirect to another host) fails the transfer
// with CURLE_COULDNT_RESOLVE_HOST. A dotted IPv4 address is pinned as it is (its connection is
// checked against the policy when it is made). Setting the URL or proxy waits for the lookup (at
// most the lookup time-out).
#pragma once

#include <cstdint>
#include <string>

#include <curl/curl.h>

#include "online/core_runtime/curl_handles.h"

namespace tavo::online::foundation {

// Looks up the name in `text` (the URL, or the proxy text: "" for none) and pins the answer for
// the easy handle. A text libcurl's URL parser refuses pins nothing (libcurl fails it itself).
CURLcode PinHttpHost(uint32_t handle, core_runtime::CurlPinnedName which, const std::string& text);

// libcurl's resolver-start callback for the framework's transfers: refuses every lookup.
int RefuseLibraryLookup(void* resolver_state, void* reserved, void* user);

}  // namespace tavo::online::foundation
