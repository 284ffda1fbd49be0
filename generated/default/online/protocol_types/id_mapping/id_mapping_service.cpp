// The serving side of the id-mapping service: the serving endpoint's class, the dispatcher and
// the four handlers.
#include "online/protocol_types/id_mapping/id_mapping_service.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::protocol_types {
namespace {

using client_proxies::EndpointMethodSlot;

// Serves incoming id-mapping calls by turning each request into one virtual call on the service
// object and writing the resulting map as the reply. The slot table routes a call to the
// dispatcher, which checks the method number and hands over to one shared handler. That handler
// picks the container kinds by method number, so the four methods differ only in that number. The
// operations in this class's own table leave the result map as they got it, and a reply is written
// all the same.
constexpr auto ServiceSlots() {
  const auto base = client_proxies::EndpointBaseSlots(
      client_proxies::kDeleteServingPeerEndpointEntry.kAddress);
  // The 27 slots are the endpoint base's, copied first, and one for each of the four methods. The
  // clone, dispatch and method entries are written after the copy, because the copy would
  // overwrite any that lie in the base's range.
  std::array<uint32_t, kIdMappingServiceSlotCount> slots{};
  for (uint32_t slot = 0; slot < base.size(); ++slot) slots[slot] = base[slot];
  slots[client_proxies::kEndpointCloneSlot] = kCreateIdMappingServiceEntry.kAddress;
  slots[client_proxies::kEndpointDispatchSlot] = kDispatchIdMappingCallEntry.kAddress;
  // Method n takes slot 22 + n, so method 1 fills slot 23 and method 4 fills slot 26, the last one
  // in the table. A fifth method would need a larger slot count.
  for (uint32_t method = kMapLongIdsToShortIdsMethod; method <= kQueryIdFlagBMethod; ++method)
    slots[EndpointMethodSlot(method)] = kIdMappingNoOperationEntry.kAddress;
  return slots;
}
constexpr auto kServiceSlots = ServiceSlots();
constinit const foundation::FrameworkClass kServiceClass{"IdMappingService", kServiceSlots};

// The method number must be 1 to 4, because it selects both container kinds and the slot. For
// method 3 the ids are read into a list, slot 25 of the service's table fills the map, and the
// reply starts with 0x8003.
void Handle(uint32_t method, uint32_t request, uint32_t reply, uint32_t service) {
  const IdMappingContainerKind& parameter_kind = IdMappingParameterKind(method);
  const IdMappingContainerKind& result_kind = IdMappingResultKind(method);
  vdk::guest::StackLocal<strings::LinkedList> parameter;
  vdk::guest::StackLocal<strings::OrderedTree> result;
  parameter_kind.construct(parameter.address());
  parameter_kind.read(request, parameter.address());
  // The result map must be constructed before the call, since the operation gets it as an empty
  // container to fill, and it is written and destroyed even when nothing was added.
  result_kind.construct(result.address());
  vdk::guest::CallMethod<IdMappingOperationSignature>(EndpointMethodSlot(method), service,
                                                      parameter.address(), result.address());
  // The reply is begun only after the operation has returned, so the operation runs before
  // anything is put into the reply here.
  client_proxies::BeginMessage(reply, client_proxies::ReplyNumber(method));
  result_kind.write(reply, result.address());
  result_kind.destroy(result.address());
  parameter_kind.destroy(parameter.address());
}

// The class's own service operations: the map stays empty.
void IdMappingNoOperation(uint32_t /*service*/, uint32_t /*parameter*/, uint32_t /*result*/) {
  vdk::guest::Enter(kIdMappingNoOperationEntry);
}
VDK_GUEST_FUNCTION(kIdMappingNoOperationEntry, IdMappingNoOperation);

}  // namespace

uint32_t IdMappingServiceTable() {
  return kServiceClass.Table();
}

uint32_t ConstructIdMappingService(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructIdMappingService">();
  client_proxies::ConstructServingPeerEndpoint(endpoint);
  // Written after the serving peer's constructor, so that this class's table is the one that
  // remains and incoming calls reach this dispatcher.
  vdk::guest::At<client_proxies::PeerProtocolClientRecord>(endpoint).base.base.table =
      IdMappingServiceTable();
  client_proxies::SetProtocolId(endpoint, kIdMappingProtocolId);
  return endpoint;
}

uint32_t CreateIdMappingService(uint32_t /*endpoint*/) {
  vdk::guest::Enter(kCreateIdMappingServiceEntry);
  const uint32_t endpoint = core_runtime::FrameworkNew(
      sizeof(client_proxies::PeerProtocolClientRecord), core_runtime::kNoSourceFile, 0);
  return endpoint != 0 ? ConstructIdMappingService(endpoint) : 0u;
}
VDK_GUEST_FUNCTION(kCreateIdMappingServiceEntry, CreateIdMappingService);

void DispatchIdMappingCall(uint32_t service, uint32_t request, uint32_t reply,
                           uint32_t reply_flag, uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchIdMappingCallEntry);
  // The upper half of the number is dropped before the range check: 0x00010003 is handled as
  // method 3, while 0x00010005 becomes 5 and is refused.
  const uint32_t method = client_proxies::ReadMethodId(request) & 0xFFFF;
  if (method < kMapLongIdsToShortIdsMethod || method > kQueryIdFlagBMethod) {
    vdk::guest::StackLocal<foundation::FrameworkResult> result;
    foundation::ResultStubUnknownMethod(result.address());
    client_proxies::RecordDispatchError(service, result.address());
    return;
  }
  Handle(method, request, reply, service);
  // Set only once the handler has written the reply. The unknown-method path returns earlier and
  // leaves the byte as the caller had it.
  vdk::guest::At<uint8_t>(reply_flag) = 1;
}
VDK_GUEST_FUNCTION(kDispatchIdMappingCallEntry, DispatchIdMappingCall);

#define TAVO_ID_MAPPING_HANDLER(Method, number)                                  \
  void Handle##Method(uint32_t request, uint32_t reply, uint32_t service) {    \
    vdk::guest::Enter<"Handle" #Method>();                                     \
    Handle(number, request, reply, service);                                   \
  }

// Each expansion is a separate entry point for calling one method's handler directly, without the
// dispatcher's range check or its reply flag. DispatchIdMappingCall does not go through these but
// calls Handle with the number it read.
TAVO_ID_MAPPING_HANDLER(MapLongIdsToShortIds, kMapLongIdsToShortIdsMethod)
TAVO_ID_MAPPING_HANDLER(MapShortIdsToLongIds, kMapShortIdsToLongIdsMethod)
TAVO_ID_MAPPING_HANDLER(QueryIdFlagA, kQueryIdFlagAMethod)
TAVO_ID_MAPPING_HANDLER(QueryIdFlagB, kQueryIdFlagBMethod)

#undef TAVO_ID_MAPPING_HANDLER

}  // namespace tavo::online::protocol_types
