// The first single-method service's dispatcher and the parameter record's base constructor.
#include "online/call_handlers/services/single_method_services.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/services/service_facade_methods.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/small_protocols/client_proxies_small_protocol_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"
#include "online/foundation/results/framework_result.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Compared with the number ReadServedMethod takes from the request, and also the source of the
// reply number: ReplyNumber turns 1 into 0x8001.
constexpr uint32_t kServedMethod = 1;

}  // namespace

uint32_t ConstructSingleCallRecordBase(uint32_t record) {
  vdk::guest::Enter<"ConstructSingleCallRecordBase">();
  // The five words keep whatever the memory held, so this constructor alone does not make a record
  // whose words may be read.
  At<client_proxies::PostedRecord>(record).root.table = client_proxies::PostedRecordTable();
  strings::StringInitEmpty(record + offsetof(client_proxies::PostedRecord, text));
  return record;
}

void DispatchSingleMethodCall(uint32_t service, uint32_t request, uint32_t reply,
                              uint32_t reply_flag, uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchSingleMethodCallEntry);
  // Both tags are taken on entry, so the operation gets the values that stood when the dispatch
  // began.
  const uint32_t first = client_proxies::CallTag1(service);
  const uint32_t second = client_proxies::CallTag2(service);
  // Tested before the record is built, so this early return has nothing to destroy and leaves the
  // reply flag untouched.
  if (client_proxies::ReadServedMethod(request) != kServedMethod) {
    client_proxies::RecordMethodNotServed(service);
    return;
  }
  // The full constructor is used because a short request leaves missing fields at their old
  // values. Once built, the record must reach the destroy call on both branches, since it may own
  // text.
  StackLocal<client_proxies::PostedRecord> record;
  ConstructSingleCallRecord(record.address());
  if (ReadSingleCallRecord(request, record.address())) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSingleMethodOperationSlot, service, first, second, record.address());
    // The reply is begun only after the operation has returned.
    client_proxies::BeginMessage(reply, client_proxies::ReplyNumber(kServedMethod));
  } else {
    client_proxies::RecordRequestNotReadWhole(service);
  }
  At<uint8_t>(reply_flag) = 1;
  DestroySingleCallRecordBase(record.address());
}
VDK_GUEST_FUNCTION(kDispatchSingleMethodCallEntry, DispatchSingleMethodCall);

}  // namespace tavo::online::call_handlers
