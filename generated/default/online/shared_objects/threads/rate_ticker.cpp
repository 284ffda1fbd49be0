// The rate ticker's construction and destruction.
#include "online/shared_objects/threads/rate_ticker.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/timing/elapsed_timers.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/shared_objects/threads/shared_objects_lock_records.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/events/slot_registration.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Turns a rate into a millisecond period and gives a ticker its own wake-up event, whose single
// slot it takes at once. RateTickerInit fills the record and acquires the event and then the slot;
// RateTickerDestroy gives them back in reverse. The event word doubles as the ownership mark:
// while it is 0 there is nothing to release.
constexpr std::array<uint32_t, 1> kRateTickerSlots{kRateTickerDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kRateTickerClass{"RateTicker", kRateTickerSlots};

// A float to a signed 64-bit value as the console's conversion does: toward zero, saturated,
// the most negative value for a NaN.
int64_t SaturatingInt64(float value) {
  // Tested first because every ordered comparison with a NaN is false, so it would reach the cast
  // below, where its conversion is undefined.
  if (std::isnan(value)) return std::numeric_limits<int64_t>::min();
  // The bound is 2^63, which a float holds exactly, while the largest int64_t is one less and
  // cannot be held; hence >= here. -2^63 does fit, hence the strict < below.
  if (value >= 9223372036854775808.0f) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0f) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace

uint32_t RateTickerTable() {
  return kRateTickerClass.Table();
}

int32_t RateTickerPeriod(float rate) {
  // Also catches -0.0, which compares equal, and keeps zero out of the division.
  if (rate == kTickerReferenceRate) return 0;
  const float period = kTickerMillisecondsPerSecond / rate;
  // A rate of 30 gives 33.33 and so 33; 2000 gives 0.5 and so 0. Large periods wrap: a rate of
  // 2^-22 gives 4194304000, whose low 32 bits read as -100663296. A NaN ends as 0, the low half of
  // the most negative value.
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint64_t>(SaturatingInt64(period))));
}

uint32_t RateTickerInit(uint32_t ticker, float rate) {
  vdk::guest::Enter<"RateTickerInit">();
  At<RateTicker>(ticker).table = RateTickerTable();
  serialisation::ElapsedTimerInit(ticker + static_cast<uint32_t>(offsetof(RateTicker, timing)));
  RateTicker& t = At<RateTicker>(ticker);
  t.rate = rate;
  t.period_ms = RateTickerPeriod(rate);
  t.flag2 = 0;
  t.active = 1;
  const uint32_t event = core_runtime::FrameworkAllocate(sizeof(EventObject),
                                                         core_runtime::AllocationCategory::kObject);
  // The event has to be initialised before EventObjectRegister can take a slot in it.
  if (event != 0) EventObjectInit(event, 1);
  At<RateTicker>(ticker).event = event;
  // No slot is taken on a missing event: the wait record stays 0.
  uint32_t record = 0;
  if (event != 0) {
    record = strings::EventObjectRegister(event, 0, 0);
  } else {
    // The ticker is still returned, so a caller learns of the failure from an event word of 0.
    VDK_LOG_ERROR(foundation::OnlineLog(), "rate ticker {:#x}: no memory for its event", ticker);
  }
  At<RateTicker>(ticker).wait_record = record;
  return ticker;
}

void RateTickerDestroy(uint32_t ticker) {
  vdk::guest::Enter<"RateTickerDestroy">();
  const uint32_t event = At<RateTicker>(ticker).event;
  if (event == 0) return;
  // The slot goes back while the event still exists, as the release works on that event.
  if (const uint32_t record = At<RateTicker>(ticker).wait_record; record != 0)
    core_runtime::EventSlotRelease(event, record);
  core_runtime::DestroyEventObject(event);
  core_runtime::FrameworkRelease(event, core_runtime::AllocationCategory::kObject);
  // A second destruction finds nothing to give back.
  At<RateTicker>(ticker).event = 0;
  At<RateTicker>(ticker).wait_record = 0;
}

uint32_t RateTickerDeletingDestroy(uint32_t ticker, uint32_t flags) {
  vdk::guest::Enter(kRateTickerDeleteEntry);
  RateTickerDestroy(ticker);
  // Freed last, because RateTickerDestroy reads and clears words inside the ticker.
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(ticker, core_runtime::AllocationCategory::kObject);
  return ticker;
}
VDK_GUEST_FUNCTION(kRateTickerDeleteEntry, RateTickerDeletingDestroy);

}  // namespace tavo::online::shared_objects
