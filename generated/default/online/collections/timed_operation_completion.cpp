// Timed operation completion through a delegate.
#include "online/collections/timed_operation_completion.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::collections {

void TimedOperationComplete(uint32_t operation, uint32_t record) {
  vdk::guest::Enter<"TimedOperationComplete">();
  auto& timed = vdk::guest::At<core_runtime::TimedOperationRecord>(operation);
  timed.base.state = static_cast<uint32_t>(core_runtime::AsyncState::kReady);
  if (record != 0) {
    // The record is read here, so its block may be released only afterwards.
    strings::TimedOperationArm(operation, record);
    core_runtime::FrameworkRelease(record, core_runtime::AllocationCategory::kObject);
  } else {
    // Without a record there is nothing to arm the operation with, so only the start time is
    // written.
    timed.start_time = strings::CurrentTime();
  }
  // This has to stay the last step: giving the reference back may end the operation, and `timed`
  // refers to its memory.
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, operation);
}

}  // namespace tavo::online::collections
