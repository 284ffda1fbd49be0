// The service facade's announcements of where it can be reached: the local addresses the
// framework's platform hooks know (connection_manager/service_host/platform_hooks.h), each marked with the flag
// of the facade's configuration, sent to the peer service through one of the two address-list
// calls of the facade's first embedded client (ServiceFacadeRecord or DualServiceFacadeRecord:
// the client at +16). The list is an address list (connection_manager/address_lists/address_lists.h) made on the
// guest stack for each call and destroyed on every path. Addresses are guest addresses.
//
// The two calls are installed here (SetAddressListCalls); by default (and after every framework
// reset) they are the protocol-11 client's wrappers (client_proxies/small_protocols/address_exchange_service.h):
// send_a CallResolveAddresses (method 1: the list; out-places the result and the address), send_b
// CallResolveAddressesWithHolder (method 4: the list and the options' data object), the reply's
// value read and dropped. Without a call installed the announcement sends nothing and answers 0;
// without a flag source (the default: the configuration's entry is not read) every address is
// marked 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavo::online::remote_calls {

// The address parameter that carries the flag (a value parameter: 0 or 1).
inline constexpr std::string_view kLocalAddressFlagParameter = "localflag";

struct AddressListCalls {
  // (client, a, b, address list, record, c) -> the wrapper's result.
  uint32_t (*send_a)(uint32_t client, uint32_t a, uint32_t b, uint32_t list, uint32_t record,
                     uint32_t c) = nullptr;
  // (client, a, b, address list, record, c, options) -> the wrapper's result.
  uint32_t (*send_b)(uint32_t client, uint32_t a, uint32_t b, uint32_t list, uint32_t record,
                     uint32_t c, uint32_t options) = nullptr;
  // The flag the facade's configuration gives its local addresses (its named entry's byte).
  uint8_t (*local_address_flag)(uint32_t facade) = nullptr;
};
// Installs the calls (members left null fall back as above); a framework reset installs the
// defaults again.
void SetAddressListCalls(const AddressListCalls& calls);

// The platform hooks' local addresses appended to `list`, then every address of the list, in
// order, given the facade's flag under kLocalAddressFlagParameter. Also the facade's
// CollectLocalAddresses (not connection_manager::CollectLocalAddresses, its first step).
void CollectFacadeLocalAddresses(uint32_t facade, uint32_t list);
// An empty list, CollectFacadeLocalAddresses, then send_a(client, a, b, &list, the facade's held
// object, c); the list destroyed; the call's result. A facade of 0, a list without storage or no
// call installed: nothing sent, 0.
uint32_t AnnounceLocalAddresses(uint32_t facade, uint32_t a, uint32_t b, uint32_t c);
// As AnnounceLocalAddresses, with send_b(..., options) when the second u32 of the record
// `options` is not 0; with it 0 (or `options` 0) exactly AnnounceLocalAddresses's call.
uint32_t UpdateLocalAddresses(uint32_t facade, uint32_t a, uint32_t b, uint32_t c,
                              uint32_t options);

}  // namespace tavo::online::remote_calls
