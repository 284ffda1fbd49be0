// The address-exchange service: four methods whose parameters and results are endpoint
// addresses. Its proxy is service_proxies.h's AddressExchangeServiceProxy (protocol id 11). The
// service's operations, method n in slot 22 + n (`result` is the place of a FrameworkResult
// returned by value, before the service):
//
//   1 ResolveAddresses           (result, service, addresses, value u32*, address)
//   2 ListAddressValues          (service, first u32, second u32, entries) -> bool
//   3 ListAddresses              (service, first u32, second u32, addresses) -> bool
//   4 ResolveAddressesWithHolder (result, service, addresses, value u32*, address, holder)
//
// addresses is an address list (connection_manager/address_lists/address_lists.h), address an endpoint address,
// entries an address-value list (record_lists.h), holder an owning pointer of the request's data
// object.
//
// Wire (after the method number; integers u32 little-endian; lists and addresses in
// record_lists.h's forms; bool one byte; data object its tagged form):
//
//   method  request                   reply body
//   1       address list              0x8001, result code, value, address
//   2       first, second             0x8002, bool, address-value list
//   3       first, second             0x8003, bool, address list
//   4       address list, data object 0x8004, result code, value, address
//
// The value starts at 0; every reply carries all its values whatever the code or bool says.
// Addresses are guest addresses; messages are message streams.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// --- Serving side ---------------------------------------------------------------------------

// The serving endpoint's dispatcher (endpoint slot 22): methods 1 to 4 run their handler and set
// the reply flag; any other number records 0x80010002 (small_protocol_dispatch.h).
void DispatchAddressExchangeCall(uint32_t service, uint32_t request, uint32_t reply,
                                 uint32_t reply_flag, uint32_t connection);

// --- Client side ----------------------------------------------------------------------------

// The proxy's reply reader (slot 22): the reply number's reader below, else reported with nothing
// read.
void DispatchAddressExchangeReply(uint32_t proxy, uint32_t reply, uint32_t call);
// Result, value, address (methods 1 and 4; ReadResolveAddressesReply is also
// ReadResolveAddressesWithHolderReply).
void ReadResolveAddressesReply(uint32_t reply, uint32_t call);
inline void ReadResolveAddressesWithHolderReply(uint32_t reply, uint32_t call) {
  ReadResolveAddressesReply(reply, call);
}
// Bool, address-value list.
void ReadListAddressValuesReply(uint32_t reply, uint32_t call);
// Bool, address list.
void ReadListAddressesReply(uint32_t reply, uint32_t call);

// The call wrappers and request builders (as named_buffer_service.h's). Methods 2 and 3's
// wrappers are also CallTwoOutputMethod2 and CallTwoOutputMethod3.
bool CallResolveAddresses(uint32_t proxy, uint32_t call, uint32_t result, uint32_t addresses,
                          uint32_t value, uint32_t address);
bool BuildResolveAddresses(uint32_t call, uint32_t message, uint32_t result, uint32_t addresses,
                           uint32_t value, uint32_t address);
bool CallListAddressValues(uint32_t proxy, uint32_t call, uint32_t ok, uint32_t first,
                           uint32_t second, uint32_t entries);
bool BuildListAddressValues(uint32_t call, uint32_t message, uint32_t ok, uint32_t first,
                            uint32_t second, uint32_t entries);
bool CallListAddresses(uint32_t proxy, uint32_t call, uint32_t ok, uint32_t first,
                       uint32_t second, uint32_t addresses);
bool BuildListAddresses(uint32_t call, uint32_t message, uint32_t ok, uint32_t first,
                        uint32_t second, uint32_t addresses);
bool CallResolveAddressesWithHolder(uint32_t proxy, uint32_t call, uint32_t result,
                                    uint32_t addresses, uint32_t value, uint32_t address,
                                    uint32_t holder);
bool BuildResolveAddressesWithHolder(uint32_t call, uint32_t message, uint32_t result,
                                     uint32_t addresses, uint32_t value, uint32_t address,
                                     uint32_t holder);
inline bool CallTwoOutputMethod2(uint32_t proxy, uint32_t call, uint32_t ok, uint32_t first,
                                 uint32_t second, uint32_t entries) {
  return CallListAddressValues(proxy, call, ok, first, second, entries);
}
inline bool CallTwoOutputMethod3(uint32_t proxy, uint32_t call, uint32_t ok, uint32_t first,
                                 uint32_t second, uint32_t addresses) {
  return CallListAddresses(proxy, call, ok, first, second, addresses);
}

}  // namespace tavo::online::client_proxies
