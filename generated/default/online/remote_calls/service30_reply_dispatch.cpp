// The reply dispatch of the thirty-method service's client.
#include "online/remote_calls/service30_reply_dispatch.h"

#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/small_types/small_shared_types.h"
#include "online/remote_calls/service30_method_table.h"
#include "online/remote_calls/service30_reply_readers.h"

namespace tavo::online::remote_calls {

using vdk::guest::At;

uint32_t Service30ReplyMethodFor(uint32_t word, uint32_t call_method, uint32_t out_count) {
  const uint32_t method = Service30MethodOfReplyWord(word & 0xFFFF);
  if (method == 0) return 0;
  if (call_method != 0 && call_method != method) return 0;
  // A reply of no values leaves every registered out-parameter as it was: no success.
  if (!Service30MethodHasReplyReader(method) && out_count != 0) return 0;
  return method;
}

void DispatchReplyReader(uint32_t receiver, uint32_t message, uint32_t call) {
  vdk::guest::Enter(kDispatchReplyReaderEntry);
  static_cast<void>(receiver);
  const uint32_t word = client_proxies::ReadMethodId(message);
  if (At<foundation::MessageStreamRecord>(message).error != 0) return;
  const uint32_t method =
      Service30ReplyMethodFor(word, At<foundation::CallContextRecord>(call).request_method,
                              client_proxies::OutParameterCount(call));
  if (method == 0) {
    if (Service30MethodOfReplyWord(word & 0xFFFF) == 0) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "thirty-method service reply with method word {:#x}: not a reply of the service",
                   word);
      protocol_types::AssertionStop();
    } else {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "thirty-method service reply with method word {:#x}: not what the call awaits",
                   word);
    }
    vdk::guest::StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), kService30UnservedReplyCode);
    connections::MarkCallFailed(call, result.address());
    return;
  }
  ReadService30ReplyValues(method, message, call);
}
VDK_GUEST_FUNCTION(kDispatchReplyReaderEntry, DispatchReplyReader);

}  // namespace tavo::online::remote_calls
