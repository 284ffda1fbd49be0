// The method entries of the six small protocols' serving dispatchers and their proxies' reply
// readers (the run of subsystem 52 that the text group takes, online_methods.h), numbered here
// once. A serving endpoint of one of the protocols has its dispatcher in endpoint slot 22 and the
// service's method n in slot 22 + n (the object that implements the service fills those); a proxy
// class has its reply reader in slot 22 (service_proxies.h). Entries 48 to 63 are left to test
// doubles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kSmallProtocolMethods = MethodRun(52, MethodGroup::kText);
inline constexpr uint32_t kFirstSmallProtocolTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using SmallProtocolEntry = vdk::guest::Entry<kSmallProtocolMethods.Address(kIndex), Signature>;

// --- Serving dispatchers (endpoint slot 22 of a serving endpoint) ------------------------------

inline constexpr SmallProtocolEntry<0, EndpointDispatchSignature> kDispatchFlagServiceCallEntry;
inline constexpr SmallProtocolEntry<1, EndpointDispatchSignature> kDispatchNameListCallEntry;
inline constexpr SmallProtocolEntry<2, EndpointDispatchSignature> kDispatchRecordPostCallEntry;
inline constexpr SmallProtocolEntry<3, EndpointDispatchSignature> kDispatchTextPostCallEntry;
inline constexpr SmallProtocolEntry<4, EndpointDispatchSignature> kDispatchNamedBufferCallEntry;
inline constexpr SmallProtocolEntry<5, EndpointDispatchSignature>
    kDispatchAddressExchangeCallEntry;

// --- Reply readers (slot 22 of the proxy classes) ----------------------------------------------

inline constexpr SmallProtocolEntry<6, ProxyReplyReaderSignature> kDispatchFlagServiceReplyEntry;
inline constexpr SmallProtocolEntry<7, ProxyReplyReaderSignature>
    kDispatchNameListServiceReplyEntry;
// The text-post and record-post proxies' one reader.
inline constexpr SmallProtocolEntry<8, ProxyReplyReaderSignature> kCheckEmptyReplyEntry;
inline constexpr SmallProtocolEntry<9, ProxyReplyReaderSignature> kDispatchNamedBufferReplyEntry;
inline constexpr SmallProtocolEntry<10, ProxyReplyReaderSignature>
    kDispatchAddressExchangeReplyEntry;

// The class of a serving endpoint of one of the protocols: the endpoint base's slots with
// `delete_entry` in slot 0, the protocol's dispatcher in slot 22 and the service's operations
// (method 1 first) after it.
template <size_t kCount>
constexpr auto ServingEndpointSlots(uint32_t delete_entry, uint32_t dispatcher,
                                    const std::array<uint32_t, kCount>& operations) {
  std::array<uint32_t, kEndpointDispatchSlot + 1 + kCount> slots{};
  const auto base = EndpointBaseSlots(delete_entry);
  for (size_t i = 0; i < base.size(); ++i) slots[i] = base[i];
  slots[kEndpointDispatchSlot] = dispatcher;
  for (size_t i = 0; i < kCount; ++i) slots[kEndpointFirstMethodSlot + i] = operations[i];
  return slots;
}

}  // namespace tavo::online::client_proxies
