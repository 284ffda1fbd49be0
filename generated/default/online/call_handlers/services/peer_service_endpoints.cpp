// The peer service endpoint classes.
#include "online/call_handlers/services/peer_service_endpoints.h"

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/call_handlers/services/call_handlers_facade_records.h"
#include "online/call_handlers/call_handlers_methods.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

constexpr auto PeerServiceSlots() {
  auto slots = client_proxies::EndpointBaseSlots(kDeletePeerServiceEndpointEntry.kAddress);
  slots[client_proxies::kEndpointGetClassTypeSlot] = kPeerServiceGetClassTypeEntry.kAddress;
  slots[client_proxies::kEndpointIsKindOfSlot] = kPeerServiceIsKindOfEntry.kAddress;
  return slots;
}
constexpr auto kPeerServiceSlots = PeerServiceSlots();
constexpr auto kPeerServiceBSlots =
    client_proxies::EndpointBaseSlots(kDeletePeerServiceEndpointBEntry.kAddress);
constinit const foundation::FrameworkClass kPeerServiceClass{"PeerServiceEndpoint",
                                                             kPeerServiceSlots};
constinit const foundation::FrameworkClass kPeerServiceBClass{"PeerServiceEndpointB",
                                                              kPeerServiceBSlots};

uint32_t FreeOnFlag(uint32_t object, uint32_t flags) {
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(object);
  return object;
}

void SetTable(uint32_t endpoint, uint32_t table) {
  At<client_proxies::PeerProtocolClientRecord>(endpoint).base.base.table = table;
}

}  // namespace

uint32_t PeerServiceEndpointTable() {
  return kPeerServiceClass.Table();
}

uint32_t ConstructPeerServiceEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructPeerServiceEndpoint">();
  client_proxies::ConstructPeerProtocolClient(endpoint, client_proxies::kEndpointDefaultFlags);
  SetTable(endpoint, PeerServiceEndpointTable());
  return endpoint;
}

void DestroyPeerServiceEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyPeerServiceEndpoint">();
  client_proxies::DestroyPeerProtocolClient(endpoint);
}

uint32_t DeletePeerServiceEndpoint(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter(kDeletePeerServiceEndpointEntry);
  DestroyPeerServiceEndpoint(endpoint);
  return FreeOnFlag(endpoint, flags);
}
VDK_GUEST_FUNCTION(kDeletePeerServiceEndpointEntry, DeletePeerServiceEndpoint);

uint32_t PeerServiceEndpointBTable() {
  return kPeerServiceBClass.Table();
}

uint32_t ConstructPeerServiceEndpointB(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructPeerServiceEndpointB">();
  client_proxies::ConstructPeerProtocolClient(endpoint, client_proxies::kEndpointDefaultFlags);
  At<PeerServiceEndpointBRecord>(endpoint).word = 0;
  SetTable(endpoint, PeerServiceEndpointBTable());
  client_proxies::SetProtocolId(endpoint, kPeerServiceEndpointBProtocolId);
  return endpoint;
}

void DestroyPeerServiceEndpointB(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyPeerServiceEndpointB">();
  SetTable(endpoint, PeerServiceEndpointBTable());
  client_proxies::DestroyPeerProtocolClient(endpoint);
}

uint32_t DeletePeerServiceEndpointB(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter(kDeletePeerServiceEndpointBEntry);
  DestroyPeerServiceEndpointB(endpoint);
  return FreeOnFlag(endpoint, flags);
}
VDK_GUEST_FUNCTION(kDeletePeerServiceEndpointBEntry, DeletePeerServiceEndpointB);

}  // namespace tavo::online::call_handlers
