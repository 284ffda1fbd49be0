// The protocol-10 proxy of the cached object fetch.
#include "online/remote_calls/request_tasks/cached_object_proxy.h"

#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Builds the slot table of a service protocol client that answers clone and dispatch in its own
// way, and makes instances that carry it. Construction runs the service client's constructor,
// swaps in this table, and for a usable id goes on to registration. The clone slot and the
// registry's maker both come back through NewCachedObjectProxy with id 0, which stops short of
// registration.
constexpr auto CachedProxySlots() {
  auto slots =
      client_proxies::EndpointBaseSlots(client_proxies::kDeleteServiceProtocolClientEntry.kAddress);
  slots[client_proxies::kEndpointCloneSlot] = kCloneCachedObjectProxyEntry.kAddress;
  slots[client_proxies::kEndpointDispatchSlot] = kCachedObjectReplyReaderEntry.kAddress;
  return slots;
}
constexpr auto kCachedProxySlots = CachedProxySlots();
constinit const foundation::FrameworkClass kCachedProxyClass{"CachedObjectProxy",
                                                             kCachedProxySlots};

uint32_t CloneCachedObjectProxy(uint32_t /*proxy*/) {
  vdk::guest::Enter(kCloneCachedObjectProxyEntry);
  return NewCachedObjectProxy(0);
}

}  // namespace
VDK_GUEST_FUNCTION(kCloneCachedObjectProxyEntry, CloneCachedObjectProxy);

uint32_t CachedObjectProxyTable() {
  return kCachedProxyClass.Table();
}

uint32_t ConstructCachedObjectProxy(uint32_t proxy, uint32_t id) {
  vdk::guest::Enter<"ConstructCachedObjectProxy">();
  client_proxies::ConstructServiceProtocolClient(proxy, client_proxies::kEndpointDefaultFlags);
  // Written after the base constructor has run, so that this class's table is the one left
  // standing.
  At<client_proxies::ServiceProtocolClientRecord>(proxy).base.base.table = CachedObjectProxyTable();
  // Only the low 16 bits decide: 10 goes on to registration, while 0 and 0x10000 both return here.
  if ((id & 0xFFFF) == 0) return proxy;
  client_proxies::SetProtocolId(proxy, id);
  // The maker passes 0, not `id`: an instance made with `id` would reach this line again and
  // register another in turn.
  client_proxies::RegisterSecondProxyInstance(id, [] { return NewCachedObjectProxy(0); });
  return proxy;
}

uint32_t NewCachedObjectProxy(uint32_t id) {
  const uint32_t proxy = core_runtime::FrameworkNew(
      sizeof(client_proxies::ServiceProtocolClientRecord), core_runtime::kNoSourceFile, 0);
  return proxy != 0 ? ConstructCachedObjectProxy(proxy, id) : 0u;
}

}  // namespace tavo::online::remote_calls
