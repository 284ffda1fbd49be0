// The result writers: plain places, parameters with their change notifications after the store,
// string objects, handles with their holds and count, and slots left by refused bindings.
#include <vector>

#include <gtest/gtest.h>

#include "sound/script/cursor/result_writers_api.h"
#include "sound/script/instance/script_instance_records.h"
#include "sound_script_argument_fixture.h"

namespace sound_script_test {
namespace {

using namespace tavo::sound::script;

// Drives the result writers with slots built by hand, so no binder runs first. A slot names either
// a guest address or a parameter; the writer stores there, and for parameters other than ids a
// change notice follows, collected in notices_. Handles on plain places also cause hold and
// release calls on the cursor's source record and change a count in its host object, so a derived
// fixture supplies both. Slots naming nothing must cause no notice.
class ScriptWritersTest : public ScriptArgumentTest {
 protected:
  void SetUp() override {
    ScriptArgumentTest::SetUp();
    PlantScene();
  }
  ResultSlot Place(uint32_t place) { return ResultSlot{0, cursor(), 0, place}; }
  // Kind 1 selects the parameter field, kind 0 in Place the address; the field not in use is zero.
  ResultSlot ToParameter(uint32_t parameter) { return ResultSlot{1, cursor(), parameter, 0}; }
};

TEST_F(ScriptWritersTest, PlainPlacesTakeTheValueAndNothingIsCalled) {
  WriteIntResult(Place(kData), -2);
  EXPECT_EQ(ReadU32(kData), 0xFFFFFFFEu);
  WriteFloatResult(Place(kData + 8), 1.5f);
  EXPECT_EQ(ReadU32(kData + 8), 0x3FC00000u);
  WriteShortResult(Place(kData + 12), 0x5678);
  // The two stored bytes are the upper half of the word; the scene's lower half, 0x0002, must
  // survive.
  EXPECT_EQ(ReadU32(kData + 12), 0x56780002u);
  WriteId64Result(Place(kStack + 8), 0x11111111'22222222ull);
  EXPECT_EQ(ReadU64(kStack + 8), 0x11111111'22222222ull);
  WriteByteResult(Place(kStack + 4), 0xAB);
  EXPECT_EQ(ReadU32(kStack + 4), 0xAB000005u);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ScriptWritersTest, TruthValuesTouchOnlyTheFirstByte) {
  PlantU32(kData, 0);
  WriteBoolResult(Place(kData), 1);
  EXPECT_EQ(ReadU32(kData), 0x01000000u);
  PlantU32(kData, 0x01020304);
  WriteBoolResult(Place(kData), 0);
  EXPECT_EQ(ReadU32(kData), 0x00020304u);
}

TEST_F(ScriptWritersTest, ParametersAreToldAfterTheStoreEveryTime) {
  WriteIntResult(ToParameter(integer_), 5);
  // Writing 5 over 5 still gives a second notice: no comparison with the old value suppresses it.
  WriteIntResult(ToParameter(integer_), 5);
  WriteFloatResult(ToParameter(float_), 2.0f);
  WriteBoolResult(ToParameter(truth_), 1);
  WriteByteResult(ToParameter(byte_), 0x7F);
  // HandleResultSlot carries its kind as the last field, where ResultSlot has it first, so the
  // trailing 1 means a parameter.
  WriteHandleResult(HandleResultSlot{0, cursor(), handle_, 0, 1}, 0x82000010);
  EXPECT_EQ(notices_, (std::vector<Notice>{{'c', integer_, 5},
                                           {'c', integer_, 5},
                                           {'c', float_, 0x40000000},
                                           {'c', truth_, 0x01000000},
                                           {'c', byte_, 0x7F000000},
                                           {'c', handle_, 0x82000010}}));
}

TEST_F(ScriptWritersTest, SoundIdParametersTakeBothWordsSilently) {
  WriteId64Result(ToParameter(id_), 0x0000000A'0000000Bull);
  // The high word goes to +28 and the low word to +32.
  EXPECT_EQ(ReadU32(id_ + 28), 0x0Au);
  EXPECT_EQ(ReadU32(id_ + 32), 0x0Bu);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ScriptWritersTest, StringsGoIntoStringObjectsAndParameters) {
  // Fetched before the write, because the assignment replaces the buffer pointer and frees the old
  // buffer.
  const uint32_t old_buffer = ReadU32(kStringObj);
  WriteStringResult(Place(kData + 4), kPool);  // "abc"
  EXPECT_EQ(ReadString(ReadU32(kStringObj)), "abc");
  EXPECT_FALSE(IsLive(old_buffer));

  PlantU32(kData + 8, 0);
  WriteStringResult(Place(kData + 8), kPool);  // a null string pointer: nothing
  EXPECT_EQ(ReadU32(kData + 8), 0u);

  // A word that only looks like a string object is never assigned through.
  PlantU32(kData + 12, kArea + 0x7000);
  // The lookalike object holds a plausible buffer pointer; an assignment through it would replace
  // this word, which the check below expects unchanged.
  PlantU32(kArea + 0x7000, kArea + 0x7100);
  WriteStringResult(Place(kData + 12), kPool);
  EXPECT_EQ(ReadU32(kArea + 0x7000), kArea + 0x7100);

  const uint32_t before = ReadU32(string_ + 28);
  // "abc" with its terminator fills four bytes, so the next pool string starts at +4.
  WriteStringResult(ToParameter(string_), kPool + 4);  // "i"
  EXPECT_EQ(ReadString(ReadU32(string_ + 28)), "i");
  EXPECT_FALSE(IsLive(before));
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].what, 'c');
}

// The source record's hold operations recorded in order.
class ScriptHandleWriterTest : public ScriptWritersTest {
 protected:
  static constexpr uint32_t kSource = kArea + 0x8000;
  static constexpr uint32_t kSourceTable = kArea + 0x8100;
  static constexpr uint32_t kHost = kArea + 0x9000;
  static constexpr uint32_t kHold = 0x82100060, kRelease = 0x82100080;
  void SetUp() override {
    ScriptWritersTest::SetUp();
    PlantU32(kSource, kSourceTable);
    PlantU32(kSourceTable + 4 * 5, kHold);
    PlantU32(kSourceTable + 4 * 6, kRelease);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kHold, [this](uint32_t, uint32_t h) {
      calls_.push_back({'h', h});
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kRelease, [this](uint32_t, uint32_t h) {
      calls_.push_back({'r', h});
      return 0u;
    });
    // The writer reaches both records through the cursor, so these must be set before the first
    // handle write.
    cursor()->source_record = kSource;
    cursor()->host_object = kHost;
  }
  uint32_t Count() { return ReadU32(kHost + offsetof(SoundScriptInstance, held_handles)); }
  std::vector<std::pair<char, uint32_t>> calls_;
};

TEST_F(ScriptHandleWriterTest, PlainPlacesKeepHoldsAndTheCount) {
  const HandleResultSlot slot{0, cursor(), 0, kData + 8, 0};
  PlantU32(kData + 8, 0);
  // The count follows whether the place holds a nonzero handle: 0 to 0x100 adds one, 0x100 to
  // 0x200 leaves it, 0x200 to 0 takes one off.
  WriteHandleResult(slot, 0x100);
  EXPECT_EQ(Count(), 1u);
  WriteHandleResult(slot, 0x200);
  EXPECT_EQ(Count(), 1u);
  WriteHandleResult(slot, 0);
  EXPECT_EQ(Count(), 0u);
  WriteHandleResult(slot, 0);
  EXPECT_EQ(Count(), 0u);
  WriteHandleResult(slot, 0x300);
  WriteHandleResult(slot, 0x300);  // the same handle: one hold, one release, count as it was
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(ReadU32(kData + 8), 0x300u);
  using C = std::pair<char, uint32_t>;
  // The new handle is held before the old one is released, so writing 0x300 over itself never
  // passes through a moment without a hold. A zero handle gets neither call.
  EXPECT_EQ(calls_, (std::vector<C>{{'h', 0x100},
                                    {'h', 0x200},
                                    {'r', 0x100},
                                    {'r', 0x200},
                                    {'h', 0x300},
                                    {'h', 0x300},
                                    {'r', 0x300}}));
}

TEST_F(ScriptHandleWriterTest, ParametersTakeNoHold) {
  WriteHandleResult(HandleResultSlot{0, cursor(), handle_, 0, 1}, 0x400);
  EXPECT_EQ(ReadU32(handle_ + 28), 0x400u);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Count(), 0u);
}

TEST_F(ScriptWritersTest, SlotsLeftByRefusedBindingsStoreNothing) {
  const ResultSlot none_place = Place(0);
  const ResultSlot none_parameter = ToParameter(0);
  // A zero place or parameter means no destination, so the same writes must do nothing for both
  // kinds.
  for (const ResultSlot& slot : {none_place, none_parameter}) {
    WriteIntResult(slot, 1);
    WriteFloatResult(slot, 1.0f);
    WriteBoolResult(slot, 1);
    WriteByteResult(slot, 1);
    WriteShortResult(slot, 1);
    WriteId64Result(slot, 1);
    WriteStringResult(slot, kPool);
    WriteHandleResult(HandleResultSlot{0, cursor(), slot.parameter, slot.place, slot.kind}, 1);
  }
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ScriptWritersTest, PlainStores) {
  StoreWordAt(kData, 0xA1A2A3A4);
  StoreWordAtB(kData + 4, 0xB1B2B3B4);
  StoreShortAt(kData + 8, 0xC1C2);
  StoreShortAtB(kData + 10, 0xD1D2);
  EXPECT_EQ(ReadU32(kData), 0xA1A2A3A4u);
  EXPECT_EQ(ReadU32(kData + 4), 0xB1B2B3B4u);
  // The halfword at +8 is the upper half of the big-endian word and the one at +10 the lower.
  EXPECT_EQ(ReadU32(kData + 8), 0xC1C2D1D2u);
}

}  // namespace
}  // namespace sound_script_test
