// The serving peer endpoint, the service protocol client's destruction and the serving protocol
// object's member notification.
#include "online/client_proxies/endpoints/endpoint_object_methods.h"

#include <cstddef>
#include <vector>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/word_key_trees.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

constexpr auto kServingPeerSlots = EndpointBaseSlots(kDeleteServingPeerEndpointEntry.kAddress);
constinit const foundation::FrameworkClass kServingPeerClass{"ServingPeerEndpoint",
                                                             kServingPeerSlots};

uint32_t FreeOnFlag(uint32_t object, uint32_t flags) {
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(object);
  return object;
}

}  // namespace

// --- The serving peer endpoint --------------------------------------------------------------

uint32_t ServingPeerEndpointTable() {
  return kServingPeerClass.Table();
}

uint32_t ConstructServingPeerEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructServingPeerEndpoint">();
  ConstructPeerProtocolClient(endpoint, kEndpointDefaultFlags);
  At<PeerProtocolClientRecord>(endpoint).base.base.table = ServingPeerEndpointTable();
  return endpoint;
}

void DestroyServingPeerEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyServingPeerEndpoint">();
  DestroyPeerProtocolClient(endpoint);
}

uint32_t DeleteServingPeerEndpoint(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter(kDeleteServingPeerEndpointEntry);
  DestroyServingPeerEndpoint(endpoint);
  return FreeOnFlag(endpoint, flags);
}
VDK_GUEST_FUNCTION(kDeleteServingPeerEndpointEntry, DeleteServingPeerEndpoint);

// --- The service protocol client ------------------------------------------------------------

void DestroyServiceProtocolClient(uint32_t client) {
  vdk::guest::Enter<"DestroyServiceProtocolClient">();
  ServiceProtocolClientRecord& record = At<ServiceProtocolClientRecord>(client);
  record.base.base.table = ServiceProtocolClientTable();
  const uint32_t target = record.target;
  if (target != 0) {
    record.target = 0;
    foundation::RefCountedReleaseCall(target);
  }
  DestroyProtocolClient(client);
}

uint32_t DeleteServiceProtocolClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceProtocolClientEntry);
  DestroyServiceProtocolClient(client);
  return FreeOnFlag(client, flags);
}
VDK_GUEST_FUNCTION(kDeleteServiceProtocolClientEntry, DeleteServiceProtocolClient);

// --- The serving protocol object ------------------------------------------------------------

void NotifyServerProtocolMembers(uint32_t protocol, uint32_t first, uint32_t second,
                                 uint32_t argument) {
  vdk::guest::Enter<"NotifyServerProtocolMembers">();
  const ServerProtocolRecord& record = At<ServerProtocolRecord>(protocol);
  if (record.first_key != first || record.second_key != second) return;
  // The members are taken first (a notice may change the set, so the walk never stands on a
  // freed node); a member that an earlier notice took out of the set (the set does not own it: it
  // may be gone) is not told.
  const uint32_t set = protocol + static_cast<uint32_t>(offsetof(ServerProtocolRecord, members));
  std::vector<uint32_t> members;
  strings::ForEachInTree(set, [&members](uint32_t node) {
    members.push_back(At<vdk::be_u32>(node + strings::kTreeElement));
  });
  for (uint32_t member : members) {
    if (!serialisation::WordTreeHas(set, member)) continue;
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kServerProtocolMemberNoticeSlot, member,
                                                     argument);
  }
}

}  // namespace tavo::online::client_proxies
