// A framework reset forgets the process-wide values of the allocator, the locks, the registry
// chain, the tracked-object list, the clock and the global generator: a case that changes them
// leaves nothing for the next one.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/global_registry.h"
#include "online/foundation/time/performance_clock.h"
#include "online/online_methods.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace strings = tavo::online::strings;

constexpr uint32_t kEntry = 0x82600100;
constexpr uint32_t kSource = 0x82600200;       // a time source: its table word, then the table
constexpr uint32_t kSourceTable = 0x82600210;  // slot 1 at +4
constexpr uint32_t kGetTime = tavo::online::MethodBlockOf(44).Address(760);
// Entries of the core runtime's test block: hooks stored, never called.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(764);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

// The reference generator's first output for seed 1 (1998 seeding by 69069).
constexpr uint32_t kSeedOneFirstDraw = 0xE2450886;

class FrameworkResetTest : public OnlineTest {};

TEST_F(FrameworkResetTest, EveryProcessWideValueOfTheCoreIsForgotten) {
  DrivenCounter counter;
  counter.Set(5000);

  // Change everything.
  core::CurrentFrameworkAllocator();
  ASSERT_NE(core::FrameworkAllocatorInstance(), 0u);
  core::DisableFrameworkLocking();
  fw::RegistryEntryInit(kEntry);
  fw::GlobalRegistryAdd(0, kEntry);
  fw::SetGlobalRegistryInstanceCount(3);
  ASSERT_NE(core::GetTrackedObjectList(), 0u);
  ASSERT_TRUE(core::TrackingEnabled());
  core::SeedGlobalRandom(4357);
  strings::EnsureStartTimeRecord();
  ASSERT_NE(strings::StartTimeRecord(), 0u);
  RegisterDouble<void(uint32_t, uint32_t)>(
      kGetTime, [this](uint32_t result, uint32_t) { PlantU64(result, 90000); });
  PlantU32(kSource, kSourceTable);
  PlantU32(kSourceTable + 4, kGetTime);
  strings::CurrentTime();
  counter.Advance(700);
  strings::SetTimeSource(kSource);
  ASSERT_EQ(strings::InstalledTimeSource(), kSource);
  // Last, so that nothing above allocates through them.
  core::SetFrameworkAllocHook(kAllocHook);
  core::SetFrameworkReleaseHook(kReleaseHook);

  fw::ResetFrameworkState();

  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  EXPECT_EQ(core::FrameworkAllocatorState(), 0u);
  EXPECT_EQ(core::FrameworkAllocHook(), 0u);
  EXPECT_EQ(core::FrameworkReleaseHook(), 0u);
  EXPECT_FALSE(core::FrameworkLockingDisabled());
  EXPECT_EQ(fw::GlobalRegistryHead(), 0u);
  EXPECT_EQ(fw::GlobalRegistryCount(), 0u);
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 1u);
  EXPECT_FALSE(core::TrackingEnabled());
  EXPECT_EQ(strings::StartTimeRecord(), 0u);
  EXPECT_EQ(strings::InstalledTimeSource(), 0u);
  EXPECT_EQ(core::RandomBelow(0xFFFFFFFF), kSeedOneFirstDraw);
  // The clock starts its time line again (on the counter, whose installation the reset forgot
  // as well).
  fw::SetPerformanceCounterSource(&counter);
  EXPECT_EQ(strings::CurrentTime(), 1u);
  counter.Advance(250);
  EXPECT_EQ(strings::CurrentTime(), 251u);
  // The allocator is made again, once.
  EXPECT_NE(core::CurrentFrameworkAllocator(), 0u);
  EXPECT_NE(core::FrameworkAllocatorInstance(), 0u);
}

}  // namespace
