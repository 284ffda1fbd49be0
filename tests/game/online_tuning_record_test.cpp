// The tuning record: its defaults, the float switched at the count, its setters, its destructor
// and the holder's records.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/foundation/classes/tuning_record.h"

namespace {

namespace fw = tavo::online::foundation;
using namespace tavo::test::online_members;

using TuningRecordTest = MembersTest;

TEST_F(TuningRecordTest, AFreshTuningRecordReadsItsDefaults) {
  // The marker goes in before the init, since a default written to that byte would replace 0x5A
  // and fail the read below.
  PlantU8(kObject + 76, 0x5A);  // byte A is left as it was
  EXPECT_EQ(fw::TuningRecordInit(kObject), kObject);
  EXPECT_EQ(fw::TuningGetValueA(kObject), 20u);
  EXPECT_EQ(fw::TuningGetValueB(kObject), 1000u);
  EXPECT_EQ(fw::TuningGetValueC(kObject), 5000u);
  EXPECT_EQ(fw::TuningGetValueD(kObject), 8u);
  EXPECT_EQ(fw::TuningGetSwitchCount(kObject), 50u);
  EXPECT_EQ(fw::TuningGetValueE(kObject), 250u);
  EXPECT_EQ(fw::TuningGetValueF(kObject), 50u);
  EXPECT_EQ(fw::TuningGetByteB(kObject), 1u);
  EXPECT_EQ(ReadU8(kObject + 76), 0x5Au);
  EXPECT_EQ(ReadU32(kObject + 40), 20u);  // value A's place
  EXPECT_EQ(ReadU32(kObject + 64), 50u);  // the switch count's place
  EXPECT_EQ(ReadU32(kObject + 84), 0u);   // no listener
  // With the listener word at zero, the notification answers 0.
  EXPECT_EQ(fw::TuningNotifyListener(kObject, 5), 0u);
}

TEST_F(TuningRecordTest, TuningFloatSwitchesAtTheCount) {
  fw::TuningRecordInit(kObject);
  const float below = fw::TuningGetFloatBelow(kObject);
  const float from = fw::TuningGetFloatFrom(kObject);
  EXPECT_EQ(from, 1.0f);
  EXPECT_EQ(fw::TuningFloatFor(49, kObject), below);
  EXPECT_EQ(fw::TuningFloatFor(50, kObject), from);
  // One past the largest 16-bit count, so even 0xFFFF is below it; a switch count cut to 16 bits
  // would become 0 and give the other float.
  PlantU32(kObject + 64, 0x10000);
  EXPECT_EQ(fw::TuningFloatFor(0xFFFF, kObject), below);
  // No count is below zero, so every count now gets the upper float, 0 included.
  fw::TuningSetSwitchCount(kOther, kObject, 0);
  for (const uint16_t count : {0, 1, 49, 0xFFFF})
    EXPECT_EQ(fw::TuningFloatFor(count, kObject), from);
}

TEST_F(TuningRecordTest, TuningSettersAlwaysSucceedWithLine27) {
  fw::TuningRecordInit(kObject);
  for (const uint32_t value : {0u, 7u, 0xFFFFFFFFu}) {
    // Cleared on each pass, so the success word must come from this call and not from the one
    // before.
    PlantU32(kOther, 0);
    fw::TuningSetValueC(kOther, kObject, value);
    EXPECT_EQ(ReadU32(kOther), 0x00010001u);
    EXPECT_EQ(ReadU32(kOther + 8), 27u);
    EXPECT_EQ(fw::TuningGetValueC(kObject), value);
  }
  fw::TuningSetFloatBelow(kOther, kObject, 0.25f);
  EXPECT_EQ(ReadFloat(kObject + 56), 0.25f);
  EXPECT_EQ(ReadU32(kOther), 0x00010001u);
}

TEST_F(TuningRecordTest, TheTuningRecordsDestructorOnlyResetsItsFlaggedValue) {
  fw::TuningRecordInit(kObject);
  // Taken before the word at +16 is overwritten: the reset must put that word back and leave the
  // rest of the 88 bytes alone for the two copies to match.
  const auto before = ReadBytes(kObject, 88);
  PlantU32(kObject + 16, 0x1234);  // a derived class's table on the flagged value
  fw::TuningRecordReset(kObject);
  EXPECT_EQ(ReadBytes(kObject, 88), before);
}

TEST_F(TuningRecordTest, TuningHolderRecordsIndexFromTheArray) {
  PlantU32(kObject + 88, kOther);
  // Index 0 answers the holder's own address, not the array's first record.
  EXPECT_EQ(fw::TuningSetRecord(kObject, 0), kObject);
  // Other indexes count from the array's start in 88-byte steps with no one subtracted: 2 gives
  // kOther + 176.
  EXPECT_EQ(fw::TuningSetRecord(kObject, 2), kOther + 2 * 88);
}

}  // namespace
