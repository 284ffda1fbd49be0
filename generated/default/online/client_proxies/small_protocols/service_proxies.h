// The client proxies of the six small protocols: the shape of the service protocol client (the
// endpoint base and one counted target, client_proxies_endpoint_records.h), each class with a
// table of its own. A proxy constructed with a protocol id also enters a second instance of its
// class in the framework's protocol registry (remote_calls/protocol_registry.h) under that id, so
// the replies of the protocol find a reader whichever proxy sent the call.
//
// Each class's table: the endpoint base's slots (protocol_endpoints.h EndpointBaseSlots) with
// slot 0 the service client's deleting destructor (endpoint_object_methods.h: the target released,
// the service client's and the endpoint base's classes back, the named object destroyed) and
// slot 21 the class's clone and slot 22 its reply reader (flag_service.h, name_list_service.h,
// post_services.h, named_buffer_service.h, address_exchange_service.h). Addresses are guest
// addresses.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo::online::client_proxies {

enum class ServiceProxyClass : uint32_t {
  kFlagService = 0,
  kNameListService,
  kRecordPostService,
  kTextPostService,
  kNamedBufferService,
  kAddressExchangeService,
};
inline constexpr uint32_t kServiceProxyClassCount = 6;

// The protocol ids the service set-up gives the proxies; the record-post and text-post proxies
// take theirs from whoever attaches them.
inline constexpr uint16_t kFlagServiceProtocolId = 18;
inline constexpr uint16_t kNameListServiceProtocolId = 19;
inline constexpr uint16_t kNamedBufferServiceProtocolId = 10;
inline constexpr uint16_t kAddressExchangeServiceProtocolId = 11;

uint32_t ServiceProxyTable(ServiceProxyClass kind);

// The constructor of a proxy of class `kind`: the service protocol client (flags 1, target 0),
// the class's table; then, for an id other than 0, protocol id = `id` and, when the framework has
// a protocol registry (GetProtocolRegistry), a second instance (FrameworkNew, constructed with id
// 0) given the id and registered (SetProtocolIdAndRegister: a registered id keeps its entry and
// the newcomer is deleted). Without a registry, its protocol table or a block for the second
// instance nothing is registered. Returns the proxy.
uint32_t ConstructServiceProxy(uint32_t proxy, uint32_t id, ServiceProxyClass kind);
uint32_t ConstructFlagServiceProxy(uint32_t proxy, uint32_t id);
uint32_t ConstructNameListServiceProxy(uint32_t proxy, uint32_t id);
uint32_t ConstructRecordPostServiceProxy(uint32_t proxy, uint32_t id);
uint32_t ConstructTextPostServiceProxy(uint32_t proxy, uint32_t id);
uint32_t ConstructNamedBufferServiceProxy(uint32_t proxy, uint32_t id);
uint32_t ConstructAddressExchangeServiceProxy(uint32_t proxy, uint32_t id);

// The self-registration every proxy class constructed with an id does: when the framework has a
// protocol registry with its protocol table, `make_second()` (a new instance of the class
// constructed with id 0, or 0) is given `id` and registered (SetProtocolIdAndRegister: a
// registered id keeps its entry and the newcomer is deleted). Without a registry or its table
// nothing is made.
void RegisterSecondProxyInstance(uint32_t id, const std::function<uint32_t()>& make_second);

// Slot 21: a new instance of the proxy's class (FrameworkNew) constructed with id 0 (not
// registered, count 1, target 0), or 0 when no block can be had.
uint32_t CloneServiceProxy(uint32_t proxy, ServiceProxyClass kind);

}  // namespace tavo::online::client_proxies
