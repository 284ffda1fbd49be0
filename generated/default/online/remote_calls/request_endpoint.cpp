// The request endpoint of the remote-call service.
#include "online/remote_calls/request_endpoint.h"

#include <optional>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/registry_server_protocol.h"
#include "online/remote_calls/remote_calls_request_records.h"
#include "online/remote_calls/service30_methods.h"
#include "online/remote_calls/singleton_access.h"

namespace tavo::online::remote_calls {
namespace {

namespace cp = client_proxies;
using vdk::guest::At;

inline constexpr vdk::guest::Method<cp::kHostFindServingEndpointSlot, uint32_t(uint32_t, uint32_t)>
    kResolveUnknownProtocol;

constinit const foundation::GenerationAddress g_table;

uint32_t MakeTable() {
  const uint32_t host_table = cp::FrameworkProtocolHostTable();
  if (host_table == 0) return 0;
  const uint32_t table = vdk::crt::Malloc(4 * cp::kHostSlotCount);
  if (table == 0) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the request endpoint's class");
    return 0;
  }
  for (uint32_t slot = 0; slot < cp::kHostSlotCount; ++slot)
    At<vdk::be_u32>(table + 4 * slot) = At<vdk::be_u32>(host_table + 4 * slot);
  At<vdk::be_u32>(table + 4 * cp::kHostServeRequestSlot) = kHandleIncomingRequestEntry.kAddress;
  return table;
}

RequestEndpointRecord& Fields(uint32_t endpoint) {
  return At<RequestEndpointRecord>(endpoint);
}

uint32_t HandleIncomingRequestSlot(uint32_t endpoint, uint32_t id, uint32_t request,
                                   uint32_t reply, uint32_t written, uint32_t connection) {
  return HandleIncomingRequest(endpoint, static_cast<uint16_t>(id), request, reply, written,
                               connection);
}

// Whether a protocol object a map names can be dispatched to: a whole endpoint in committed
// memory, and not the request endpoint itself (a map entry naming it would run the host as its
// own protocol object, writing endpoint fields over the host's and calling a dispatch slot its
// class does not have).
bool IsServingObject(uint32_t endpoint, uint32_t protocol) {
  return protocol != endpoint && vdk::guest::Holds<cp::PeerProtocolClientRecord>(protocol);
}

}  // namespace
VDK_GUEST_FUNCTION(kHandleIncomingRequestEntry, HandleIncomingRequestSlot);

uint32_t RequestEndpointTable() {
  return g_table.Get(MakeTable);
}

uint32_t ConstructRequestEndpoint(uint32_t endpoint, uint32_t reply_delegate) {
  vdk::guest::Enter<"ConstructRequestEndpoint">();
  cp::ConstructFrameworkProtocolHost(endpoint, reply_delegate);
  RequestEndpointRecord& fields = Fields(endpoint);
  fields.host.base.table = RequestEndpointTable();
  fields.shared_server_protocol = 0;
  fields.peer_link = 0;
  fields.own_server_protocol = 0;
  return endpoint;
}

uint32_t HandleIncomingRequest(uint32_t endpoint, uint16_t id, uint32_t request, uint32_t reply,
                               uint32_t written, uint32_t connection) {
  vdk::guest::Enter<"HandleIncomingRequest">();
  uint32_t protocol = FindProtocol(GetProtocolRegistry(), id);
  if (protocol == 0) protocol = kResolveUnknownProtocol(endpoint, id);
  if (protocol != 0 && !IsServingObject(endpoint, protocol)) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "protocol {}: the object {:#x} its maps name cannot serve: not served", id,
                 protocol);
    protocol = 0;
  }
  if (protocol == 0) {
    return cp::AnswerRequestOnEndpoint(endpoint, id, 0, request, reply, written, connection);
  }
  // The object dispatched to records its outcome in its host's current record: this endpoint's,
  // for the length of the call. An object that runs under the master lock is rebound and served
  // under it, so endpoints serving it on other threads take turns instead of rebinding it in the
  // middle of this call. Its link goes back only when the call left it to this endpoint: an
  // object the call attached to another host keeps that host.
  std::optional<connections::MasterLockScope> lock;
  if ((At<cp::ProtocolClientRecord>(protocol).flags & cp::kEndpointSecondSendPath) == 0)
    lock.emplace();
  const uint32_t previous_host = At<cp::ProtocolClientRecord>(protocol).host;
  At<cp::ProtocolClientRecord>(protocol).host = endpoint;
  const uint32_t served =
      cp::AnswerRequestOnEndpoint(endpoint, id, protocol, request, reply, written, connection);
  cp::ProtocolClientRecord& object = At<cp::ProtocolClientRecord>(protocol);
  if (object.host == endpoint) object.host = previous_host;
  return served;
}

bool AttachEndpointProtocol(uint32_t endpoint) {
  vdk::guest::Enter<"AttachEndpointProtocol">();
  const RequestEndpointRecord& fields = Fields(endpoint);
  const uint32_t own = fields.own_server_protocol;
  const uint32_t shared = fields.shared_server_protocol;
  if (own == 0 || shared == 0) return false;
  if (const uint32_t peer = fields.peer_link; peer != 0) {
    auto& server = At<cp::ServerProtocolRecord>(own);
    server.first_key = At<vdk::be_u32>(peer + kPeerLinkFirstWordOffset);
    server.second_key = At<vdk::be_u32>(peer + kPeerLinkSecondWordOffset);
  }
  return AddServerProtocolObject(shared, own);
}

bool DetachEndpointProtocol(uint32_t endpoint) {
  vdk::guest::Enter<"DetachEndpointProtocol">();
  const RequestEndpointRecord& fields = Fields(endpoint);
  if (fields.own_server_protocol == 0 || fields.shared_server_protocol == 0) return false;
  return RemoveServerProtocolObject(fields.shared_server_protocol, fields.own_server_protocol);
}

}  // namespace tavo::online::remote_calls
