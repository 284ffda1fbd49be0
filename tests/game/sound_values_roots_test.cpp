// The typed value roots: the two-word and one-word values' words and tables, the deleting
// destructor, the value word on the stream and the forwards to a value type's slots.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_delete_flag_cases.h"
#include "game/sound_streams_codec_fixture.h"
#include "sound/values/values_api.h"

namespace {

namespace values = tavo::sound::values;
using tavo::sound::streams::test::Bytes;
using tavo::sound::streams::test::kStream;

// The addresses lie 0x40 apart, so the three words the tests touch at kValue, the table pointer at
// kType and the six slot words at kTypeTable do not overlap.
constexpr uint32_t kValue = 0x82C02000;
constexpr uint32_t kType = 0x82C02040;
constexpr uint32_t kTypeTable = 0x82C02080;
constexpr uint32_t kTwoWordTable = 0x8200D7C8;
constexpr uint32_t kOneWordTable = 0x8200D7E0;
// Planted over a constructed value's table word, so that a destructor putting kOneWordTable back
// makes a visible change.
constexpr uint32_t kDerivedTable = 0x8200BA20;
// Code addresses of the value type's slot doubles.
constexpr uint32_t kSlotCode[] = {0x82100100, 0x82100104, 0x82100108,
                                  0x8210010C, 0x82100110, 0x82100114};

class SoundValuesRootsTest : public tavo::sound::streams::test::StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    PlantU32(kType, kTypeTable);
    for (uint32_t slot = 0; slot < 6; ++slot)
      PlantU32(kTypeTable + 4 * slot, kSlotCode[slot]);
    // Both slots take the same three arguments. The slot number is captured by value because the
    // doubles run after this loop has ended.
    for (const uint32_t slot : {1u, 2u}) {
      RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
          kSlotCode[slot], [this, slot](uint32_t self, uint32_t value, uint32_t stream) {
            calls_.emplace_back(slot, self, value, stream);
          });
    }
    // Slot 5 receives no value, so the last field is padded with 0 to fit the shared tuple.
    RegisterDouble<void(uint32_t, uint32_t)>(kSlotCode[5], [this](uint32_t self, uint32_t stream) {
      calls_.emplace_back(5, self, stream, 0);
    });
  }
  // One entry per slot call: the slot number, the type as self, then the other arguments in order.
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> calls_;
};

TEST_F(SoundValuesRootsTest, TwoWordValueKeepsBothWordsUnderItsTable) {
  values::kTwoWordValueConstruct(kValue, 7, 9);
  EXPECT_EQ(ReadU32(kValue), kTwoWordTable);
  EXPECT_EQ(values::GetValueWord(kValue), 7u);
  EXPECT_EQ(values::GetSecondValueWord(kValue), 9u);
  // Reads memory directly to pin the layout: table at 0, first word at 4, second word at 8.
  EXPECT_EQ(ReadU32(kValue + 8), 9u);
}

TEST_F(SoundValuesRootsTest, OneWordValueDestructStepRestoresTheRootTable) {
  PlantU32(kValue + 8, 0xA5A5A5A5);
  values::kOneWordValueConstruct(kValue, kType);
  EXPECT_EQ(ReadU32(kValue), kOneWordTable);
  EXPECT_EQ(values::GetValueWord(kValue), kType);
  // Without this the table would already be kOneWordTable, and the check after the destructor
  // would pass even if it wrote nothing.
  PlantU32(kValue, kDerivedTable);
  values::kOneWordValueDestruct(kValue);
  EXPECT_EQ(ReadU32(kValue), kOneWordTable);
  EXPECT_EQ(ReadU32(kValue + 4), kType);
  EXPECT_EQ(ReadU32(kValue + 8), 0xA5A5A5A5u) << "a derived class's words are left alone";
}

TEST_F(SoundValuesRootsTest, DeleteFreesTheEightByteBlockOnlyWithBitZero) {
  for (const auto& c : tavo::test::kDeleteFlagCases) {
    SCOPED_TRACE(c.flags);
    const uint32_t block = tavo::sound::framework::kSoundAlloc(8);
    values::kOneWordValueConstruct(block, kType);
    PlantU32(block, kDerivedTable);
    // The block's address comes back even when the block was freed, so it is only compared here
    // and read again only in the kept case.
    EXPECT_EQ(values::OneWordValueDelete(block, c.flags), block);
    EXPECT_EQ(live_blocks_, c.frees ? 0 : 1);
    if (!c.frees) {
      EXPECT_EQ(ReadU32(block), kOneWordTable);
      // A kept block is still owned by the test. Left alive, it would raise the live count of the
      // next round by one.
      tavo::sound::framework::kSoundFree(block);
    }
  }
}

TEST_F(SoundValuesRootsTest, ValueWordGoesToTheStreamAsOneWordInTheStreamsOrder) {
  const struct {
    int32_t mode;
    Bytes bytes;
  } cases[] = {
      {0, {0x12, 0x34, 0x56, 0x78}}, {1, {0x78, 0x56, 0x34, 0x12}}, {2, {0x12, 0x34, 0x56, 0x78}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetSettings(c.mode, 0);
    // Any word will do, since writing does not follow it as a type. Four different bytes make the
    // order visible: mode 1 reverses them, modes 0 and 2 write the high byte first.
    values::kOneWordValueConstruct(kValue, 0x12345678);
    values::kWriteOneWordValue(kValue, kStream);
    EXPECT_EQ(TakeWritten(), c.bytes);
  }
}

TEST_F(SoundValuesRootsTest, ForwardsReachTheValueTypesSlotsWithTheirArguments) {
  using Call = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;
  const struct {
    const char* what;
    void (*forward)();
    Call expected;
  } cases[] = {
      {"slot 5: the type tag; the value is not passed on",
       [] { values::kCallValueVirtualSlot5(kType, kValue, kStream); }, Call{5, kType, kStream, 0}},
      {"write: slot 1 of the value's type with the value",
       [] { values::kSoundTypedValueWrite(kValue, kStream); }, Call{1, kType, kValue, kStream}},
      {"read: slot 2 of the value's type with the value",
       [] { values::kOneWordValueForwardSlot2(kValue, kStream); }, Call{2, kType, kValue, kStream}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.clear();
    // Stores kType in the value's word, where the write and read forwards find the type to call.
    // The slot 5 forward is given kType directly.
    values::kOneWordValueConstruct(kValue, kType);
    c.forward();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0], c.expected);
  }
}

TEST_F(SoundValuesRootsTest, PairHolderStartsEmptyAndTakesBothWords) {
  // Filled with ones first, so the zeros read below must come from the constructor.
  PlantU32(kValue + 4, 0xFFFFFFFF);
  PlantU32(kValue + 8, 0xFFFFFFFF);
  values::TwoWordRecordConstruct(kValue);
  EXPECT_EQ(ReadU32(kValue), values::kTwoWordRecordTable);
  EXPECT_EQ(ReadU32(kValue + 4), 0u);
  EXPECT_EQ(ReadU32(kValue + 8), 0u);
  values::TwoWordRecordSet(kValue, 3, 4);
  EXPECT_EQ(ReadU32(kValue + 4), 3u);
  EXPECT_EQ(ReadU32(kValue + 8), 4u);
}

}  // namespace
