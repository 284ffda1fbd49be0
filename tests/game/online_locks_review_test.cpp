// Lock objects and the socket event set when memory is refused: a set whose event block is
// refused keeps no event word pointing near address 0; its waits fail, its operations get no
// event, and its teardown releases only what it had.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/sockets/operation.h"
#include "online/online_methods.h"
#include "online/shared_objects/threads/wait_events.h"
#include "support/log_capture.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

constexpr uint32_t kSet = 0x82600000;  // lock at +0, slots at +20, events at +56

class OnlineLocksReviewTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }
  // Makes the allocation double refuse the 36-byte event block (8 handles, the count in front)
  // and answer everything else.
  void RefuseEventBlock() {
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kAllocHook,
        [this](uint32_t total, uint32_t size, uint32_t file, uint32_t line, uint32_t category) {
          allocs_.emplace_back(total, size, file, line, category);
          if (category == 9 && size == 36) return 0u;
          return vdk::crt::Malloc(total);
        });
  }
};

TEST_F(OnlineLocksReviewTest, ASocketSetWhoseEventBlockIsRefusedHasNoEventsAndFailsItsWaits) {
  for (uint32_t i = 0; i < 60; ++i) PlantU8(kSet + i, 0xEE);
  RefuseEventBlock();
  tavo::test::LogCapture capture;
  EXPECT_EQ(so::SocketEventSetInit(kSet), kSet);
  EXPECT_TRUE(capture.Contains("no memory"));
  EXPECT_NE(ReadU32(kSet), 0u);  // the lock was made
  EXPECT_EQ(ReadU32(kSet + 8), 0x40000000u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ReadU32(kSet + 20 + 4 * i), 0u) << i;
  EXPECT_EQ(ReadU32(kSet + 56), 0u);
  // An operation still has a slot, but no event; the wait fails rather than read at address 0.
  const uint32_t operation = core::AllocateSocketOperation(kSet);
  ASSERT_NE(operation, 0u);
  EXPECT_EQ(ReadU32(kSet + 20), operation);
  EXPECT_EQ(tavo::online::foundation::SocketOperationGetEvent(operation), 0u);
  EXPECT_EQ(core::WaitForSocketOperations(kSet, 0), 0u);
  core::ReleaseSocketOperation(kSet, operation);
  // The teardown gives back the operation's record before and the section now, nothing else.
  const uint32_t section = ReadU32(kSet);
  releases_.clear();
  core::SocketOperationSetDestroy(kSet);
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{section - 4, section, 8}}));
  EXPECT_EQ(ReadU32(kSet), 0u);
  EXPECT_EQ(ReadU32(kSet + 56), 0u);
}

TEST_F(OnlineLocksReviewTest, ASocketSetWithItsEventsReleasesTheBlockAndTheSectionAtTeardown) {
  EXPECT_EQ(so::SocketEventSetInit(kSet), kSet);
  const uint32_t events = ReadU32(kSet + 56);
  ASSERT_NE(events, 0u);
  const uint32_t operation = core::AllocateSocketOperation(kSet);
  EXPECT_EQ(tavo::online::foundation::SocketOperationGetEvent(operation), ReadU32(events));
  core::ReleaseSocketOperation(kSet, operation);
  const uint32_t section = ReadU32(kSet);
  releases_.clear();
  core::SocketOperationSetDestroy(kSet);
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{events - 8, events - 4, 9},
                                                 {section - 4, section, 8}}));
  EXPECT_EQ(ReadU32(kSet + 56), 0u);
}

TEST_F(OnlineLocksReviewTest, ALockObjectsSectionCarriesItsSourceLineAndAHoldersNone) {
  constexpr uint32_t kLock = 0x82600100;
  constexpr uint32_t kHolder = 0x82600200;
  core::CriticalSectionObjectInit(kLock, 0x40000000);
  core::CriticalSectionHolderInit(kHolder);
  // (total, size, file, line, category) of the two section allocations.
  ASSERT_EQ(allocs_.size(), 2u);
  EXPECT_EQ(allocs_[0], (AllocCall{32, 28, 0, 68, 8}));
  EXPECT_EQ(allocs_[1], (AllocCall{32, 28, 0, 0, 8}));
  core::CriticalSectionRelease(kLock);
  core::CriticalSectionRelease(kHolder);
}

}  // namespace
