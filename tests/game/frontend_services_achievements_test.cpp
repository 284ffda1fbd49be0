// The achievement list (its method table of our own entries at 0x82831C00, the table words at
// 0x82B65000), its read window and completion, the unlocked query, and the progress statistic's
// view record.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>

#include "frontend/services/achievements_api.h"
#include "frontend/services/signin_records.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace svc = tavo::frontend::services;
using vdk::GuestPtr;

constexpr uint32_t kList = 0x48000000;
constexpr uint32_t kTask = 0x48000100;
constexpr uint32_t kView = 0x48000200;
constexpr uint32_t kProperty = 0x48000220;
constexpr uint32_t kTable = 0x82B65000;
constexpr uint32_t kMethods = 0x82831C00;
// The sign-in block: the active user at +320, the online mask at +336, the first signed-in user
// at +348.
constexpr uint32_t kLiveUserMask = 0x82B62000 + 336;

class AchievementListTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(0x48000000, 0x10000);
    StartCheckingHeaps(8);
    InstallRegisteredFunctions();
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  GuestPtr<svc::AchievementList> MakeList(uint32_t capacity) {
    return svc::ConstructAchievementList(GuestPtr<svc::AchievementList>(kList), capacity);
  }
  // Detail record i of the list's buffer: the id at +0, the flags at +32.
  void PlantDetail(uint32_t i, uint32_t id, uint32_t flags) {
    const uint32_t record = ReadU32(kList + 12) + 36 * i;
    PlantU32(record, id);
    PlantU32(record + 32, flags);
  }
};

TEST_F(AchievementListTest, ConstructionWritesTheTableAndReservesFiveHundredBytesAnAchievement) {
  const auto list = MakeList(12);
  EXPECT_EQ(ReadU32(kList), kTable);
  for (uint32_t slot = 0; slot < 9; ++slot)
    EXPECT_EQ(ReadU32(kTable + 4 * slot), kMethods + 4 * slot);
  EXPECT_EQ(ReadU32(kList + 4), 12u);
  EXPECT_EQ(ReadU8(kList + 8), 0u);
  EXPECT_NE(ReadU32(kList + 12), 0u);
  EXPECT_EQ(ReadU32(kList + 16), 0u);
  // The slots answer through the table.
  EXPECT_EQ(svc::kGetAchievementListCapacityMethod(list), 12u);
  EXPECT_EQ(svc::kIsAchievementListLoadedMethod(list), 0u);
  svc::kAchievementListDeleteMethod(list, 0);
  EXPECT_EQ(ReadU32(kList + 12), 0u);
}

TEST_F(AchievementListTest, UnlockedIsAskedOfTheFirstMatchingRecordOnceLoaded) {
  const auto list = MakeList(4);
  PlantDetail(0, 7, 0x10000);
  PlantDetail(1, 9, 0x0FFFF);
  PlantDetail(2, 7, 0);  // a second record of 7: the first decides
  PlantDetail(3, 11, 0x30000);
  struct Case {
    uint32_t id;
    bool unlocked;
  };
  // Not loaded: false for every id.
  for (const Case c : {Case{7, true}, Case{9, false}, Case{11, true}, Case{5, false}})
    EXPECT_FALSE(svc::kIsAchievementUnlockedMethod(list, c.id)) << c.id;
  PlantU8(kList + 8, 1);
  for (const Case c : {Case{7, true}, Case{9, false}, Case{11, true}, Case{5, false}})
    EXPECT_EQ(svc::kIsAchievementUnlockedMethod(list, c.id), c.unlocked) << c.id;
  svc::DestroyAchievementList(list);
}

TEST_F(AchievementListTest, AReadIsRefusedWhileOneIsUnderWayOrForAUserNotOnline) {
  const auto list = MakeList(12);
  PlantU8(kList + 8, 1);
  struct Case {
    uint32_t live_mask;
    uint32_t handle;
    uint32_t user;
  };
  const Case cases[] = {
      {0x1, 0x1234, 0},             // a read under way
      {0x1, 0, 1},                  // user 1 not online
      {0xFFFFFFFF, 0, 4},           // no such user
      {0xFFFFFFFF, 0, 0xFFFFFFFF},  // nobody signed in (the first signed-in user is -1)
  };
  for (const Case& c : cases) {
    PlantU32(kLiveUserMask, c.live_mask);
    PlantU32(kList + 16, c.handle);
    svc::kReadAchievementsMethod(list, c.user, 0, 12);
    EXPECT_EQ(ReadU8(kList + 8), 1u) << c.user;  // loaded keeps its value
    EXPECT_EQ(ReadU32(kList + 16), c.handle) << c.user;
  }
  PlantU32(kList + 16, 0);
  svc::DestroyAchievementList(list);
}

TEST_F(AchievementListTest, TheReadWindowStaysInsideTheBuffer) {
  struct Case {
    uint32_t capacity, first, count, expected;
  };
  const Case cases[] = {
      {12, 0, 12, 12}, {12, 0, 100, 12},       {12, 5, 3, 3}, {12, 11, 12, 11},
      {12, 12, 1, 0},  {12, 0xFFFFFFFF, 1, 0}, {0, 0, 5, 0},  {1, 0, 0xFFFFFFFF, 1},
  };
  for (const Case& c : cases) {
    const uint32_t count = svc::BoundAchievementReadCount(c.capacity, c.first, c.count);
    EXPECT_EQ(count, c.expected) << c.capacity << " " << c.first << " " << c.count;
    // 36 x first plus 500 per record never passes capacity x 500.
    if (count != 0) {
      EXPECT_LE(uint64_t{36} * c.first + uint64_t{500} * count, uint64_t{500} * c.capacity);
    }
  }
}

TEST_F(AchievementListTest, ACompletedReadClosesItsEnumerationWhetherItSucceededOrNot) {
  const auto list = MakeList(12);
  struct Case {
    uint32_t result;
    uint8_t loaded;
  };
  for (const Case c : {Case{5, 0}, Case{0, 1}}) {
    PlantU8(kList + 8, 0);
    vdk::guest::StackLocal<vdk::be_u32> handle;
    ASSERT_EQ(vdk::kernel::NtCreateEvent(handle.ptr(), 0, 1, 0), 0u);
    PlantU32(kList + 16, *handle);
    PlantU32(kTask + 20, c.result);  // the task's result word
    svc::OnAchievementsRead(list, kTask);
    EXPECT_EQ(ReadU32(kList + 16), 0u) << c.result;
    EXPECT_EQ(ReadU8(kList + 8), c.loaded) << c.result;
    EXPECT_NE(vdk::kernel::NtClose(*handle), 0u) << "the enumeration is closed";
  }
  svc::DestroyAchievementList(list);
}

// A list whose buffer cannot be had (500 bytes an achievement past 32 bits, or past the heap)
// says so and refuses its reads; it answers "not unlocked" to every id.
TEST_F(AchievementListTest, AListWithNoBufferRefusesItsReadsAndSaysSo) {
  PlantU32(kLiveUserMask, 0x1);
  for (const uint32_t capacity : {0x01000000u, 0x00100000u}) {
    tavo::test::LogCapture log;
    const auto list = MakeList(capacity);
    EXPECT_EQ(ReadU32(kList + 12), 0u) << capacity;
    EXPECT_TRUE(log.Contains("reads are refused")) << capacity;
    PlantU8(kList + 8, 1);
    svc::kReadAchievementsMethod(list, 0, 0, 12);
    EXPECT_EQ(ReadU32(kList + 16), 0u) << capacity;
    EXPECT_EQ(ReadU8(kList + 8), 1u) << capacity;
    EXPECT_FALSE(svc::kIsAchievementUnlockedMethod(list, 0)) << capacity;
    svc::DestroyAchievementList(list);
  }
}

using ProgressStatisticTest = AchievementListTest;

TEST_F(ProgressStatisticTest, TheViewRecordIsViewOneWithTheTotalAsA64BitInteger) {
  struct Case {
    uint32_t value;
    uint64_t stored;
  };
  for (const Case c : {Case{0, 0}, Case{1234, 1234}, Case{0xFFFFFFFF, 4294967295u}}) {
    PlantBytes(kProperty, std::vector<uint8_t>(24, 0xEE));
    svc::BuildProgressView(GuestPtr<tavo::frontend::services::StatsWriteView>(kView),
                           GuestPtr<tavo::frontend::services::StatsProperty>(kProperty), c.value);
    EXPECT_EQ(ReadU32(kView), 1u);      // view id
    EXPECT_EQ(ReadU32(kView + 4), 1u);  // one property
    EXPECT_EQ(ReadU32(kView + 8), kProperty);
    EXPECT_EQ(ReadU32(kProperty), 0x20000003u);
    EXPECT_EQ(ReadU8(kProperty + 8), 2u);  // a 64-bit integer
    EXPECT_EQ(ReadU64(kProperty + 16), c.stored) << c.value;
  }
}

}  // namespace
