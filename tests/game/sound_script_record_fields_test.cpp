// The record field accessors: loads and stores at record + offset, directly and through the
// pointer held there, and the twins of each family.
#include <gtest/gtest.h>

#include "sound/script/record_fields/record_fields_api.h"
#include "support/guest_test.h"

namespace {

using namespace tavo::sound::script;

// Plants a small record of known words and one target word, then checks the accessors against
// values worked out by hand. Guest memory is read as big-endian, so a byte or 16-bit access meets
// the high end of the word at that offset. Twins run through one loop with the same expectation,
// so one that drifts from its family fails beside it.
class ScriptRecordFieldsTest : public GuestTest {
 protected:
  static constexpr uint32_t kRecord = 0x40000000;
  static constexpr uint32_t kTarget = 0x40000100;
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kRecord, 0x1000);
    PlantU32(kRecord + 0, 0x11223344);
    PlantU32(kRecord + 4, 0x00000100);
    PlantU32(kRecord + 8, kTarget);
    PlantU32(kRecord + 12, 0xFFFF0000);
    PlantFloat(kRecord + 16, 0.1f);
    PlantU32(kTarget, 0xCAFEF00D);
  }
};

TEST_F(ScriptRecordFieldsTest, LoadsAndTheirTwinsAgree) {
  uint32_t (*const words[])(uint32_t, uint32_t) = {GetFieldWord, GetFieldWordB, GetFieldWordC,
                                                   GetFieldWordD, GetFieldWordE};
  for (auto get : words)
    EXPECT_EQ(get(kRecord, 4), 0x100u);
  // The word at +12 is 0xFFFF0000, so the halfword there is 0xFFFF; 65535 also shows that it is
  // zero-extended, not sign-extended.
  for (auto get : {GetFieldU16, GetFieldU16B})
    EXPECT_EQ(get(kRecord, 12), 65535u);
  EXPECT_EQ(GetFieldBool(kRecord, 4), 1u);
  // SetUp plants nothing at +20, so this relies on the committed memory reading as zero.
  EXPECT_EQ(GetFieldBool(kRecord, 20), 0u);
  EXPECT_EQ(GetFieldFloat(kRecord, 16), static_cast<double>(0.1f));
  for (auto get : {GetFieldDerefWordA, GetFieldDerefWordB, GetFieldDerefWordC}) {
    EXPECT_EQ(get(kRecord, 8), 0xCAFEF00Du);
  }
  EXPECT_EQ(GetFieldDerefU16(kRecord, 8), 0xCAFEu);
  // Overwrites the target word, so the 0xCAFEF00D checks must come before it.
  PlantFloat(kTarget, -3.5f);
  EXPECT_EQ(GetFieldDerefFloat(kRecord, 8), -3.5);
  EXPECT_EQ(GetSecondWordA(kRecord), 0x100u);
  EXPECT_EQ(GetSecondWordB(kRecord), 0x100u);
  EXPECT_EQ(GetThirdWord(kRecord), kTarget);
  EXPECT_EQ(GetThirdWordAddress(kRecord), kRecord + 8);
  EXPECT_EQ(GetRecordWord3(kRecord), 0xFFFF0000u);
  EXPECT_EQ(RecordSecondWordIsNull(kRecord), 0u);
  PlantU32(kRecord + 4, 0);
  EXPECT_EQ(RecordSecondWordIsNull(kRecord), 1u);
}

TEST_F(ScriptRecordFieldsTest, Stores) {
  for (auto set : {SetFieldU16A, SetFieldU16B}) {
    PlantU32(kRecord + 20, 0xAAAAAAAA);
    set(kRecord, 21, 0x12345678);
    // Offset 21 is odd: the low half 0x5678 lands in bytes 21 and 22, and the 0xAA bytes on both
    // sides survive.
    EXPECT_EQ(ReadU32(kRecord + 20), 0xAA5678AAu);
  }
  for (auto set : {SetFieldWord, SetFieldWordB}) {
    set(kRecord, 24, 0x01020304);
    EXPECT_EQ(ReadU32(kRecord + 24), 0x01020304u);
    set(kRecord, 24, 0);
  }
  SetFieldFloat(kRecord, 28, 0.1);  // the nearest single
  EXPECT_EQ(ReadFloat(kRecord + 28), 0.1f);
  StoreFloatSingle(kRecord + 32, 1.0 / 3.0);
  EXPECT_EQ(ReadFloat(kRecord + 32), 1.0f / 3.0f);
  CopyFieldWord(kRecord, 0, kRecord, 0);
  EXPECT_EQ(ReadU32(kRecord), 0x11223344u);
  CopyFieldWord(kRecord, 36, kRecord, 0);
  EXPECT_EQ(ReadU32(kRecord + 36), 0x11223344u);
  EXPECT_EQ(CopyFieldWordB(kRecord, 40, kRecord, 12), 0xFFFF0000u);
  EXPECT_EQ(ReadU32(kRecord + 40), 0xFFFF0000u);
  PlantU32(kRecord + 4, 0xFFFFFFFF);
  ClearFlagByteAfterFirstWord(kRecord);
  // Only the byte at +4, the top one of the word, is zeroed.
  EXPECT_EQ(ReadU32(kRecord + 4), 0x00FFFFFFu);
  SoundNoOpE();
}

}  // namespace
