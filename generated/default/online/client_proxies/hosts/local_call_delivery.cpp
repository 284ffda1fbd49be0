// Local call delivery.
#include "online/client_proxies/hosts/local_call_delivery.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/messages/call_message.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<kHostFindServingEndpointSlot, uint32_t(uint32_t, uint32_t)>
    kFindServingEndpoint;

bool InProgress(uint32_t call) {
  return At<foundation::CallContextRecord>(call).state ==
         static_cast<uint32_t>(foundation::CallState::kInProgress);
}

}  // namespace

bool DeliverCallLocally(uint32_t proxy, uint32_t call, uint32_t request) {
  vdk::guest::Enter<"DeliverCallLocally">();
  const ProtocolClientRecord& sender = At<ProtocolClientRecord>(proxy);
  const uint32_t host = sender.host;
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  const uint32_t endpoint = host == 0 ? 0 : kFindServingEndpoint(host, sender.protocol_id);
  if (endpoint == 0) {
    foundation::StoreResult(result.address(), kNotServedCode);
    connections::MarkCallFailed(call, result.address());
    return false;
  }
  const uint32_t buffer = serialisation::FinishMessage(request);
  if (buffer == 0) {
    // A request whose buffer was never made (its pools gave none) carries nothing to deliver.
    foundation::StoreResult(result.address(), kDefaultFailureCode);
    connections::MarkCallFailed(call, result.address());
    return false;
  }
  vdk::guest::StackLocal<foundation::CallMessageView> incoming;
  core_runtime::CallMessageFromBuffer(incoming.address(), buffer);
  // The header is read only to be skipped: the message is then at the call id.
  vdk::guest::StackLocal<vdk::be_u32> is_request;
  vdk::guest::StackLocal<vdk::be_u16> protocol_id;
  ReadCompactProtocolId(incoming.address(), is_request.address(), protocol_id.address());
  const uint32_t serving_host = At<ProtocolClientRecord>(endpoint).host;
  CallHostResultSlot(kHostDeliverLocalCallSlot, result.address(),
                     serving_host != 0 ? serving_host : host, incoming.address(), proxy, endpoint,
                     0);
  const bool delivered = foundation::ResultSucceeded(result.address());
  if (!delivered && InProgress(call)) connections::MarkCallFailed(call, result.address());
  foundation::DetachAndReleaseHeld(incoming.address());
  return delivered;
}

}  // namespace tavo::online::client_proxies
