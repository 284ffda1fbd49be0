// The variable handlers of the current controller slot's settings and of the local clock, and
// the effect parameter fill and the overlay flag reader.
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/time.h>

#include "script/view_control/view_control_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kCurrentSlotByte = 0x82B3CA18;
// Records lie 292 bytes apart and the settings tested here fill the last 32 bytes of each, offsets
// 260 to 291. Slot 5 gives 0x82C8C9EC + 1460 = 0x82C8CFA0.
constexpr uint32_t PadSlotRecord(uint32_t slot) {
  return 0x82C8C9EC + 292 * slot;
}
constexpr uint32_t kValue = 0x82940000;   // a ScriptValue
constexpr uint32_t kSource = 0x82940100;  // another

// The handlers take no slot argument, so the fixture chooses the record through the current-slot
// byte; a test that needs another slot plants that byte again before it calls them.
class VariableHandlerTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The last two tests call their functions by guest address instead of through vc, so the
    // registered functions have to be in place first.
    InstallRegisteredFunctions();
    PlantU8(kCurrentSlotByte, kSlot);
  }
  // Argument order differs from memory order: the type comes third here but is the last word, at
  // +12, behind the three payload words at +0, +4 and +8.
  void PlantValue(uint32_t address, uint32_t w0, uint32_t type, uint32_t w1 = 0, uint32_t w2 = 0) {
    PlantU32(address, w0);
    PlantU32(address + 4, w1);
    PlantU32(address + 8, w2);
    PlantU32(address + 12, type);
  }
  // A slot other than 0 makes the byte and the stride count: a handler that stuck to record 0
  // would miss the planted values.
  static constexpr uint8_t kSlot = 5;
  static constexpr uint32_t kRecord = PadSlotRecord(kSlot);
};

TEST_F(VariableHandlerTest, ScalarSettingsReadAndWriteTheCurrentSlot) {
  using Reader = uint32_t (*)(uint32_t, uint32_t);
  // The 16-bit settings are sign-extended on reading: 0xFFFF comes back as 0xFFFFFFFF, while
  // 0x7FFF keeps its value. Integers are tagged type 6 and floats type 8.
  const struct {
    Reader read;
    Reader write;
    uint32_t offset;
    uint32_t width;   // bytes of the setting
    uint32_t stored;  // planted into the record
    uint32_t read_word;
    uint32_t read_type;
  } cases[] = {
      {vc::ReadPadSlotShortA, vc::WritePadSlotShortA, 272, 2, 0xFFFF, 0xFFFFFFFF, 6},  // -1
      {vc::ReadPadSlotShortB, vc::WritePadSlotShortB, 274, 2, 0x7FFF, 0x7FFF, 6},
      {vc::ReadPadSlotFloatA, vc::WritePadSlotFloatA, 276, 4, 0x3FC00000, 0x3FC00000, 8},
      {vc::ReadPadSlotFloatB, vc::WritePadSlotFloatB, 280, 4, 0xC0000000, 0xC0000000, 8},
      {vc::ReadPadSlotFloatC, vc::WritePadSlotFloatC, 284, 4, 0x3E800000, 0x3E800000, 8},
      {vc::ReadPadSlotWordD, vc::WritePadSlotWordD, 288, 4, 0xDEADBEEF, 0xDEADBEEF, 6},
  };
  for (const auto& c : cases) {
    // Planting a full word at 272 would also overwrite the neighbouring setting at 274, so the
    // width decides the store.
    if (c.width == 2) {
      PlantU16(kRecord + c.offset, static_cast<uint16_t>(c.stored));
    } else {
      PlantU32(kRecord + c.offset, c.stored);
    }
    // Type 0 matches no expected type, so the tag checked below must come from the reader.
    PlantValue(kValue, 0x11111111, 0, 0x22222222, 0x33333333);
    EXPECT_EQ(c.read(0, kValue), 1u) << c.offset;
    EXPECT_EQ(ReadU32(kValue), c.read_word) << c.offset;
    EXPECT_EQ(ReadU32(kValue + 12), c.read_type) << c.offset;
    EXPECT_EQ(ReadU32(kValue + 4), 0x22222222u) << "words 1 and 2 stay";

    // Word 0 of the source whatever its type: a float's bits into a 16-bit setting.
    PlantValue(kSource, std::bit_cast<uint32_t>(1.5f), 8);
    EXPECT_EQ(c.write(0, kSource), 1u) << c.offset;
    if (c.width == 2) {
      EXPECT_EQ(ReadU16(kRecord + c.offset), 0x0000) << "low half of 0x3FC00000";
      // A value wider than 16 bits tells truncation from clamping: 0x0001ABCD must leave 0xABCD,
      // not a limit such as 0x7FFF or 0xFFFF.
      PlantValue(kSource, 0x0001ABCD, 6);
      c.write(0, kSource);
      EXPECT_EQ(ReadU16(kRecord + c.offset), 0xABCD);
    } else {
      EXPECT_EQ(ReadU32(kRecord + c.offset), 0x3FC00000u) << c.offset;
    }
  }
}

TEST_F(VariableHandlerTest, VectorSettingMovesThreeWords) {
  PlantU32(kRecord + 260, 0x3F800000);
  PlantU32(kRecord + 264, 0x7FC00001);  // a NaN's payload intact
  PlantU32(kRecord + 268, 0xFF800000);
  EXPECT_EQ(vc::ReadPadSlotVector(0, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0x3F800000u);
  EXPECT_EQ(ReadU32(kValue + 4), 0x7FC00001u);
  EXPECT_EQ(ReadU32(kValue + 8), 0xFF800000u);
  // Nothing has planted a type into this value, so the vector tag 21 is the reader's own.
  EXPECT_EQ(ReadU32(kValue + 12), 21u);

  PlantValue(kSource, 1, 6, 2, 3);  // the type is not looked at
  EXPECT_EQ(vc::WritePadSlotVector(0, kSource), 1u);
  EXPECT_EQ(ReadU32(kRecord + 260), 1u);
  EXPECT_EQ(ReadU32(kRecord + 264), 2u);
  EXPECT_EQ(ReadU32(kRecord + 268), 3u);
}

TEST_F(VariableHandlerTest, ASlotPastTheRecordsReadsZeroAndWritesNothing) {
  // An out-of-range slot is no failure to the caller: reads and writes still answer 1, but reads
  // deliver zeros and writes are dropped.
  PlantU8(kCurrentSlotByte, 200);
  PlantValue(kValue, 0x11111111, 0, 0x22222222, 0x33333333);
  EXPECT_EQ(vc::ReadPadSlotVector(0, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0u);
  EXPECT_EQ(ReadU32(kValue + 8), 0u);
  EXPECT_EQ(vc::ReadPadSlotWordD(0, kValue), 1u);
  EXPECT_EQ(ReadU32(kValue), 0u);
  PlantValue(kSource, 0x12345678, 6, 1, 2);
  EXPECT_EQ(vc::WritePadSlotWordD(0, kSource), 1u);
  EXPECT_EQ(vc::WritePadSlotVector(0, kSource), 1u);
  // The sweep expects these records to start at zero, as the test plants none of them; a write
  // wrapped or clamped into one of these slots would show up as a non-zero word.
  for (uint32_t slot = 0; slot <= 16; ++slot) {
    EXPECT_EQ(ReadU32(PadSlotRecord(slot) + 288), 0u) << slot;
    EXPECT_EQ(ReadU32(PadSlotRecord(slot) + 260), 0u) << slot;
  }
}

TEST_F(VariableHandlerTest, DateAndTimeNumbers) {
  // The number is (12 * year + month) * 31 + day. It orders dates but does not count days: 28
  // February and 1 March 2026 are adjacent days, yet 4 numbers apart.
  const struct {
    uint32_t y, m, d;
    int32_t number;
  } dates[] = {{2026, 12, 27, (12 * 2026 + 12) * 31 + 27},
               {2026, 2, 28, 753762},
               {2026, 3, 1, 753766},  // 31 numbers a month, whatever its length
               {2027, 1, 1, (12 * 2027 + 1) * 31 + 1}};
  for (const auto& c : dates)
    EXPECT_EQ(vc::LocalDateNumber(c.y, c.m, c.d), c.number);
  // The tightest case for the ordering: 24324 * 31 + 31 = 754075 against 24325 * 31 + 1 = 754076.
  EXPECT_LT(vc::LocalDateNumber(2026, 12, 31), vc::LocalDateNumber(2027, 1, 1));
  EXPECT_EQ(vc::TimeOfDayNumber(0, 0, 0, 0), 0);
  EXPECT_EQ(vc::TimeOfDayNumber(23, 59, 59, 999), 86399999);
  // Milliseconds since midnight: ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
  EXPECT_EQ(vc::TimeOfDayNumber(1, 2, 3, 4), 3723004);
}

TEST_F(VariableHandlerTest, ClockReadersUseTheLocalTime) {
  // Read between two looks at the clock: the answer lies between theirs (the date equal to both
  // unless midnight passed in between).
  const auto before = vdk::kernel::TimeToFields(vdk::kernel::LocalSystemTime());
  EXPECT_EQ(vc::ReadLocalDateNumber(0, kValue), 1u);
  // Copied out at once, because the time reader below overwrites the same value.
  const uint32_t date = ReadU32(kValue);
  EXPECT_EQ(ReadU32(kValue + 12), 6u);
  EXPECT_EQ(vc::ReadLocalTimeOfDay(0, kValue), 1u);
  const int32_t time = static_cast<int32_t>(ReadU32(kValue));
  EXPECT_EQ(ReadU32(kValue + 12), 6u);
  const auto after = vdk::kernel::TimeToFields(vdk::kernel::LocalSystemTime());
  const int32_t date_before = vc::LocalDateNumber(before.year, before.month, before.day);
  const int32_t date_after = vc::LocalDateNumber(after.year, after.month, after.day);
  EXPECT_GE(static_cast<int32_t>(date), date_before);
  EXPECT_LE(static_cast<int32_t>(date), date_after);
  // The time of day falls back to 0 at midnight, so its bounds mean something only when both looks
  // saw the same date.
  if (date_before == date_after) {
    EXPECT_GE(time, vc::TimeOfDayNumber(before.hour, before.minute, before.second,
                                        before.milliseconds));
    EXPECT_LE(time, vc::TimeOfDayNumber(after.hour, after.minute, after.second,
                                        after.milliseconds));
  }
}

TEST_F(VariableHandlerTest, ClockWritesAreAcceptedAndIgnoredAndRejectsAnswerZero) {
  PlantValue(kSource, 5, 6);
  // Recognisable contents show that a rejected access leaves both the word and the type as they
  // were.
  PlantValue(kValue, 0x11111111, 3);
  EXPECT_EQ(vc::AcceptAndIgnoreWrite(0, kSource), 1u);
  EXPECT_EQ(vc::RejectVariableAccess(0, kValue), 0u);
  EXPECT_EQ(ReadU32(kValue), 0x11111111u);
  EXPECT_EQ(ReadU32(kValue + 12), 3u);
  EXPECT_EQ(ReadU32(kSource), 5u);
}

TEST_F(VariableHandlerTest, EffectParametersFillThreeFloatsAndTheFlagAtTheirEntry) {
  constexpr uint32_t kBlock = 0x82C1D550;
  // Each word gets its own pattern, so a parameter stored at the wrong offset, or a word that
  // should stay, can be told apart.
  for (uint32_t i = 0; i < 5; ++i)
    PlantU32(kBlock + 4 * i, 0xA0A0A0A0 + i);
  PlantU8(0x8288B3E4, 0);
  vdk::guest::Call<void(float, float, float, float)>(0x82281508, 1.5f, -2.0f, 7.0f, 0.25f);
  EXPECT_EQ(ReadFloat(kBlock), 1.5f);
  EXPECT_EQ(ReadFloat(kBlock + 4), -2.0f);
  EXPECT_EQ(ReadU32(kBlock + 8), 0xA0A0A0A2u) << "c is not stored";
  EXPECT_EQ(ReadU32(kBlock + 12), 0xA0A0A0A3u);
  // The fourth argument lands at +16, not directly behind the second; the words at +8 and +12
  // between them stay.
  EXPECT_EQ(ReadFloat(kBlock + 16), 0.25f);
  EXPECT_EQ(ReadU8(0x8288B3E4), 1);
}

TEST_F(VariableHandlerTest, OverlayFlagIsZeroExtendedAtItsEntry) {
  // With the top bit set, sign extension would answer 0xFFFFFFFF instead of 0xFF.
  PlantU8(0x82B3CB74, 0xFF);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x82282630), 0xFFu);
  PlantU8(0x82B3CB74, 0);
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x82282630), 0u);
}

}  // namespace
}  // namespace tavo::test
