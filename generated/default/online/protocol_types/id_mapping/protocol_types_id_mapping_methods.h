// The method entries of the id-mapping service (protocol 81): the run of subsystem 51 that the
// transport group takes (online_methods.h), numbered here once. Entries 48 to 63 are left to test
// doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/endpoint_methods.h"
#include "online/online_methods.h"

namespace tavo::online::protocol_types {

inline constexpr vdk::own::Block kIdMappingMethods = MethodRun(51, MethodGroup::kTransport);
inline constexpr uint32_t kFirstIdMappingTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using IdMappingEntry = vdk::guest::Entry<kIdMappingMethods.Address(kIndex), Signature>;

// The proxy's class (IdMappingProxy): slot 22 the reply dispatcher, slot 21 the clone.
inline constexpr IdMappingEntry<0, client_proxies::ProxyReplyReaderSignature>
    kDispatchIdMappingReplyEntry;
inline constexpr IdMappingEntry<1, client_proxies::EndpointQuerySignature>
    kCreateIdMappingProxyEntry;

// The serving endpoint's class: slot 22 the incoming-call dispatcher, slots 23 to 26 the service
// operations of methods 1 to 4 (service, parameter container, result map), which leave the map
// empty unless a service of its own is installed.
inline constexpr IdMappingEntry<2, client_proxies::EndpointDispatchSignature>
    kDispatchIdMappingCallEntry;
using IdMappingOperationSignature = void(uint32_t service, uint32_t parameter, uint32_t result);
inline constexpr IdMappingEntry<3, IdMappingOperationSignature> kIdMappingNoOperationEntry;
inline constexpr IdMappingEntry<4, client_proxies::EndpointQuerySignature>
    kCreateIdMappingServiceEntry;

}  // namespace tavo::online::protocol_types
