// The small routines among the animation routines: the save and restore of four record words,
// the float negation, the word getters, the integer-pair entry and the fixed-result entries,
// each reached by its guest address (and by its callers' names).
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "render/context/context_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;

constexpr uint32_t kRecord = 0x82950000;

// The registered functions are installed so that a routine can be called through its guest
// address. A test may then put a double over one of them, which has to happen after SetUp.
class SmallRoutinesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(SmallRoutinesTest, SaveOverridesFourWordsAndRestoreGivesThemBack) {
  std::vector<uint32_t> hooked;
  RegisterDouble(render::context::kRecordWordsRestored,
                 [&](uint32_t record) { hooked.push_back(record); });
  // Six distinct words, one more on either side of the four that are exchanged. After the restore
  // the same loop finds a swapped word as well as a write to +52 or +72.
  for (uint32_t offset = 52; offset <= 72; offset += 4)
    PlantU32(kRecord + offset, 0x1000 + offset);  // +56 = 0x1038 ... +68 = 0x1044
  // The override words must be stored before the save, which reads them from where this call
  // leaves them. Its second word goes to +64 and its third to +60, so the middle pair is crossed.
  animation::kStoreMarkedPassWords(0xA1, 0xA2, 0xA3, 0xA4);
  animation::kSaveAndOverrideRecordWords(kRecord);
  // The override words go to +56, +64, +60, +68 in that order.
  EXPECT_EQ(ReadU32(kRecord + 56), 0xA1u);
  EXPECT_EQ(ReadU32(kRecord + 64), 0xA2u);
  EXPECT_EQ(ReadU32(kRecord + 60), 0xA3u);
  EXPECT_EQ(ReadU32(kRecord + 68), 0xA4u);
  // The save words hold +68, +60, +64, +56.
  EXPECT_EQ(ReadU32(0x82BD6D7C), 0x1044u);
  EXPECT_EQ(ReadU32(0x82BD6D80), 0x103Cu);
  EXPECT_EQ(ReadU32(0x82BD6D84), 0x1040u);
  EXPECT_EQ(ReadU32(0x82BD6D88), 0x1038u);
  // The hook belongs to the restore alone. It has not run after the save, and it runs once, with
  // the record, after the words are put back.
  EXPECT_TRUE(hooked.empty());
  animation::kRestoreRecordWords(kRecord);
  for (uint32_t offset = 52; offset <= 72; offset += 4)
    EXPECT_EQ(ReadU32(kRecord + offset), 0x1000 + offset) << offset;
  EXPECT_EQ(hooked, std::vector<uint32_t>{kRecord});
}

TEST_F(SmallRoutinesTest, ViewportNamesAreTheSaveAndRestore) {
  PlantU32(kRecord + 56, 7);
  animation::kStoreMarkedPassWords(1, 2, 3, 4);
  animation::kEnterOverlayViewport(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 56), 1u);
  animation::kLeaveOverlayViewport(kRecord);  // the renderer's empty hook is registered
  EXPECT_EQ(ReadU32(kRecord + 56), 7u);
  // Pins each name to its guest address at compile time, so a name moved to another routine stops
  // the build instead of failing at run time.
  static_assert(animation::kEnterOverlayViewport.kAddress == 0x8211D728);
  static_assert(animation::kLeaveOverlayViewport.kAddress == 0x8211D790);
}

TEST_F(SmallRoutinesTest, NegateFloatFlipsTheSignBit) {
  // Compared as bits because 0.0f == -0.0f holds for floats. A negation written as 0 - x would
  // give +0 here and pass a float comparison.
  EXPECT_EQ(std::bit_cast<uint32_t>(animation::kNegateFloat(0.0f)), 0x80000000u);
  EXPECT_EQ(std::bit_cast<uint32_t>(animation::kNegateFloat(-0.0f)), 0u);
  EXPECT_EQ(animation::kNegateFloat(1.5f), -1.5f);
  EXPECT_EQ(animation::kNegateFloat(-std::numeric_limits<float>::infinity()),
            std::numeric_limits<float>::infinity());
  // A NaN is unequal to itself, so only its bits can be checked. The payload 0x1234 has to survive
  // while 0x7FC becomes 0xFFC.
  const float nan = std::bit_cast<float>(0x7FC01234u);
  EXPECT_EQ(std::bit_cast<uint32_t>(animation::kNegateFloat(nan)), 0xFFC01234u);
}

TEST_F(SmallRoutinesTest, WordGettersByAddressAndByTheirOtherNames) {
  PlantU32(kRecord, 0xDEADBEEF);
  PlantU32(kRecord + 4, 0x0BADF00D);
  EXPECT_EQ(animation::kGetWord0(kRecord), 0xDEADBEEFu);
  EXPECT_EQ(animation::kGetWord4(kRecord), 0x0BADF00Du);
  EXPECT_EQ(animation::kGetRecordWord0(kRecord), animation::kGetWord0(kRecord));
  EXPECT_EQ(animation::kGetRecordWord1(kRecord), animation::kGetWord4(kRecord));
}

TEST_F(SmallRoutinesTest, IntegerPairGoesToTheCurrentRecord) {
  uint32_t applied_record = 0, applied_pair = 0;
  // The two doubles stand at either end of the routine: one supplies the current record, the other
  // notes what it is given. The pair must arrive as the address that was passed in, next to that
  // record.
  RegisterDouble<uint32_t()>(animation::kGetCurrentAnimationRecord.kAddress,
                             []() { return 0x82960000u; });
  RegisterDouble<void(uint32_t, uint32_t)>(animation::kApplyPairToRecord.kAddress,
                                           [&](uint32_t record, uint32_t pair) {
                                             applied_record = record;
                                             applied_pair = pair;
                                           });
  animation::kApplyAnimationPair(0x82950040);
  EXPECT_EQ(applied_record, 0x82960000u);
  EXPECT_EQ(applied_pair, 0x82950040u);
}

TEST_F(SmallRoutinesTest, FixedResultEntries) {
  struct Case {
    uint32_t address;
    uint64_t r3;
  };
  // The expected values are 64 bits wide: the all-ones result must fill the whole register, and
  // the small ones must clear its upper half, which the loop sets to a nonzero pattern beforehand.
  const Case cases[] = {
      {0x82140798, 0}, {0x821407A0, 0}, {0x821407A8, 0}, {0x821407C0, 0},
      {0x821407D0, ~uint64_t{0}}, {0x821407D8, 0}, {0x821407E8, 0}, {0x821407F0, 0},
      {0x821407F8, 1}, {0x82140D78, 3}, {0x82140DA8, 3},
  };
  for (const Case& c : cases) {
    ctx().r3.u64 = 0x123456789ABCDEF0;
    ctx().r4.u64 = 0x55;
    CallRaw(c.address);
    EXPECT_EQ(ctx().r3.u64, c.r3) << std::hex << c.address;
    EXPECT_EQ(ctx().r4.u64, 0x55u) << std::hex << c.address;
  }
  // These entries return nothing, so the caller's r3 must come back unchanged. A routine answering
  // 0 would fail here although it looks just as empty.
  for (const uint32_t address : {0x821407B0u, 0x821407B8u, 0x821407E0u}) {
    ctx().r3.u64 = 0x123456789ABCDEF0;
    CallRaw(address);
    EXPECT_EQ(ctx().r3.u64, 0x123456789ABCDEF0u) << std::hex << address;
  }
  EXPECT_EQ(animation::kDiscardPath(), 0u);
}

}  // namespace
}  // namespace tavo::test
