// The friend list (16 bytes: last refresh tick, friend count, the records buffer, the ids) over
// the system layer's friends service and a driven millisecond tick.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/services/achievements_api.h"
#include "support/guest_test.h"

namespace {

namespace svc = tavo::frontend::services;
using vdk::GuestPtr;

constexpr uint32_t kList = 0x48000000;
constexpr uint32_t kRecords = 0x48001000;
constexpr uint32_t kIds = 0x48008000;
// The sign-in block: the active user at +320, the online ids at +352 (the default, then 0..3).
constexpr uint32_t kActiveUser = 0x82B62000 + 320;
constexpr uint32_t kXuidTable = 0x82B62000 + 352;

class FriendListTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(0x48000000, 0x10000);
    StartCheckingHeaps(8);
    InstallRegisteredFunctions();
    for (uint32_t i = 0; i < 5; ++i)
      PlantU64(kXuidTable + 8 * i, 0x0009000000000100u + i);
  }
  void TearDown() override {
    svc::SetPlatformTickOverride(false, 0);
    StopCheckingHeaps();
    GuestTest::TearDown();
  }
  GuestPtr<svc::FriendList> list() const { return GuestPtr<svc::FriendList>(kList); }
  void Construct(uint32_t tick) {
    svc::SetPlatformTickOverride(true, tick);
    svc::ConstructFriendList(list());
  }
};

TEST_F(FriendListTest, ConstructionStartsEmptyAtTheCurrentTick) {
  PlantBytes(kList, std::vector<uint8_t>(16, 0xAA));
  Construct(5000);
  EXPECT_EQ(ReadU32(kList), 5000u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  EXPECT_EQ(ReadU32(kList + 12), 0u);
}

TEST_F(FriendListTest, ARefreshWithinASecondOfTheLastChangesNothing) {
  struct Case {
    uint32_t last, now;
    bool asks;
  };
  const Case cases[] = {
      {10000, 10500, false},     {10000, 11000, false},
      {10000, 11001, true},      {0xFFFFFE00, 0x100, false},  // the tick wrapped: 768 ms
      {0xFFFFFE00, 0x200, true},                              // 1024 ms
  };
  for (const Case& c : cases) {
    Construct(c.last);
    PlantU32(kList + 4, 77);
    svc::SetPlatformTickOverride(true, c.now);
    EXPECT_TRUE(svc::RefreshFriendList(list(), 0, true)) << c.now;
    EXPECT_EQ(ReadU32(kList), c.asks ? c.now : c.last) << c.now;
    // A refresh that asked found no friends: only the active user's id.
    EXPECT_EQ(ReadU32(kList + 4), c.asks ? 0u : 77u) << c.now;
    svc::DestroyFriendList(list());
  }
}

TEST_F(FriendListTest, WithNoFriendsTheListHoldsOnlyTheActiveUserWhenAsked) {
  PlantU32(kActiveUser, 2);
  Construct(0);
  svc::SetPlatformTickOverride(true, 2000);
  ASSERT_TRUE(svc::RefreshFriendList(list(), 1, true));
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  ASSERT_NE(ReadU32(kList + 12), 0u);
  // The active user's id (user 2: entry 3), whatever user's friends were asked for.
  EXPECT_EQ(ReadU64(ReadU32(kList + 12)), 0x0009000000000103u);
  svc::DestroyFriendList(list());
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  EXPECT_EQ(ReadU32(kList + 12), 0u);
}

TEST_F(FriendListTest, AFailedRefreshLeavesAnEmptyList) {
  Construct(0);
  PlantU32(kList + 4, 9);
  svc::SetPlatformTickOverride(true, 2000);
  // No friends and the user's own id not asked for: the enumeration's end is a failure.
  EXPECT_FALSE(svc::RefreshFriendList(list(), 0, false));
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  EXPECT_EQ(ReadU32(kList + 12), 0u);
}

TEST_F(FriendListTest, FriendsWithARequestPendingAreLeftOut) {
  struct Case {
    uint64_t id;
    uint32_t state;
    bool kept;
  };
  const Case cases[] = {
      {0x11, 0x00000000, true}, {0x22, 0x80000000, false}, {0x33, 0x40000000, false},
      {0x44, 0x3FFFFFFF, true}, {0x55, 0xC0000000, false}, {0x66, 0x00000001, true},
  };
  const uint32_t count = sizeof(cases) / sizeof(cases[0]);
  std::vector<uint64_t> expected;
  for (uint32_t i = 0; i < count; ++i) {
    PlantU64(kRecords + 196 * i, cases[i].id);
    PlantU32(kRecords + 196 * i + 24, cases[i].state);
    if (cases[i].kept) expected.push_back(cases[i].id);
  }
  PlantBytes(kIds, std::vector<uint8_t>(8 * count, 0));
  ASSERT_EQ(svc::CollectAcceptedFriends(kRecords, count, kIds), expected.size());
  for (uint32_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(ReadU64(kIds + 8 * i), expected[i]);
  EXPECT_EQ(ReadU64(kIds + 8 * expected.size()), 0u);
}

}  // namespace
