// The world record accessors and the entry module's one-field accessors, called through their
// guest entries on records planted at literal offsets.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// SetUp fills 0x200 bytes of the record with 0xA5, so a read from the wrong offset returns a
// recognisable value and a stray write shows up in a neighbouring word. The sector, content and
// output records are not filled; each test plants the words it needs there.
class EngineWorldAccessorsTest : public GuestTest {
 protected:
  static constexpr uint32_t kRecord = 0x82600000;   // a descriptor, node or controller
  static constexpr uint32_t kSector = 0x82601000;
  static constexpr uint32_t kContent = 0x82602000;  // the sector's content record
  static constexpr uint32_t kOut = 0x82603000;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    for (uint32_t i = 0; i < 0x200; i += 4) PlantU32(kRecord + i, 0xA5A5A5A5);
  }
};

TEST_F(EngineWorldAccessorsTest, DescriptorReadersAnswerTheirFields) {
  PlantU8(kRecord + 0x11, 0x07);
  PlantU32(kRecord + 0x14, 0x11223344);
  // The top bits of 0x80000001 and 0x9C are set on purpose. A byte read with sign extension would
  // come back as -100 and fail against 0x9C, which is 156.
  PlantU32(kRecord + 0x20, 0x80000001);
  PlantU8(kRecord + 0x37, 0x46);
  PlantU8(kRecord + 0x38, 0x9C);

  EXPECT_EQ(game::kGetWakeLevel(kRecord), 0x07);
  EXPECT_EQ(game::kGetDescriptorStamp(kRecord), 0x11223344u);
  EXPECT_EQ(game::kGetBehaviourFlags(kRecord), 0x80000001u);
  EXPECT_EQ(game::kGetObjectRange(kRecord), 0x46);
  EXPECT_EQ(game::kGetActivationThreshold(kRecord), 0x9C);

  game::kSetDescriptorStamp(kRecord, 0xCAFE0001);
  EXPECT_EQ(ReadU32(kRecord + 0x14), 0xCAFE0001u);
  // Guest words are big-endian, so the byte at +0x11 is the second highest of the word at +0x10.
  // That is why 0x07 appears as 0xA507A5A5.
  EXPECT_EQ(ReadU32(kRecord + 0x10), 0xA507A5A5u);  // +0x11 as planted, the rest untouched
  EXPECT_EQ(ReadU32(kRecord + 0x18), 0xA5A5A5A5u);
}

TEST_F(EngineWorldAccessorsTest, FlagBitsReadAsZeroOrOne) {
  // The first rows set one bit at a time. The last, 0x7A, sets every bit from 0x02 to 0x40 except
  // 0x04, so only the parkable bit (0x02) may answer 1 and the unrelated bits must be masked off.
  const struct {
    uint8_t flags;
    uint32_t no_sector, parkable, awake, out_of_range;
  } cases[] = {
      {0x00, 0, 0, 0, 0}, {0x01, 1, 0, 0, 0}, {0x02, 0, 1, 0, 0},
      {0x04, 0, 0, 1, 0}, {0x80, 0, 0, 0, 1}, {0xFF, 1, 1, 1, 1},
      {0x7A, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    PlantU8(kRecord + 0x29, c.flags);
    EXPECT_EQ(game::kIsNoSectorObject(kRecord), c.no_sector) << int{c.flags};
    EXPECT_EQ(game::kIsParkable(kRecord), c.parkable) << int{c.flags};
    EXPECT_EQ(game::kIsAwake(kRecord), c.awake) << int{c.flags};
    EXPECT_EQ(game::kIsOutOfRange(kRecord), c.out_of_range) << int{c.flags};
  }
}

TEST_F(EngineWorldAccessorsTest, FlagSettersCountOnlyTheLowByte) {
  // Both results start from the same flag byte. For example 0x7B with 0x101 has the low byte 1, so
  // the awake setter gives 0x7B | 0x04 = 0x7F and the range setter 0x7B | 0x80 = 0xFB.
  const struct {
    uint8_t before;
    uint32_t on;
    uint8_t awake_after, out_of_range_after;
  } cases[] = {
      {0x00, 1, 0x04, 0x80},     {0x00, 0xFF, 0x04, 0x80}, {0xFF, 0, 0xFB, 0x7F},
      {0xFF, 0x100, 0xFB, 0x7F},  // only the low byte counts: 0x100 clears
      {0x7B, 0x101, 0x7F, 0xFB},  {0x84, 0x1200, 0x80, 0x04},
  };
  for (const auto& c : cases) {
    PlantU8(kRecord + 0x29, c.before);
    game::kSetAwake(kRecord, c.on);
    EXPECT_EQ(ReadU8(kRecord + 0x29), c.awake_after) << int{c.before} << " " << c.on;
    // The byte is planted again because the awake setter has just changed it.
    PlantU8(kRecord + 0x29, c.before);
    game::kSetOutOfRange(kRecord, c.on);
    EXPECT_EQ(ReadU8(kRecord + 0x29), c.out_of_range_after) << int{c.before} << " " << c.on;
    // The bytes on either side still hold the fill, so neither setter may store more than one
    // byte.
    EXPECT_EQ(ReadU8(kRecord + 0x28), 0xA5);
    EXPECT_EQ(ReadU8(kRecord + 0x2A), 0xA5);
  }
  // Through the registers as well: r4 = 0x100 clears the awake bit.
  PlantU8(kRecord + 0x29, 0x04);
  // The raw call loads the argument registers directly and so bypasses the typed wrapper; the
  // routine itself has to drop the upper bits of r4.
  ctx().r3.u64 = kRecord;
  ctx().r4.u64 = 0x100;
  CallRaw(game::kSetAwake.kAddress);
  EXPECT_EQ(ReadU8(kRecord + 0x29), 0x00);
}

TEST_F(EngineWorldAccessorsTest, AnimationControllerFields) {
  PlantU8(kRecord + 0x154, 0x3C);
  PlantU8(kRecord + 0x90, 0x01);
  EXPECT_EQ(game::kGetAnimationHoldByte(kRecord), 0x3C);
  EXPECT_EQ(game::kGetAnimationToEndByte(kRecord), 0x01);

  game::kSetAnimationEndFrame(kRecord, 47.5f);
  // 47.5 is 1.484375 * 2^5, so the biased exponent is 132 and the word is 0x423E0000.
  EXPECT_EQ(ReadU32(kRecord + 0x70), 0x423E0000u);  // 47.5 in single precision
  EXPECT_EQ(ReadU32(kRecord + 0x6C), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(kRecord + 0x74), 0xA5A5A5A5u);

  // f1 holds a double: the store rounds it to single precision.
  ctx().r3.u64 = kRecord;
  ctx().f1.f64 = 0.1;
  CallRaw(game::kSetAnimationEndFrame.kAddress);
  // 0.1 has no exact binary form. The nearest single is 0x3DCCCCCD, so an unrounded double or a
  // truncated one (0x3DCCCCCC) would fail.
  EXPECT_EQ(ReadU32(kRecord + 0x70), 0x3DCCCCCDu);
}

// Every entry of a ReadWord family answers the word at its offset.
TEST_F(EngineWorldAccessorsTest, WordReadersAtEveryEntry) {
  // Each offset gets a different value, and the address-like ones end in their own offset, so a
  // failure shows at once which field an entry read instead.
  PlantU32(kRecord + 0x00, 0x00000002);
  PlantU32(kRecord + 0x04, 0x82700004);
  PlantU32(kRecord + 0x08, 0x82700008);
  PlantU32(kRecord + 0x10, 0xFFFFFFFF);
  PlantU32(kRecord + 0x1C, 0x8270001C);
  PlantU32(kRecord + 0x24, 0x82700024);
  // Several entries read the same offset: five answer +0x00 and six answer +0x04. Each is a
  // separate guest address and must be registered on its own.
  const struct {
    uint32_t entry, expected;
  } cases[] = {
      {0x8210E140, 0x00000002}, {0x8210E390, 0x00000002}, {0x8210E3B8, 0x00000002},
      {0x8210E3C0, 0x00000002}, {0x82100A68, 0x00000002}, {0x8210E148, 0x82700004},
      {0x8210E398, 0x82700004}, {0x8210E3F8, 0x82700004}, {0x8210E410, 0x82700004},
      {0x8210DCA0, 0x82700004}, {0x82100A70, 0x82700004}, {0x8210E1E0, 0x82700008},
      {0x82100990, 0x82700008}, {0x8210E388, 0xFFFFFFFF}, {0x8210E1D8, 0x8270001C},
      {0x8210E3A0, 0x82700024}, {0x8210DCA8, 0x82700024}, {0x82100A78, 0x82700024},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(c.entry, kRecord), c.expected)
        << std::hex << c.entry;
    // The second call goes through r3 alone, which checks the register convention as well as the
    // typed call.
    ctx().r3.u64 = kRecord;
    CallRaw(c.entry);
    EXPECT_EQ(ctx().r3.u32, c.expected) << std::hex << c.entry;
  }
}

// The answer is the masked bit itself, 0x20, and not 1 as with the flag readers on the byte at
// +0x29. A caller comparing it with 1 would never match.
TEST_F(EngineWorldAccessorsTest, NodeMarkedIsTheFlagWordMaskedWith0x20) {
  const struct {
    uint32_t flags, expected;
  } cases[] = {{0x00, 0}, {0x20, 0x20}, {0xFFFFFFDF, 0}, {0xFFFFFFFF, 0x20}, {0x21, 0x20}};
  for (const auto& c : cases) {
    PlantU32(kRecord + 0x30, c.flags);
    EXPECT_EQ(game::kIsNodeMarked(kRecord), c.expected) << c.flags;
  }
}

TEST_F(EngineWorldAccessorsTest, SectorFieldsAreReadThroughTheContentRecord) {
  // The sector only holds a pointer at +4; the object, link, count and stamp fields all live in
  // the record it points to.
  PlantU32(kSector + 4, kContent);
  PlantU32(kContent + 0x00, 0x82710000);
  PlantU32(kContent + 0x3C, 0x8271003C);
  PlantU32(kContent + 0x44, 17);
  // The bytes on both sides of the stamp get values of their own, so a store wider than a byte or
  // off by one is caught after the setter runs.
  PlantU8(kContent + 0x7D, 0x11);
  PlantU8(kContent + 0x7E, 0x5A);
  PlantU8(kContent + 0x7F, 0x22);

  EXPECT_EQ(game::kGetSectorFirstObject(kSector), 0x82710000u);
  EXPECT_EQ(game::kGetSectorFirstLink(kSector), 0x8271003Cu);
  EXPECT_EQ(game::kGetSectorLinkCount(kSector), 17u);
  EXPECT_EQ(game::kGetSectorStamp(kSector), 0x5A);

  game::kSetSectorStamp(kSector, 0x1234);  // the low byte only
  EXPECT_EQ(ReadU8(kContent + 0x7E), 0x34);
  EXPECT_EQ(ReadU8(kContent + 0x7D), 0x11);
  EXPECT_EQ(ReadU8(kContent + 0x7F), 0x22);
  EXPECT_EQ(game::kGetSectorStamp(kSector), 0x34);
}

TEST_F(EngineWorldAccessorsTest, MarkedNodeCountIsSigned16Bits) {
  PlantU16(0x82B91FA0, 0x0005);
  EXPECT_EQ(game::kGetMarkedNodeCount(), 5);
  // 0xFFFE read as a signed 16-bit number is -2; read without a sign it would be 65534.
  PlantU16(0x82B91FA0, 0xFFFE);
  EXPECT_EQ(game::kGetMarkedNodeCount(), -2);
  CallRaw(game::kGetMarkedNodeCount.kAddress);
  // The sign extension has to reach the whole 64-bit register, not only its low 32 bits.
  EXPECT_EQ(ctx().r3.u64, 0xFFFFFFFFFFFFFFFEull);
}

// The words are compared as integers because a copy through floating-point conversions may quiet a
// signalling NaN, turning 0x7F800001 into 0x7FC00001, and a float comparison cannot tell one NaN
// from another.
TEST_F(EngineWorldAccessorsTest, VectorCopiesKeepEveryBitPattern) {
  // Signalling and quiet NaNs, a negative zero and plain values; the word after the three copied
  // stays as planted.
  const struct {
    const char* name;
    // The transform case plants from +0x30 although the position starts at +0x34. The words before
    // and after the position must not appear in the output.
    uint32_t planted_at;  // offset in the record of the first planted word
    std::vector<uint32_t> planted;
    // The two routines take their arguments in opposite orders, output first or record first, and
    // the lambdas bring them to one signature.
    void (*copy)(uint32_t out, uint32_t record);
    uint32_t expected[3];
  } cases[] = {
      {"AssignVector3", 0x00, {0x7F800001, 0x80000000, 0x3F800000},
       [](uint32_t out, uint32_t record) { game::kAssignVector3(out, record); },
       {0x7F800001, 0x80000000, 0x3F800000}},
      {"GetTransformPosition", 0x30, {0x11111111, 0x7FC00001, 0x40400000, 0xC0A00000, 0x3F800000},
       [](uint32_t out, uint32_t record) { game::kGetTransformPosition(record, out); },
       {0x7FC00001, 0x40400000, 0xC0A00000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.planted.size(); ++i)
      PlantU32(kRecord + c.planted_at + 4 * static_cast<uint32_t>(i), c.planted[i]);
    // The output starts with a value that no case expects, so a word left uncopied fails the
    // comparison.
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kOut + 4 * i, 0xEEEEEEEE);
    PlantU32(kOut + 12, 0xDDDDDDDD);
    c.copy(kOut, kRecord);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadU32(kOut + 4 * i), c.expected[i]) << i;
    EXPECT_EQ(ReadU32(kOut + 12), 0xDDDDDDDDu);
  }
}

TEST_F(EngineWorldAccessorsTest, AbsoluteFloatClearsTheSignBit) {
  // The bits are compared here because -0.0f == 0.0f is true and would hide a sign that was kept.
  EXPECT_EQ(std::bit_cast<uint32_t>(game::kAbsoluteFloat(-0.0f)), 0u);
  EXPECT_EQ(game::kAbsoluteFloat(-2.5f), 2.5f);
  EXPECT_EQ(game::kAbsoluteFloat(3.0f), 3.0f);
  EXPECT_EQ(game::kAbsoluteFloat(-INFINITY), INFINITY);
  // A NaN is not equal to itself, so the test asks for its class and its sign bit separately.
  EXPECT_TRUE(std::isnan(game::kAbsoluteFloat(-NAN)));
  EXPECT_FALSE(std::signbit(game::kAbsoluteFloat(-NAN)));
}

// With the byte at 0x82876158 zero the routine leaves the output word alone instead of clearing
// it, so a caller must set that word beforehand. With the byte at 2 it stores the planted object.
TEST_F(EngineWorldAccessorsTest, ViewCycleObjectOnlyWhileAViewCycleRuns) {
  PlantU32(0x82C0682C, 0x82720000);  // the engine state block's +0x60C
  PlantU32(kOut, 0x12345678);
  PlantU8(0x82876158, 0);
  game::kGetViewCycleObject(kOut);
  EXPECT_EQ(ReadU32(kOut), 0x12345678u);
  PlantU8(0x82876158, 2);
  game::kGetViewCycleObject(kOut);
  EXPECT_EQ(ReadU32(kOut), 0x82720000u);
}

TEST_F(EngineWorldAccessorsTest, EntryModuleFieldAccessors) {
  PlantU32(kRecord + 0x20, 0x20202020);
  PlantU8(kRecord + 0x28, 0x28);
  PlantU32(kRecord + 0x2C, 0x2C2C2C2C);
  PlantU32(kRecord + 0xF8, 0xF8F8F8F8);
  EXPECT_EQ(game::kReadWord20(kRecord), 0x20202020u);
  EXPECT_EQ(game::kReadByte28(kRecord), 0x28);
  EXPECT_EQ(game::kReadWord2C(kRecord), 0x2C2C2C2Cu);
  EXPECT_EQ(game::kReadWordF8(kRecord), 0xF8F8F8F8u);

  game::kWriteWord2C(kRecord, 0x01020304);
  EXPECT_EQ(ReadU32(kRecord + 0x2C), 0x01020304u);
  EXPECT_EQ(game::kWriteWordF8(kRecord, 0x0A0B0C0D), 0x0A0B0C0Du);  // returns what it stored
  EXPECT_EQ(ReadU32(kRecord + 0xF8), 0x0A0B0C0Du);
  // The words around +0xF8 and the one after +0x2C still hold the fill, so each writer stores
  // exactly one word.
  EXPECT_EQ(ReadU32(kRecord + 0xF4), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(kRecord + 0xFC), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(kRecord + 0x30), 0xA5A5A5A5u);
}

}  // namespace
