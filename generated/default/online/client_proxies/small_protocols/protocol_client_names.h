// The names the service layer gives the small protocols' client classes and stubs, and the
// server protocol's factory.
//
//   protocol 18, 4 methods: Protocol18Client = FlagServiceProxy (flag_service.h)
//   protocol 19, 2 methods: Protocol19Client = NameListServiceProxy (name_list_service.h)
//   protocol 10, 6 methods: Protocol10Client = NamedBufferServiceProxy (named_buffer_service.h)
//   protocol 11, 4 methods: Protocol11Client = AddressExchangeServiceProxy
//                           (address_exchange_service.h)
//   1 method, id given:     OneMethodClientA = RecordPostServiceProxy,
//                           OneMethodClientB = TextPostServiceProxy (post_services.h)
//
// Their constructors (this, id) are service_proxies.h's ConstructServiceProxy of the class
// (ConstructProtocol11Client = ConstructAddressExchangeServiceProxy, ConstructOneMethodClientA =
// ConstructRecordPostServiceProxy). The protocol-19 reply reader ReadProtocol19Reply is
// DispatchNameListServiceReply (its string-list part ReadStringListReply: the list read into
// out-parameter 0, or into a temporary list given back at once when that is null); the handler
// of protocol 10 method 1 (HandleProtocol10Method1) is the named-buffer service's method-1
// handler, that of protocol 19 method 2 (HandleProtocol19Method2) HandleListNames. The stubs
// below are the small protocols' wrappers and builders under their service-layer names.
//
// Addresses are guest addresses; u32 inputs are passed by the address of their value.
#pragma once

#include <cstdint>

#include "online/client_proxies/small_protocols/address_exchange_service.h"
#include "online/client_proxies/small_protocols/flag_service.h"
#include "online/client_proxies/small_protocols/name_list_service.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/small_protocols/post_services.h"
#include "online/client_proxies/small_protocols/service_proxies.h"

namespace tavo::online::client_proxies {

inline uint32_t ConstructProtocol11Client(uint32_t client, uint32_t id) {
  return ConstructAddressExchangeServiceProxy(client, id);
}
inline uint32_t ConstructOneMethodClientA(uint32_t client, uint32_t id) {
  return ConstructRecordPostServiceProxy(client, id);
}

// Protocol 18 method 1 (builder), out0 the bool.
inline bool BuildProtocol18Method1(uint32_t call, uint32_t message, uint32_t out0) {
  return BuildFlagServiceMethod1(call, message, out0);
}
// Protocol 19: method 1 (wrapper), out0 the bool; method 2 (builder), out0 the string list.
inline bool CallProtocol19Method1(uint32_t proxy, uint32_t call, uint32_t out0) {
  return CallGetFlag(proxy, call, out0);
}
inline bool BuildProtocol19Method2(uint32_t call, uint32_t message, uint32_t out0) {
  return BuildListNames(call, message, out0);
}
// The one method of OneMethodClientB: the text.
inline bool CallOneMethodClientB(uint32_t proxy, uint32_t call, uint32_t text) {
  return CallPostText(proxy, call, text);
}
// Protocol 10 method 5: the u32 input, out0 the name.
inline bool BuildProtocol10Method5(uint32_t call, uint32_t message, uint32_t out0,
                                   uint32_t input) {
  return BuildGetNameForId(call, message, out0, input);
}
inline bool CallProtocol10Method5(uint32_t proxy, uint32_t call, uint32_t out0, uint32_t input) {
  return CallGetNameForId(proxy, call, out0, input);
}
// Protocol 11 method 3: inputs a and b, out0 the bool, out1 the address list.
inline bool BuildProtocol11Method3(uint32_t call, uint32_t message, uint32_t out0, uint32_t a,
                                   uint32_t b, uint32_t out1) {
  return BuildListAddresses(call, message, out0, a, b, out1);
}
// Protocol 11 method 4: the address list and the held object, out0 the result, out1 the value,
// out2 the address (registered in that order).
inline bool CallProtocol11Method4(uint32_t proxy, uint32_t call, uint32_t out0, uint32_t addresses,
                                  uint32_t out1, uint32_t out2, uint32_t holder) {
  return CallResolveAddressesWithHolder(proxy, call, out0, addresses, out1, out2, holder);
}

// A server protocol made with FrameworkNew and ConstructServerProtocol(owner)
// (server_protocol.h); 0 when no block can be had.
uint32_t CreateServerProtocol(uint32_t owner);

}  // namespace tavo::online::client_proxies
