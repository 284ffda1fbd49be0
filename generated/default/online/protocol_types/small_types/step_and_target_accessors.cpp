// The repeating step operation's target and mark time, the service client's counted target.
#include "online/protocol_types/small_types/step_and_target_accessors.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/jobs/client_proxies_job_records.h"
#include "online/foundation/time/performance_clock.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;

// Writes or reads single fields of records that belong to other layers: a job operation's target
// and mark stamp, and a service client's target. SetStepTarget stores a plain address, while
// SetEndpointTarget keeps a reference through the object's own release and acquire methods.
constexpr uint32_t kAddRefSlot = 1;
constexpr uint32_t kReleaseSlot = 2;

}  // namespace

void SetStepTarget(uint32_t operation, uint32_t target) {
  At<client_proxies::JobOperationRecord>(operation).host = target;
}

uint64_t MicrosecondsSinceMark(uint32_t operation) {
  vdk::guest::Enter<"MicrosecondsSinceMark">();
  const uint64_t mark = At<client_proxies::JobOperationRecord>(operation).reserved;
  return mark == 0 ? 0 : foundation::ClockMicroseconds() - mark;
}

void SetEndpointTarget(uint32_t endpoint, uint32_t target) {
  vdk::guest::Enter<"SetEndpointTarget">();
  auto& client = At<client_proxies::ServiceProtocolClientRecord>(endpoint);
  if (const uint32_t held = client.target; held != 0) {
    // The field is cleared before the release, so code run by the release method does not find the
    // old target in the record. With a `target` of 0 it stays cleared.
    client.target = 0;
    vdk::guest::CallMethod<void(uint32_t)>(kReleaseSlot, held);
  }
  if (target != 0) {
    client.target = target;
    vdk::guest::CallMethod<uint32_t(uint32_t)>(kAddRefSlot, target);
  }
}

}  // namespace tavo::online::protocol_types
