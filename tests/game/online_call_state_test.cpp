// Call state rules and the call record's accessors.
#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/machines/call_state.h"

namespace {

namespace foundation = tavo::online::foundation;

// Call record fields: flags +8, state +12, call id +48, connection +52, its
// word +56, time stamp +64.
constexpr uint32_t kCall = 0x82600000;

// Checks which moves between call states are allowed, and the accessors that read and write a call
// record at a fixed guest address. The record tests pair an accessor with a direct plant or read
// of the same word, so they pin field offsets as well as behaviour. The call id test plants
// neither the id nor the time stamp first, so both must start out unset.
class CallStateTest : public OnlineTest {};

TEST_F(CallStateTest, OnlyTheMachinesMovesAreAllowed) {
  // Allowed (from, to): Idle -> InProgress -> an end state -> Idle.
  const std::set<std::pair<uint32_t, uint32_t>> kAllowed{{0, 1}, {1, 2}, {1, 3}, {1, 4},
                                                         {2, 0}, {3, 0}, {4, 0}};
  // Runs two past the last state, 4, so unknown values are tried on both sides. Of the 49 pairs
  // only 7 pass; staying put (1 to 1) and skipping ahead (0 to 2) are refused.
  for (uint32_t from = 0; from <= 6; ++from) {
    for (uint32_t to = 0; to <= 6; ++to) {
      EXPECT_EQ(foundation::IsCallStateTransitionAllowed(from, to), kAllowed.contains({from, to}))
          << from << " -> " << to;
    }
  }
  EXPECT_FALSE(foundation::IsCallStateTransitionAllowed(0xFFFFFFFF, 0));
}

TEST_F(CallStateTest, EndedStatesAndTheirNames) {
  for (uint32_t state = 0; state <= 5; ++state) {
    PlantU32(kCall + 12, state);
    const bool ended = state >= 2 && state <= 4;
    EXPECT_EQ(foundation::IsCallStateEnded(state), ended) << state;
    EXPECT_EQ(foundation::CallContextHasEnded(kCall), ended) << state;
  }
  std::set<std::string> names;
  for (uint32_t state = 0; state <= 4; ++state) {
    names.insert(ReadString(foundation::CallStateName(state)));
  }
  // A sixth name means the five states differ from each other and from the out-of-range name; any
  // duplicate would shrink the set.
  names.insert(ReadString(foundation::CallStateName(5)));
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(foundation::CallStateName(5), foundation::CallStateName(0x80000000));
}

TEST_F(CallStateTest, FlagsAreSetClearedAndTestedAsBitSets) {
  PlantU32(kCall + 8, 0x10);
  EXPECT_EQ(foundation::CallContextSetFlags(kCall, 0x3), 0x13u);
  EXPECT_TRUE(foundation::CallContextHasFlags(kCall, 0x3));
  EXPECT_TRUE(foundation::CallContextHasFlags(kCall, 0));
  foundation::CallContextClearFlags(kCall, 0x1);
  EXPECT_EQ(ReadU32(kCall + 8), 0x12u);
  // Every asked bit must be set: 0x12 & 0x3 leaves 0x2, so one match out of two is not enough. By
  // the same rule an empty mask passes.
  EXPECT_FALSE(foundation::CallContextHasFlags(kCall, 0x3));
  EXPECT_TRUE(foundation::CallContextHasFlags(kCall, 0x2));
}

TEST_F(CallStateTest, CallIdConnectionAndTimeStamp) {
  EXPECT_FALSE(foundation::CallContextHasCallId(kCall));
  foundation::CallContextSetCallId(kCall, 77);
  EXPECT_EQ(ReadU32(kCall + 48), 77u);
  EXPECT_TRUE(foundation::CallContextHasCallId(kCall));
  EXPECT_EQ(foundation::CallContextGetCallId(kCall), 77u);

  foundation::CallContextBindConnection(kCall, 0x82700000, 0xABCD);
  EXPECT_EQ(ReadU32(kCall + 52), 0x82700000u);
  EXPECT_EQ(ReadU32(kCall + 56), 0xABCDu);
  EXPECT_EQ(foundation::CallContextGetConnection(kCall), 0x82700000u);
  EXPECT_EQ(foundation::CallContextGetConnectionTag(kCall), 0xABCDu);

  EXPECT_FALSE(foundation::CallContextIsStampedBefore(kCall, 0xFFFFFFFFFFFFFFFF));  // unset
  // The low word of this stamp is zero, so a 32-bit comparison would wrongly place it before 5. An
  // equal time does not count as before.
  PlantU64(kCall + 64, 0x100000000);
  EXPECT_TRUE(foundation::CallContextIsStampedBefore(kCall, 0x100000001));
  EXPECT_FALSE(foundation::CallContextIsStampedBefore(kCall, 0x100000000));
  EXPECT_FALSE(foundation::CallContextIsStampedBefore(kCall, 5));
}

}  // namespace
