// Two accessors of the framework's protocol host (FrameworkProtocolHostRecord,
// client_proxies_endpoint_records.h). Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The address of the endpoint map for `kind`: kind_one_endpoints for kind 1
// (kKindOneEndpoint), other_endpoints for every other kind.
uint32_t EndpointMapForKind(uint32_t host, uint32_t kind);
// True when the host has no reply delegate.
bool HasNoReplyDelegate(uint32_t host);

}  // namespace tavo::online::client_proxies
