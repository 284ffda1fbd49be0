// Rate meter construction and destruction, the connection meter set and the level-3 meter.
#include "online/shared_objects/meters/connection_meters.h"

#include <cstddef>
#include <optional>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lock.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/intrusive_list_identity.h"
#include "online/strings/registries/registry_walks.h"

namespace tavo::online::shared_objects {
namespace {

using core_runtime::RateMeterRecord;
using vdk::guest::At;

// Builds rate meters in guest memory, lists them in the shared meter registry and takes them down
// again. RateMeterInit is the one place that fills a record and registers it; the default meter,
// the connection set and the level-3 meter are built through it and differ in name, flags and
// storage. The static byte stored at construction decides at destruction whether the registry is
// touched. The connection set works on memory its caller provides, while the level-3 meter
// allocates its own and keeps the address in g_level3_meter.
constinit const foundation::FrameworkConstantText kDefaultName{kDefaultMeterName};
constinit const foundation::FrameworkConstantText kLevel3Name{kLevel3MeterName};
// Index k here is the name of meter k in a set, so the order must stay that of
// kConnectionMeterNames.
constinit const foundation::FrameworkConstantText kSetNames[kConnectionMeterCount] = {
    foundation::FrameworkConstantText{kConnectionMeterNames[0]},
    foundation::FrameworkConstantText{kConnectionMeterNames[1]},
    foundation::FrameworkConstantText{kConnectionMeterNames[2]},
    foundation::FrameworkConstantText{kConnectionMeterNames[3]},
    foundation::FrameworkConstantText{kConnectionMeterNames[4]},
    foundation::FrameworkConstantText{kConnectionMeterNames[5]},
    foundation::FrameworkConstantText{kConnectionMeterNames[6]},
    foundation::FrameworkConstantText{kConnectionMeterNames[7]},
    foundation::FrameworkConstantText{kConnectionMeterNames[8]},
    foundation::FrameworkConstantText{kConnectionMeterNames[9]},
    foundation::FrameworkConstantText{kConnectionMeterNames[10]},
    foundation::FrameworkConstantText{kConnectionMeterNames[11]},
    foundation::FrameworkConstantText{kConnectionMeterNames[12]},
};
// Meters 11 and 12 share one text, so a name does not single out a meter of the set; its position
// does. The build stops if one of the two names changes alone.
static_assert(kConnectionMeterNames[11] == kConnectionMeterNames[12]);

// The level-3 meter's storage, one per framework generation.
constinit foundation::GenerationAddress g_level3_meter;

// A set has no header, so meter k starts k * 112 bytes in: meter 12 lies at 1,344 and ends at
// 1,456, the size of the set. There is no range check; k must stay below kConnectionMeterCount.
uint32_t MeterOf(uint32_t set, uint32_t k) {
  return set + k * static_cast<uint32_t>(sizeof(RateMeterRecord));
}

}  // namespace

uint32_t DefaultMeterNameAddress() {
  return kDefaultName.Address();
}

// Every field is overwritten without looking at its old value, links included, so this must not
// run on a meter that is still listed.
uint32_t RateMeterInit(uint32_t meter, uint32_t name, uint64_t start, bool is_static,
                       bool second_flag) {
  vdk::guest::Enter<"RateMeterInit">();
  RateMeterRecord& record = At<RateMeterRecord>(meter);
  record.next = 0;
  record.prev = 0;
  record.serial = 0;
  strings::DuplicateString(meter + offsetof(RateMeterRecord, name), name);
  // Zero would name a real bucket, so a meter that has none yet holds all ones instead.
  record.word = kRateMeterNoBucket;
  for (vdk::be_u32& bucket : record.buckets)
    bucket = 0;
  // All ones, as every restart leaves it: the window's least sum is recorded below it.
  record.window_min = 0xFFFFFFFFu;
  record.window_max = 0;
  record.window_sum = 0;
  record.total = 0;
  record.last_time = 0;
  record.start_time = start;
  record.window = kRateMeterDefaultWindow;
  record.flag1 = second_flag ? 1 : 0;
  // Must be set before the registration below, which depends on it for its locking;
  // RateMeterDestroy reads it again.
  record.skip_lock_on_registration = is_static ? 1 : 0;
  // Comes last because the registry makes the meter reachable by others, who must find every field
  // set.
  strings::RegisterRateMeter(meter);
  return meter;
}

void RateMeterDestroy(uint32_t meter) {
  vdk::guest::Enter<"RateMeterDestroy">();
  // The unlinking is done before the name is freed, so whoever holds the statistics lock does not
  // meet a listed meter whose name is gone.
  if (At<RateMeterRecord>(meter).skip_lock_on_registration == 0) {
    const core_runtime::FrameworkScopedLock held(core_runtime::StatisticsLockAddress());
    // Without a registry there is nothing to unlink from, and the name is still freed below.
    if (const uint32_t registry = strings::GetStaticRegistry(); registry != 0)
      strings::IntrusiveListRemoveValue<core_runtime::ListLinks::kWords1And2>(registry, meter);
  }
  strings::StringDestroy(meter + offsetof(RateMeterRecord, name));
}

uint32_t RateMeterInitDefault(uint32_t meter) {
  vdk::guest::Enter<"RateMeterInitDefault">();
  return RateMeterInit(meter, DefaultMeterNameAddress(), strings::CurrentTime(), false, false);
}

void RateMeterDestroyOne(uint32_t meter) {
  vdk::guest::Enter<"RateMeterDestroyOne">();
  RateMeterDestroy(meter);
}

uint32_t ConnectionMeterSetInit(uint32_t set) {
  vdk::guest::Enter<"ConnectionMeterSetInit">();
  for (uint32_t k = 0; k < kConnectionMeterCount; ++k)
    RateMeterInitDefault(MeterOf(set, k));
  // Naming is a second pass: until it reaches them, the meters are already registered under the
  // default name.
  for (uint32_t k = 0; k < kConnectionMeterCount; ++k)
    strings::StringAssignCStr(MeterOf(set, k) + offsetof(RateMeterRecord, name),
                              kSetNames[k].Address());
  return set;
}

void ConnectionMeterSetDestroy(uint32_t set) {
  vdk::guest::Enter<"ConnectionMeterSetDestroy">();
  // The test reads k before the decrement, so the unsigned counter runs from 12 to 0 and stops
  // without another pass.
  for (uint32_t k = kConnectionMeterCount; k-- > 0;)
    RateMeterDestroy(MeterOf(set, k));
}

uint32_t GetLevel3MessageMeter() {
  vdk::guest::Enter<"GetLevel3MessageMeter">();
  return g_level3_meter.Get([] {
    const uint32_t meter = core_runtime::FrameworkAllocate(
        sizeof(RateMeterRecord), core_runtime::AllocationCategory::kObject);
    // No meter is built or registered in this case, so callers must be ready for a zero address.
    if (meter == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the level-3 message meter");
      return 0u;
    }
    return RateMeterInit(meter, kLevel3Name.Address(), strings::CurrentTime(), true, true);
  });
}

}  // namespace tavo::online::shared_objects
