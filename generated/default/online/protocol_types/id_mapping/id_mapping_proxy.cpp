// The client side of the id-mapping service: the proxy class, reply reading, builders and call
// wrappers.
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"

#include <span>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"
#include "online/protocol_types/small_types/small_shared_types.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::protocol_types {
namespace {

// Starts from the endpoint base slots with the service client's deleting destructor, then replaces
// just the clone and dispatch slots. The destructor is shared because the proxy is allocated as a
// plain ServiceProtocolClientRecord with no members of its own.
constexpr auto ProxySlots() {
  auto slots = client_proxies::EndpointBaseSlots(
      client_proxies::kDeleteServiceProtocolClientEntry.kAddress);
  slots[client_proxies::kEndpointCloneSlot] = kCreateIdMappingProxyEntry.kAddress;
  slots[client_proxies::kEndpointDispatchSlot] = kDispatchIdMappingReplyEntry.kAddress;
  return slots;
}
constexpr auto kProxySlots = ProxySlots();
// constinit has the class object set up at compile time, so it is ready whatever the order of
// static initialisation.
constinit const foundation::FrameworkClass kProxyClass{"IdMappingProxy", kProxySlots};

// Reads into the caller's map when the call registered one, otherwise into a scratch map that is
// thrown away. The method number must already be checked, since IdMappingResultKind answers for
// any number.
void ReadReply(uint32_t method, uint32_t reply, uint32_t call) {
  const IdMappingContainerKind& result = IdMappingResultKind(method);
  // Index 0 is the single out-parameter that OutParameters registers; it is 0 when the caller gave
  // no result map.
  const uint32_t out = client_proxies::GetOutParameterPointer(call, 0);
  if (out != 0) {
    result.read(reply, out);
    return;
  }
  // One tree head serves for all four methods because each result is a map. The entries are still
  // read, so the stream moves past them even though nobody wants them.
  vdk::guest::StackLocal<strings::OrderedTree> scratch;
  if (!result.construct(scratch.address())) {
    // No node for the scratch map's head: the reply cannot be taken, so it counts as unread.
    foundation::MessageStreamSetError(reply);
    return;
  }
  result.read(reply, scratch.address());
  // Runs whether or not the read succeeded, because a failed read can leave entries behind and the
  // head needs giving back in any case.
  result.destroy(scratch.address());
}

// The out-parameters a call registers: the result map, when one is given.
std::span<const uint32_t> OutParameters(const uint32_t& result) {
  // The span points at the caller's variable, which is why the parameter is a reference: a copy
  // would be gone on return. Build and Send pass their own parameter, which outlives the call that
  // uses the span.
  return result != 0 ? std::span<const uint32_t>(&result, 1) : std::span<const uint32_t>();
}

// Fills `message` with the request for `method`. The lambda adds the id list with the writer that
// belongs to that method, so `ids` must be a container of that kind.
bool Build(uint32_t method, uint32_t call, uint32_t message, uint32_t ids, uint32_t result) {
  return client_proxies::BuildCallRequest(
      call, message, method, OutParameters(result),
      [method, ids](uint32_t m) { IdMappingParameterKind(method).write(m, ids); });
}

// Takes the same inputs as Build, but no message: the wrapper hands one to the lambda and works
// through the proxy.
bool Send(uint32_t method, uint32_t proxy, uint32_t call, uint32_t ids, uint32_t result) {
  return client_proxies::RunCallWrapper(
      proxy, call, method, OutParameters(result),
      [method, ids](uint32_t m) { IdMappingParameterKind(method).write(m, ids); });
}

}  // namespace

// --- The proxy class ----------------------------------------------------------------------------

uint32_t IdMappingProxyTable() {
  return kProxyClass.Table();
}

uint32_t ConstructIdMappingProxy(uint32_t proxy, uint32_t id) {
  vdk::guest::Enter<"ConstructIdMappingProxy">();
  client_proxies::ConstructServiceProtocolClient(proxy, client_proxies::kEndpointDefaultFlags);
  // Set after the base construction, so that this class's table is the one that stays in the
  // record.
  vdk::guest::At<client_proxies::ServiceProtocolClientRecord>(proxy).base.base.table =
      IdMappingProxyTable();
  // Only the low 16 bits decide. An id of 0 or 0x10000 leaves the proxy without a protocol id and
  // unregistered, while 0x10001 goes on to both steps.
  if ((id & 0xFFFF) == 0) return proxy;
  client_proxies::SetProtocolId(proxy, id);
  // The factory creates its proxy with id 0, which returns at the check above, so creating a
  // second instance does not register again.
  client_proxies::RegisterSecondProxyInstance(id, [] { return CreateIdMappingProxy(0); });
  return proxy;
}

// The argument is ignored: the clone slot yields a fresh proxy with no protocol id, not a copy of
// the given one. It returns 0 when the allocation fails.
uint32_t CreateIdMappingProxy(uint32_t /*proxy*/) {
  vdk::guest::Enter(kCreateIdMappingProxyEntry);
  const uint32_t proxy = core_runtime::FrameworkNew(
      sizeof(client_proxies::ServiceProtocolClientRecord), core_runtime::kNoSourceFile, 0);
  return proxy != 0 ? ConstructIdMappingProxy(proxy, 0) : 0u;
}
VDK_GUEST_FUNCTION(kCreateIdMappingProxyEntry, CreateIdMappingProxy);

// --- Replies ------------------------------------------------------------------------------------

void DispatchIdMappingReply(uint32_t /*proxy*/, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kDispatchIdMappingReplyEntry);
  // The low 16 bits hold the reply flag and the method number together; clearing the flag leaves
  // the method, so flag + 2 becomes 2.
  const uint32_t number = client_proxies::ReadMethodId(reply) & 0xFFFF;
  const uint32_t method = number & ~client_proxies::kReplyNumberFlag;
  // A number without the flag is refused even if it names a method. The range check has to come
  // before ReadReply, because the kind lookup would treat an unknown number as method 1 and read
  // the wrong layout.
  if ((number & client_proxies::kReplyNumberFlag) != 0 && method >= kMapLongIdsToShortIdsMethod &&
      method <= kQueryIdFlagBMethod) {
    ReadReply(method, reply, call);
    return;
  }
  // A reply number of no method {0x80010002}: a peer's bytes, so reported and the program goes on.
  VDK_LOG_WARN(foundation::OnlineLog(), "id mapping reply: no method for reply number 0x{:X}",
               number);
  AssertionStop();
}
VDK_GUEST_FUNCTION(kDispatchIdMappingReplyEntry, DispatchIdMappingReply);

// Each method's reader, request builder and call wrapper: the shared steps with its number.
#define TAVO_ID_MAPPING_CLIENT_METHOD(Method, number)                                      \
  void Read##Method##Reply(uint32_t reply, uint32_t call) {                              \
    vdk::guest::Enter<"Read" #Method "Reply">();                                         \
    ReadReply(number, reply, call);                                                      \
  }                                                                                      \
  bool Build##Method##Request(uint32_t call, uint32_t message, uint32_t ids,             \
                              uint32_t result) {                                         \
    vdk::guest::Enter<"Build" #Method "Request">();                                      \
    return Build(number, call, message, ids, result);                                    \
  }                                                                                      \
  bool Call##Method(uint32_t proxy, uint32_t call, uint32_t ids, uint32_t result) {      \
    vdk::guest::Enter<"Call" #Method>();                                                 \
    return Send(number, proxy, call, ids, result);                                       \
  }

// Each line defines a reader, a builder and a call wrapper. The number alone selects the
// containers, so a name paired with another method's number would compile and use the wrong ones.
TAVO_ID_MAPPING_CLIENT_METHOD(MapLongIdsToShortIds, kMapLongIdsToShortIdsMethod)
TAVO_ID_MAPPING_CLIENT_METHOD(MapShortIdsToLongIds, kMapShortIdsToLongIdsMethod)
TAVO_ID_MAPPING_CLIENT_METHOD(QueryIdFlagA, kQueryIdFlagAMethod)
TAVO_ID_MAPPING_CLIENT_METHOD(QueryIdFlagB, kQueryIdFlagBMethod)

#undef TAVO_ID_MAPPING_CLIENT_METHOD

}  // namespace tavo::online::protocol_types
