// The interval timer's constructor, reset, arming and destructor.
#include "online/collections/interval_timer.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/collections/collections_timer_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/text/c_string.h"
#include "online/online_methods.h"
#include "online/strings/framework_clock.h"
#include "online/strings/framework_string.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

inline constexpr vdk::own::Block kTimeMethods = MethodRun(45, MethodGroup::kTimeAndNumbers);
inline constexpr vdk::guest::Entry<kTimeMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kIntervalTimerDeletingDestructorEntry;
constexpr std::array<uint32_t, 1> kIntervalTimerSlots{
    kIntervalTimerDeletingDestructorEntry.kAddress};
constinit const foundation::FrameworkClass kIntervalTimerClass{"IntervalTimer",
                                                               kIntervalTimerSlots};
constinit const foundation::FrameworkConstantText kInitialText{kIntervalTimerInitialText};

uint32_t TextField(uint32_t timer) {
  return timer + static_cast<uint32_t>(offsetof(IntervalTimer, text));
}

uint32_t IntervalTimerDeletingDestructor(uint32_t timer, uint32_t flags) {
  vdk::guest::Enter(kIntervalTimerDeletingDestructorEntry);
  IntervalTimerDestroy(timer);
  if ((flags & 1) != 0) {
    core_runtime::FrameworkRelease(timer, core_runtime::AllocationCategory::kObject);
  }
  return timer;
}
VDK_GUEST_FUNCTION(kIntervalTimerDeletingDestructorEntry, IntervalTimerDeletingDestructor);

}  // namespace

uint32_t IntervalTimerTable() {
  return kIntervalTimerClass.Table();
}

uint32_t IntervalTimerInit(uint32_t timer) {
  vdk::guest::Enter<"IntervalTimerInit">();
  IntervalTimer& record = At<IntervalTimer>(timer);
  record.table = IntervalTimerTable();
  record.timeout_ms = 0;
  record.start = 0;
  record.mode = kIntervalTimerIdle;
  strings::DuplicateString(TextField(timer), kInitialText.Address());
  record.start = strings::CurrentTime();
  return timer;
}

void IntervalTimerReset(uint32_t timer) {
  vdk::guest::Enter<"IntervalTimerReset">();
  IntervalTimer& record = At<IntervalTimer>(timer);
  record.mode = kIntervalTimerIdle;
  record.timeout_ms = 0;
  strings::StringAssignCStr(TextField(timer), foundation::EmptyStringLiteral());
  record.start = 0;
}

void IntervalTimerArm(uint32_t timer, int32_t timeout_ms, uint32_t mode) {
  vdk::guest::Enter<"IntervalTimerArm">();
  IntervalTimerReset(timer);
  IntervalTimer& record = At<IntervalTimer>(timer);
  record.start = strings::CurrentTime();
  record.mode = mode;
  record.timeout_ms = timeout_ms;
}

void IntervalTimerDestroy(uint32_t timer) {
  vdk::guest::Enter<"IntervalTimerDestroy">();
  At<IntervalTimer>(timer).table = IntervalTimerTable();
  strings::StringDestroy(TextField(timer));
}

}  // namespace tavo::online::collections
