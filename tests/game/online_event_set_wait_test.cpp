// The wait on an event set: a time-out reported, a signalled entry returned with its event reset,
// a signalled empty slot passed over, and sets without events refused.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>

#include "game/online_fixture.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/events/slot_registration.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

constexpr uint32_t kSet = 0x82600000;  // 36 bytes
constexpr uint32_t kOut = 0x82600100;
constexpr uint32_t kEmptySet = 0x82600200;

class OnlineThreadsEventSetTest : public OnlineTest {
 protected:
  // The event handle of slot `slot`.
  uint32_t EventOf(uint32_t slot) { return ReadU32(ReadU32(ReadU32(kSet + 20)) + 4 * slot); }
};

TEST_F(OnlineThreadsEventSetTest, ATimeOutOnClearEventsIsReported) {
  so::EventObjectInit(kSet, 2);
  const uint32_t entry = str::EventObjectRegister(kSet, 0, 0);
  ASSERT_NE(entry, 0u);
  PlantU32(kOut, 0xDDDDDDDD);
  EXPECT_FALSE(so::WaitForAnyEvent(kSet, 0, kOut));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
  EXPECT_EQ(ReadU32(kOut), 0xDDDDDDDDu);
}

TEST_F(OnlineThreadsEventSetTest, ASignalledEntryIsReturnedAndItsEventReset) {
  so::EventObjectInit(kSet, 2);
  const uint32_t first = str::EventObjectRegister(kSet, 0, 0);
  const uint32_t second = str::EventObjectRegister(kSet, 0, 0);
  ASSERT_NE(second, 0u);
  str::SlotSignal(second);
  EXPECT_TRUE(so::WaitForAnyEvent(kSet, 0, kOut));
  EXPECT_EQ(ReadU32(kOut), second);
  EXPECT_EQ(str::SlotPoll(second), 0u);  // reset
  str::SlotSignal(first);
  EXPECT_TRUE(so::WaitForAnyEvent(kSet, 0, kOut));
  EXPECT_EQ(ReadU32(kOut), first);
}

TEST_F(OnlineThreadsEventSetTest, ASignalledEmptySlotDoesNotEndTheWait) {
  so::EventObjectInit(kSet, 2);
  const uint32_t entry = str::EventObjectRegister(kSet, 0, 0);  // slot 0; slot 1 stays empty
  ASSERT_NE(entry, 0u);
  vdk::kernel::SetEvent(EventOf(1));
  PlantU32(kOut, 0);
  EXPECT_FALSE(so::WaitForAnyEvent(kSet, 0, kOut));  // slot 1 passed over, then the time-out
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
  EXPECT_EQ(ReadU32(kOut), 0u);

  vdk::kernel::SetEvent(EventOf(1));
  str::SlotSignal(entry);
  EXPECT_TRUE(so::WaitForAnyEvent(kSet, 0, kOut));
  EXPECT_EQ(ReadU32(kOut), entry);
}

TEST_F(OnlineThreadsEventSetTest, ASetWithoutEventsOrWithTooManyIsRefused) {
  PlantU32(kOut, 0x0BADu);
  EXPECT_FALSE(so::WaitForAnyEvent(kEmptySet, 0xFFFFFFFF, kOut));  // zeroed: no events
  EXPECT_EQ(ser::GetLastSystemError(), 0xE0000002u);
  so::EventObjectInit(kSet, 2);
  PlantU16(kSet + 32, 65);  // a count past one platform wait
  EXPECT_FALSE(so::WaitForAnyEvent(kSet, 0xFFFFFFFF, kOut));
  EXPECT_EQ(ReadU32(kOut), 0x0BADu);
}

}  // namespace
