// The client proxies of the six small protocols.
#include "online/client_proxies/small_protocols/service_proxies.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxy_methods.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Slot 21 the class's clone, slot 22 its reply reader (small_protocol_methods.h).
constexpr auto ProxySlots(uint32_t clone, uint32_t reply_reader) {
  // The base call fills the whole table, so the two assignments below must follow it: they replace
  // its clone and reply-reader entries with the class's own.
  auto slots = EndpointBaseSlots(kDeleteServiceProtocolClientEntry.kAddress);
  slots[kEndpointCloneSlot] = clone;
  slots[kEndpointDispatchSlot] = reply_reader;
  return slots;
}
constexpr auto kFlagSlots = ProxySlots(kCloneFlagServiceProxyEntry.kAddress,
                                       kDispatchFlagServiceReplyEntry.kAddress);
constexpr auto kNameListSlots = ProxySlots(kCloneNameListServiceProxyEntry.kAddress,
                                           kDispatchNameListServiceReplyEntry.kAddress);
// The record-post and text-post classes share one reply reader, so their tables differ from each
// other only in the clone slot.
constexpr auto kRecordPostSlots = ProxySlots(kCloneRecordPostServiceProxyEntry.kAddress,
                                             kCheckEmptyReplyEntry.kAddress);
constexpr auto kTextPostSlots = ProxySlots(kCloneTextPostServiceProxyEntry.kAddress,
                                           kCheckEmptyReplyEntry.kAddress);
constexpr auto kNamedBufferSlots = ProxySlots(kCloneNamedBufferServiceProxyEntry.kAddress,
                                              kDispatchNamedBufferReplyEntry.kAddress);
constexpr auto kAddressExchangeSlots = ProxySlots(kCloneAddressExchangeServiceProxyEntry.kAddress,
                                                  kDispatchAddressExchangeReplyEntry.kAddress);
// With constinit the build fails if one of these class objects would need run-time initialization,
// so code running during static initialization can already use them.
constinit const foundation::FrameworkClass kFlagClass{"FlagServiceProxy", kFlagSlots};
constinit const foundation::FrameworkClass kNameListClass{"NameListServiceProxy", kNameListSlots};
constinit const foundation::FrameworkClass kRecordPostClass{"RecordPostServiceProxy",
                                                            kRecordPostSlots};
constinit const foundation::FrameworkClass kTextPostClass{"TextPostServiceProxy", kTextPostSlots};
constinit const foundation::FrameworkClass kNamedBufferClass{"NamedBufferServiceProxy",
                                                             kNamedBufferSlots};
constinit const foundation::FrameworkClass kAddressExchangeClass{"AddressExchangeServiceProxy",
                                                                 kAddressExchangeSlots};
// Indexed by the numeric value of ServiceProxyClass, so the order must follow the enumerators:
// kNamedBufferService is 4 and finds &kNamedBufferClass. A new class needs its enumerator, a
// higher kServiceProxyClassCount and an entry at the same position; a raised count without an
// entry leaves a null pointer at the end.
constexpr std::array<const foundation::FrameworkClass*, kServiceProxyClassCount> kClasses{
    &kFlagClass,       &kNameListClass,    &kRecordPostClass,
    &kTextPostClass,   &kNamedBufferClass, &kAddressExchangeClass};

// A new proxy of the class constructed with id 0, or 0.
uint32_t NewServiceProxy(ServiceProxyClass kind) {
  const uint32_t proxy = core_runtime::FrameworkNew(sizeof(ServiceProtocolClientRecord),
                                                    core_runtime::kNoSourceFile, 0);
  // Id 0 makes ConstructServiceProxy return before it registers anything. With a real id, each
  // second instance would make a further one, without end.
  return proxy != 0 ? ConstructServiceProxy(proxy, 0, kind) : 0u;
}

}  // namespace

uint32_t ServiceProxyTable(ServiceProxyClass kind) {
  // The value is used as an index without a range check, so `kind` must be one of the enumerators.
  return kClasses[static_cast<uint32_t>(kind)]->Table();
}

uint32_t ConstructServiceProxy(uint32_t proxy, uint32_t id, ServiceProxyClass kind) {
  vdk::guest::Enter<"ConstructServiceProxy">();
  ConstructServiceProtocolClient(proxy, kEndpointDefaultFlags);
  // Stored after the base constructor has run, so that the class's own clone and reply reader are
  // the ones in force on return.
  At<ServiceProtocolClientRecord>(proxy).base.base.table = ServiceProxyTable(kind);
  // Only the low 16 bits decide. An id of 0x10000 counts as 0 and leaves the proxy without an id,
  // while 0x10012 goes on and is registered as 0x12, protocol 18.
  if ((id & 0xFFFF) == 0) return proxy;
  SetProtocolId(proxy, id);
  // The registry is offered a separate object, never `proxy` itself, so the caller's proxy does
  // not become a registry entry. The instance is made through a callback so that nothing is
  // allocated when the registry cannot take it.
  RegisterSecondProxyInstance(id, [kind] { return NewServiceProxy(kind); });
  return proxy;
}

void RegisterSecondProxyInstance(uint32_t id, const std::function<uint32_t()>& make_second) {
  vdk::guest::Enter<"RegisterSecondProxyInstance">();
  const uint32_t registry = remote_calls::GetProtocolRegistry();
  // Without a registry or its protocol table the registration would neither take nor delete the
  // second instance: none is made.
  if (registry == 0 || At<remote_calls::ProtocolRegistryRecord>(registry).protocol_table == 0)
    return;
  // A failed allocation ends here silently and the first proxy stays usable. Once passed on,
  // `second` is the registry's to keep or delete, so it must not be touched after the call.
  if (const uint32_t second = make_second(); second != 0)
    remote_calls::SetProtocolIdAndRegister(registry, id & 0xFFFF, second);
}

// This constructor and the five after it differ only in the class they name; the handling of the
// id, including 0 for an unregistered proxy, is ConstructServiceProxy's.
uint32_t ConstructFlagServiceProxy(uint32_t proxy, uint32_t id) {
  return ConstructServiceProxy(proxy, id, ServiceProxyClass::kFlagService);
}
uint32_t ConstructNameListServiceProxy(uint32_t proxy, uint32_t id) {
  return ConstructServiceProxy(proxy, id, ServiceProxyClass::kNameListService);
}
uint32_t ConstructRecordPostServiceProxy(uint32_t proxy, uint32_t id) {
  return ConstructServiceProxy(proxy, id, ServiceProxyClass::kRecordPostService);
}
uint32_t ConstructTextPostServiceProxy(uint32_t proxy, uint32_t id) {
  return ConstructServiceProxy(proxy, id, ServiceProxyClass::kTextPostService);
}
uint32_t ConstructNamedBufferServiceProxy(uint32_t proxy, uint32_t id) {
  return ConstructServiceProxy(proxy, id, ServiceProxyClass::kNamedBufferService);
}
uint32_t ConstructAddressExchangeServiceProxy(uint32_t proxy, uint32_t id) {
  return ConstructServiceProxy(proxy, id, ServiceProxyClass::kAddressExchangeService);
}

// The source proxy's parameter has no name because nothing is copied from it: cloning a proxy set
// to protocol 18 gives one on which SetProtocolId has not been called.
uint32_t CloneServiceProxy(uint32_t /*proxy*/, ServiceProxyClass kind) {
  vdk::guest::Enter<"CloneServiceProxy">();
  return NewServiceProxy(kind);
}

// A table slot passes only the proxy, so each class needs a function of its own that fixes the
// kind. The entry's name is pasted from the function's: CloneFlagServiceProxy uses
// kCloneFlagServiceProxyEntry, whose address kFlagSlots holds. The semicolon comes from the place
// of use.
#define TAVO_SERVICE_PROXY_CLONE(Name, Kind)                          \
  uint32_t Name(uint32_t proxy) {                                     \
    vdk::guest::Enter(k##Name##Entry);                                \
    return CloneServiceProxy(proxy, ServiceProxyClass::Kind);         \
  }                                                                   \
  VDK_GUEST_FUNCTION(k##Name##Entry, Name)

// Each kind must match the class whose table holds the entry. The compiler would accept a wrong
// pairing, and the clone would then carry another class's table and reply reader.
TAVO_SERVICE_PROXY_CLONE(CloneFlagServiceProxy, kFlagService);
TAVO_SERVICE_PROXY_CLONE(CloneNameListServiceProxy, kNameListService);
TAVO_SERVICE_PROXY_CLONE(CloneRecordPostServiceProxy, kRecordPostService);
TAVO_SERVICE_PROXY_CLONE(CloneTextPostServiceProxy, kTextPostService);
TAVO_SERVICE_PROXY_CLONE(CloneNamedBufferServiceProxy, kNamedBufferService);
TAVO_SERVICE_PROXY_CLONE(CloneAddressExchangeServiceProxy, kAddressExchangeService);

#undef TAVO_SERVICE_PROXY_CLONE

}  // namespace tavo::online::client_proxies
