// The motion record procedures (vector slot components, behaviour bits, whole slots, numeric
// parameters, the triple and the vectors), run from assembled nodes through the image's
// procedure table on the owner's motion record. Each case lists the record words it writes;
// every other word of the record must stay as planted. Unserved indices are cases too.

#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_typed_values_motion_fixture.h"

namespace {

using namespace tavo::test::script;

// Call takes the index and the handler address separately, so a test can also hand a handler an
// index that belongs to another one and check that the record stays as it was.
constexpr uint32_t kSetMotionComponents = 0x82249068;
constexpr uint32_t kSetMotionFlag = 0x822483B0;
constexpr uint32_t kSetMotionModeVector = 0x82248E78;
constexpr uint32_t kSetMotionParameter = 0x82248958;
constexpr uint32_t kSetMotionTriple = 0x82248C58;
constexpr uint32_t kUpdateMotionVectors = 0x82248D20;
// This is the service a handler calls, not a handler under test; SetUp puts a double at this
// address.
constexpr uint32_t kSetMotionHeight = 0x821ADD50;
// Index 326 copies this word into the record and index 303 needs it for its comparison, so tests
// that reach them plant it first.
constexpr uint32_t kZeroConstant = 0x82005390;
constexpr uint32_t kGlobalB = 0x82837EEC;
constexpr uint32_t kGlobalC = 0x82837EF0;
// Scratch words for a vector argument: a test plants three floats here and passes the address
// through VectorArg.
constexpr uint32_t kVectorWords = 0x82944000;

class MotionRecordProceduresTest : public MotionProcedureTest {
 protected:
  void SetUp() override {
    MotionProcedureTest::SetUp();
    // The double writes nothing to the record. It logs the record address and the height, so a
    // test can compare the call itself and the record words still show just the handler's own
    // writes.
    RegisterDouble<void(uint32_t, float)>(kSetMotionHeight, [this](uint32_t record, float v) {
      Add("height " + N(record) + " " + F(v));
    });
  }
};

// ---- Vector slot components.

struct ComponentCase {
  // One call and its expected result. The flags fields are the word at +8, the flags2 fields the
  // word at +12, which also carries the size class code; the default is the largest class, so that
  // every slot used here fits. The keys of fields are byte offsets from the start of the record.
  uint32_t index;
  std::vector<float> args;
  uint32_t flags_before;
  uint32_t flags_after;
  std::map<uint32_t, float> fields;
  uint32_t flags2_before = kLargestClassCode;
  uint32_t flags2_after = kLargestClassCode;
};

// Slots hold three floats, with one bit per component in the word at +8. In the slots at 36, 48
// and 392 a mode bit (0x4000, 0x8000, 0x10000) is cleared by the lower indices and raised by the
// higher ones: 197 on 0x00024000 drops 0x4000 and adds 0x40000, giving 0x00060000, while 202 on 0
// gives 0x00024000. The slot at 404 has no such bit, so 313 leaves a planted 0x4000 alone.
TEST_F(MotionRecordProceduresTest, ComponentIndicesWriteTheirSlotAndBits) {
  const std::vector<ComponentCase> cases = {
      {196, {1.5f}, 0, 0x00020000, {{36, 1.5f}}},
      {197, {2.0f}, 0x00024000, 0x00060000, {{40, 2.0f}}},
      {198, {3.0f}, 0, 0x00080000, {{44, 3.0f}}},
      {199, {1.0f, 2.0f}, 0x00004000, 0x00060000, {{36, 1.0f}, {40, 2.0f}}},
      {200, {1.0f, 2.0f, 3.0f}, 0, 0x000E0000, {{36, 1.0f}, {40, 2.0f}, {44, 3.0f}}},
      {202, {4.0f}, 0, 0x00024000, {{36, 4.0f}}},
      {205, {1.0f, 2.0f}, 0x00060000, 0x00064000, {{36, 1.0f}, {40, 2.0f}}},
      {206, {1.0f, 2.0f, 3.0f}, 0, 0x000E4000, {{36, 1.0f}, {40, 2.0f}, {44, 3.0f}}},
      {208, {1.0f}, 0, 0x00100000, {{48, 1.0f}}},
      {212, {1.0f, 2.0f, 3.0f}, 0x00008000, 0x00700000, {{48, 1.0f}, {52, 2.0f}, {56, 3.0f}}},
      {214, {1.0f}, 0, 0x00108000, {{48, 1.0f}}},
      {216, {6.0f}, 0, 0x00408000, {{56, 6.0f}}},
      {218, {1.0f, 2.0f, 3.0f}, 0, 0x00708000, {{48, 1.0f}, {52, 2.0f}, {56, 3.0f}}},
      {222, {1.0f}, 0, 0x00800000, {{392, 1.0f}}},
      {226, {1.0f, 2.0f, 3.0f}, 0x00010000, 0x03800000, {{392, 1.0f}, {396, 2.0f}, {400, 3.0f}}},
      {228, {5.0f}, 0, 0x00810000, {{392, 5.0f}}},
      {231, {1.0f, 2.0f}, 0, 0x01810000, {{392, 1.0f}, {396, 2.0f}}},
      {232, {1.0f, 2.0f, 3.0f}, 0, 0x03810000, {{392, 1.0f}, {396, 2.0f}, {400, 3.0f}}},
      {310, {1.0f}, 0, 0x04000000, {{404, 1.0f}}},
      {311, {2.0f}, 0, 0x08000000, {{408, 2.0f}}},
      {312, {3.0f}, 0, 0x10000000, {{412, 3.0f}}},
      {313, {1.0f, 2.0f, 3.0f}, 0x00004000, 0x1C004000, {{404, 1.0f}, {408, 2.0f}, {412, 3.0f}}},
      // Other groups' bits stay.
      {196, {1.0f}, 0x1C708000, 0x1C728000, {{36, 1.0f}}},
  };
  for (const ComponentCase& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    // The record is zeroed before each case, since a float left by the previous index would count
    // as an unexpected write.
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 8, c.flags_before);
    PlantU32(kMotion + 12, c.flags2_before);
    // The returned position shows how many argument nodes were evaluated: one for 196, two for
    // 199, three for 200.
    const uint32_t next = Call(c.index, kSetMotionComponents, Floats(c.args));
    EXPECT_EQ(next, AfterArgs(static_cast<uint32_t>(c.args.size())));
    std::map<uint32_t, uint32_t> words{{8, c.flags_after}, {12, c.flags2_after}};
    for (const auto& [offset, value] : c.fields)
      words[offset] = Bits(value);
    ExpectRecordWords(kMotion, kMotionSize, words, "record");
  }
  EXPECT_TRUE(errors().empty());
}

// Indices 314 to 316 clear the component bits that 310 to 312 raise, and 317 clears the three
// together: 0x1C000000 without 0x04000000 is 0x18000000. Index 327 works on the word at +12 and
// clears 0x00400000, the bit index 326 raises through the parameter handler.
TEST_F(MotionRecordProceduresTest, ClearIndicesAndUnservedIndicesEvaluateNothing) {
  struct Case {
    uint32_t index;
    uint32_t flags_before;
    uint32_t flags_after;
    uint32_t flags2_before;
    uint32_t flags2_after;
  };
  const std::vector<Case> cases = {
      {314, 0x1C000000, 0x18000000, 7, 7},
      {315, 0x1C000000, 0x14000000, 7, 7},
      {316, 0x1C000000, 0x0C000000, 7, 7},
      {317, 0xFFFFFFFF, 0xE3FFFFFF, 7, 7},
      {327, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFBFFFFF},
      // Not served here: nothing evaluated, nothing written.
      {195, 0x12345678, 0x12345678, 7, 7},
      {201, 0x12345678, 0x12345678, 7, 7},
      {207, 0x12345678, 0x12345678, 7, 7},
      {213, 0x12345678, 0x12345678, 7, 7},
      {219, 0x12345678, 0x12345678, 7, 7},
      {221, 0x12345678, 0x12345678, 7, 7},
      {227, 0x12345678, 0x12345678, 7, 7},
      {233, 0x12345678, 0x12345678, 7, 7},
      {309, 0x12345678, 0x12345678, 7, 7},
      {318, 0x12345678, 0x12345678, 7, 7},
      {326, 0x12345678, 0x12345678, 7, 7},
      {328, 0x12345678, 0x12345678, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 8, c.flags_before);
    PlantU32(kMotion + 12, c.flags2_before);
    // Three floats are offered although none may be read. AfterArgs(0) shows that they were not
    // consumed, and the words at 36 and 404 would hold 1.0 if an index were taken for a slot
    // write.
    EXPECT_EQ(Call(c.index, kSetMotionComponents, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(0));
    EXPECT_EQ(ReadU32(kMotion + 8), c.flags_after);
    EXPECT_EQ(ReadU32(kMotion + 12), c.flags2_after);
    EXPECT_EQ(ReadU32(kMotion + 36), 0u);
    EXPECT_EQ(ReadU32(kMotion + 404), 0u);
  }
}

// The record is reached through two links, object to cell and cell to record, and each is cut in
// turn. This handler then leaves its arguments unread, unlike the whole-slot and triple handlers,
// which still consume theirs.
TEST_F(MotionRecordProceduresTest, WithoutMotionRecordComponentArgumentsAreNotEvaluated) {
  PlantU32(kMotionCell, 0);
  EXPECT_EQ(Call(200, kSetMotionComponents, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(0));
  PlantU32(kObject + 8, 0);
  EXPECT_EQ(Call(200, kSetMotionComponents, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(0));
}

// A slot past the record's size class is not written: a script's index on a small record writes
// nothing beyond it.
TEST_F(MotionRecordProceduresTest, SlotsPastTheRecordsSizeClassAreNotWritten) {
  struct Case {
    uint32_t code;
    uint32_t index;
    bool written;
  };
  // Code 1 means 332 bytes, so the slot at 36 fits while those at 392 and 404 lie beyond the end;
  // code 3 means 468 bytes and holds them all. Codes 0 and 5 are not among the known classes, and
  // even the slot at 36 is refused for them.
  const std::vector<Case> cases = {
      {1, 222, false}, {1, 310, false}, {1, 196, true},  {3, 232, true},
      {3, 313, true},  {0, 196, false}, {5, 196, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " index " + std::to_string(c.index));
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 12, c.code);
    Call(c.index, kSetMotionComponents, Floats({1.0f, 2.0f, 3.0f}));
    // The flag word serves as the witness: it starts at zero and a served index raises at least
    // one bit in it. A refused write must therefore leave the flags alone too, or the record would
    // announce a component it does not hold.
    EXPECT_EQ(ReadU32(kMotion + 8) != 0, c.written);
  }
}

// The same bound for every handler that writes past the smallest record's header: a field past
// the record's size class (332, 468 or 808 bytes for codes 1, 3 and 7) is not written.
TEST_F(MotionRecordProceduresTest, EveryFieldPastTheRecordsSizeClassIsLeft) {
  struct Case {
    uint32_t handler;
    uint32_t index;
    bool vector;  // one vector argument, else three floats
    uint32_t code;
    uint32_t offset;  // the word that changes when the field is written
    bool written;
  };
  // Several offsets are the first word past the end: 332 for code 1 and 468 for code 3. Refusal
  // differs by handler: index 221 on code 1 leaves the flag word at 8 alone as well, while index
  // 274 still sets its bit there and skips just the copy to 416.
  const std::vector<Case> cases = {
      {kSetMotionModeVector, 221, true, 1, 392, false},
      {kSetMotionModeVector, 221, true, 1, 8, false},
      {kSetMotionModeVector, 221, true, 3, 392, true},
      {kSetMotionModeVector, 309, true, 1, 404, false},
      {kSetMotionModeVector, 309, true, 3, 404, true},
      {kSetMotionModeVector, 195, true, 1, 36, true},
      {kSetMotionFlag, 274, false, 1, 416, false},
      {kSetMotionFlag, 274, false, 1, 8, true},
      {kSetMotionFlag, 274, false, 3, 416, true},
      {kSetMotionParameter, 296, false, 1, 332, false},
      {kSetMotionParameter, 296, false, 3, 332, true},
      {kSetMotionParameter, 300, false, 3, 468, false},
      {kSetMotionParameter, 300, false, 7, 468, true},
      {kSetMotionParameter, 326, false, 3, 8, false},
      {kSetMotionTriple, 299, false, 1, 332, false},
      {kSetMotionTriple, 299, false, 3, 332, true},
      {kUpdateMotionVectors, 303, true, 1, 368, false},
      {kUpdateMotionVectors, 305, true, 1, 380, false},
      {kUpdateMotionVectors, 307, true, 1, 380, false},
      {kUpdateMotionVectors, 307, true, 3, 380, true},
  };
  PlantU32(kZeroConstant, 0);
  PlantVector(kVectorWords, 1.0f, 2.0f, 3.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " code " + std::to_string(c.code) +
                 " +" + std::to_string(c.offset));
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 12, c.code);
    // Index 274 copies this vector to 416, so it must not be zero, or a copy could not be told
    // from a skipped one.
    PlantVector(kMotion + 256, 4.0f, 5.0f, 6.0f);
    log_.clear();
    if (c.vector) {
      Call(c.index, c.handler, {VectorArg(kVectorWords)});
    } else {
      Call(c.index, c.handler, Floats({1.0f, 2.0f, 3.0f}));
    }
    // The arguments start with 1.0 and the record with zeros, so a nonzero word means that the
    // field was written. This holds for the adding index 307 too, where 0 + 1 gives 1.
    EXPECT_EQ(ReadU32(kMotion + c.offset) != 0, c.written);
  }
  EXPECT_TRUE(log_.empty());  // no height placement on a record without the height field
}

// ---- Behaviour bits.

struct FlagCase {
  uint32_t index;
  bool second_word;
  uint32_t bit;
};

// Setting starts from clear bits and clearing from all ones, so a handler that stored a whole word
// or touched a neighbouring bit would show in either direction.
TEST_F(MotionRecordProceduresTest, FlagIndicesSetAndClearTheirBit) {
  // The bit cannot be computed from the index: 278 and 279 are swapped against the order of their
  // neighbours, and 280 to 284 go to the word at +12.
  const std::vector<FlagCase> cases = {
      {273, false, 0x00000001}, {274, false, 0x00000002}, {275, false, 0x00000004},
      {276, false, 0x00000008}, {277, false, 0x00000010}, {278, false, 0x00000040},
      {279, false, 0x00000020}, {280, true, 0x00000100},  {281, true, 0x00000200},
      {282, true, 0x00100000},  {283, true, 0x00200000},  {284, true, 0x04000000},
      {285, false, 0x00000080}, {286, false, 0x00000100}, {287, false, 0x00000200},
      {288, false, 0x00000400}, {289, false, 0x00000800}, {290, false, 0x00001000},
      {291, false, 0x00002000},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    const uint32_t word = c.second_word ? 12 : 8;
    const uint32_t other = c.second_word ? 8 : 12;
    PlantU32(kMotion + 8, 0);
    // The word at +12 also holds the class code, so setting a bit there has to keep the 7: index
    // 280 gives 0x107.
    PlantU32(kMotion + 12, 7);
    EXPECT_EQ(Call(c.index, kSetMotionFlag, {IntArg(1)}), AfterArgs(1));
    EXPECT_EQ(ReadU32(kMotion + word), (c.second_word ? 7u : 0u) | c.bit);
    EXPECT_EQ(ReadU32(kMotion + other), c.second_word ? 0u : 7u);
    PlantU32(kMotion + 8, 0xFFFFFFFF);
    PlantU32(kMotion + 12, 0xFFFFFFFF);
    EXPECT_EQ(Call(c.index, kSetMotionFlag, {IntArg(0)}), AfterArgs(1));
    EXPECT_EQ(ReadU32(kMotion + word), ~c.bit);
    EXPECT_EQ(ReadU32(kMotion + other), 0xFFFFFFFFu);
  }
  // Unserved: the argument is consumed, nothing changes.
  for (const uint32_t index : {272u, 292u, 195u}) {
    PlantU32(kMotion + 8, 0x55);
    PlantU32(kMotion + 12, 7);
    EXPECT_EQ(Call(index, kSetMotionFlag, {IntArg(1)}), AfterArgs(1));
    EXPECT_EQ(ReadU32(kMotion + 8), 0x55u);
    EXPECT_EQ(ReadU32(kMotion + 12), 7u);
  }
  EXPECT_TRUE(errors().empty());
}

// The handler tests the argument's bits, not its numeric value. Negative zero is 0x80000000, so it
// sets the bit although it compares equal to 0.0.
TEST_F(MotionRecordProceduresTest, FlagTestsTheRawWordAndIndex274CopiesWhenSetting) {
  Call(273, kSetMotionFlag, {FloatArg(-0.0f)});
  EXPECT_EQ(ReadU32(kMotion + 8), 1u);
  PlantVector(kMotion + 256, 1.0f, 2.0f, 3.0f);
  Call(274, kSetMotionFlag, {IntArg(0)});
  EXPECT_EQ(ReadU32(kMotion + 416), 0u);
  Call(274, kSetMotionFlag, {IntArg(5)});
  EXPECT_EQ(ReadFloat(kMotion + 416), 1.0f);
  EXPECT_EQ(ReadFloat(kMotion + 420), 2.0f);
  EXPECT_EQ(ReadFloat(kMotion + 424), 3.0f);
  // Bit 1 from index 273 and bit 2 from index 274.
  EXPECT_EQ(ReadU32(kMotion + 8), 3u);
  // The bit is already set here, yet setting it again refreshes the copy at 416 from the vector at
  // 256. Clearing it afterwards leaves the copied values in place.
  PlantVector(kMotion + 256, 4.0f, 5.0f, 6.0f);
  Call(274, kSetMotionFlag, {IntArg(1)});
  EXPECT_EQ(ReadFloat(kMotion + 416), 4.0f);
  Call(274, kSetMotionFlag, {IntArg(0)});
  EXPECT_EQ(ReadFloat(kMotion + 424), 6.0f);
  EXPECT_EQ(ReadU32(kMotion + 8), 1u);
}

// Target resolution: a pending target with flag byte 1 is taken (and consumed); with flag byte 0
// the owner is acted on and the target stays pending.
TEST_F(MotionRecordProceduresTest, PendingTargetIsTakenOnlyWithTheFlagByte) {
  // The second object gets a cell and record of its own, so a write to the wrong target shows up
  // as a bit in the other record.
  constexpr uint32_t kOtherCell = 0x82973000;
  constexpr uint32_t kOtherMotion = 0x82973100;
  PlantU32(kOtherObject + 8, kOtherCell);
  PlantU32(kOtherCell, kOtherMotion);
  PlantU32(kOtherMotion + 12, kLargestClassCode);
  PlantU32(kPendingTargetWord, kOtherHandle);
  Call(273, kSetMotionFlag, {IntArg(1)}, /*flag=*/0);
  EXPECT_EQ(ReadU32(kMotion + 8), 1u);
  EXPECT_EQ(ReadU32(kOtherMotion + 8), 0u);
  EXPECT_EQ(ReadU32(kPendingTargetWord), kOtherHandle);
  Call(275, kSetMotionFlag, {IntArg(1)}, /*flag=*/1);
  EXPECT_EQ(ReadU32(kOtherMotion + 8), 4u);
  EXPECT_EQ(ReadU32(kMotion + 8), 1u);
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);
  // The pending word was emptied by the call before, so the flag byte finds no target and the
  // owner is acted on again: 1 | 8 = 9.
  Call(276, kSetMotionFlag, {IntArg(1)}, /*flag=*/1);
  EXPECT_EQ(ReadU32(kMotion + 8), 9u);
}

// ---- Whole slots.

TEST_F(MotionRecordProceduresTest, ModeVectorIndicesSwitchBitsAndStoreTheSlot) {
  struct Case {
    uint32_t index;
    uint32_t flags_before;
    uint32_t flags_after;
    uint32_t slot;  // 0: nothing stored
  };
  // Storing a whole slot raises its three component bits and switches the mode bit of that slot
  // alone: 221 on 0x00014000 drops 0x10000, adds 0x03800000 and keeps the 0x4000 of the slot at
  // 36, giving 0x03804000. The last four indices belong to the component handler; here their
  // argument is consumed and nothing is stored.
  const std::vector<Case> cases = {
      {195, 0x000E4000, 0x000E0000, 36}, {201, 0x000E0000, 0x000E4000, 36},
      {207, 0x00008000, 0x00700000, 48}, {213, 0, 0x00708000, 48},
      {221, 0x00014000, 0x03804000, 392}, {227, 0, 0x03810000, 392},
      {309, 0x1, 0x1C000001, 404},
      {196, 0x12, 0x12, 0},  {200, 0x12, 0x12, 0}, {310, 0x12, 0x12, 0}, {228, 0x12, 0x12, 0},
  };
  // The slot must be copied as raw words. Float arithmetic or a conversion on the way would quiet
  // this value to 0x7FE00001, and the comparison of the third word would fail.
  PlantVector(kVectorWords, 7.0f, 8.0f, std::bit_cast<float>(0x7FA00001u));  // a signalling NaN
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 8, c.flags_before);
    PlantU32(kMotion + 12, kLargestClassCode);
    EXPECT_EQ(Call(c.index, kSetMotionModeVector, {VectorArg(kVectorWords)}), AfterArgs(1));
    std::map<uint32_t, uint32_t> words{{8, c.flags_after}};
    if (c.slot != 0) {
      words[c.slot] = Bits(7.0f);
      words[c.slot + 4] = Bits(8.0f);
      words[c.slot + 8] = 0x7FA00001u;
    }
    ExpectRecordWords(kMotion, kMotionSize, words, "record");
  }
  // Without a motion record the vector is still consumed.
  PlantU32(kMotionCell, 0);
  EXPECT_EQ(Call(195, kSetMotionModeVector, {VectorArg(kVectorWords)}), AfterArgs(1));
}

// ---- Numeric parameters.

TEST_F(MotionRecordProceduresTest, ParameterIndicesStoreTheirField) {
  const std::map<uint32_t, uint32_t> fields = {
      {292, 16},  {293, 28},  {294, 32},  {296, 332}, {297, 336}, {298, 340}, {300, 468},
      {301, 472}, {302, 476}, {304, 344}, {306, 348}, {322, 352}, {323, 356}, {324, 360},
  };
  // The sweep runs past both ends of the table and over its gaps. An index without a field, such
  // as 303, which the vector handler serves, must still consume its argument and leave the record
  // alone.
  for (uint32_t index = 290; index <= 331; ++index) {
    // These four do more than store one field, and the tests below cover them: 295 writes two
    // derived words, 326 sets mode bits and calls the height service, 328 and 329 write globals.
    if (index == 295 || index == 326 || index == 328 || index == 329) continue;
    SCOPED_TRACE("index " + std::to_string(index));
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 12, kLargestClassCode);
    EXPECT_EQ(Call(index, kSetMotionParameter, {FloatArg(2.5f)}), AfterArgs(1));
    std::map<uint32_t, uint32_t> words;
    const auto it = fields.find(index);
    if (it != fields.end()) words[it->second] = Bits(2.5f);
    ExpectRecordWords(kMotion, kMotionSize, words, "record");
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(MotionRecordProceduresTest, AngleIndexStoresTangentAndItsCosineForm) {
  // A factor of 0.25 makes the scaled angle exact: 3.0 becomes 0.75.
  PlantFloat(kAngleScaleConstant, 0.25f);
  Call(295, kSetMotionParameter, {FloatArg(0.0f)});
  EXPECT_EQ(ReadFloat(kMotion + 20), 0.0f);
  EXPECT_EQ(ReadFloat(kMotion + 24), 1.0f);
  Call(295, kSetMotionParameter, {FloatArg(3.0f)});
  const float angle = 3.0f * 0.25f;
  const float t = static_cast<float>(std::tan(static_cast<double>(angle)));
  // The expected words are built with the handler's roundings, since they are compared bit for
  // bit: the tangent is taken in double and rounded to float, and t * t + 1 is fused before it is
  // rounded. The square root of 1 / (1 + t * t) is the cosine; for 0.75 the pair is about 0.932
  // and 0.732.
  const float d = static_cast<float>(std::fma(double{t}, double{t}, 1.0));
  EXPECT_EQ(ReadU32(kMotion + 20), Bits(t));
  EXPECT_EQ(ReadU32(kMotion + 24), Bits(std::sqrt(1.0f / d)));
}

TEST_F(MotionRecordProceduresTest, HeightIndexSetsModeBitsConstantsAndCallsTheHeightService) {
  PlantU32(kZeroConstant, 0x80000000);  // the image's zero, told apart from a written 0
  PlantU32(kMotion + 8, 0x1000);
  Call(326, kSetMotionParameter, {FloatArg(4.5f)});
  // The planted 0x1000 survives, and 0x182 is added: the bits that indices 274, 285 and 286 set
  // one at a time.
  EXPECT_EQ(ReadU32(kMotion + 8), 0x1182u);
  EXPECT_EQ(ReadU32(kMotion + 12), 0x00400007u);
  // These are the fields of indices 293 and 294, so this index overwrites whatever those stored
  // before.
  EXPECT_EQ(ReadFloat(kMotion + 28), 1.0f);
  EXPECT_EQ(ReadU32(kMotion + 32), 0x80000000u);
  EXPECT_EQ(log_, (CallLog{"height " + N(kMotion) + " " + F(4.5f)}));
}

// The two values live at fixed addresses outside the record, yet the handler still requires the
// owner to have one: without it the planted 9.0 stays.
TEST_F(MotionRecordProceduresTest, GlobalIndicesNeedAMotionRecord) {
  PlantFloat(kGlobalB, 9.0f);
  PlantFloat(kGlobalC, 9.0f);
  PlantU32(kMotionCell, 0);
  Call(328, kSetMotionParameter, {FloatArg(1.0f)});
  Call(329, kSetMotionParameter, {FloatArg(1.0f)});
  EXPECT_EQ(ReadFloat(kGlobalB), 9.0f);
  EXPECT_EQ(ReadFloat(kGlobalC), 9.0f);
  PlantU32(kMotionCell, kMotion);
  Call(328, kSetMotionParameter, {FloatArg(1.5f)});
  Call(329, kSetMotionParameter, {FloatArg(2.5f)});
  EXPECT_EQ(ReadFloat(kGlobalB), 1.5f);
  EXPECT_EQ(ReadFloat(kGlobalC), 2.5f);
}

TEST_F(MotionRecordProceduresTest, TripleIsWrittenOnlyUnderIndex299) {
  // Index 298 belongs to the single parameter at 340; under this handler its three arguments are
  // consumed and dropped. Index 299 fills in one call the three fields that 296, 297 and 298 store
  // singly.
  EXPECT_EQ(Call(298, kSetMotionTriple, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(3));
  ExpectRecordWords(kMotion, kMotionSize, {}, "index 298");
  EXPECT_EQ(Call(299, kSetMotionTriple, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(3));
  ExpectRecordWords(kMotion, kMotionSize,
                    {{332, Bits(1.0f)}, {336, Bits(2.0f)}, {340, Bits(3.0f)}}, "index 299");
  PlantU32(kMotionCell, 0);
  EXPECT_EQ(Call(299, kSetMotionTriple, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(3));
}

// Index 303 works on the vector at 368, component by component, and can leave some of them as they
// were. Indices 305 and 307 share the vector at 380: the first overwrites it and the second adds
// to it, so the sums below depend on the order of the calls.
TEST_F(MotionRecordProceduresTest, VectorIndicesRaiseSetAndAdd) {
  PlantU32(kZeroConstant, 0);
  PlantVector(kMotion + 368, 1.0f, 1.0f, 1.0f);
  PlantVector(kVectorWords, 2.0f, 0.0f, std::nanf(""));
  Call(303, kUpdateMotionVectors, {VectorArg(kVectorWords)});
  EXPECT_EQ(ReadFloat(kMotion + 368), 2.0f);
  EXPECT_EQ(ReadFloat(kMotion + 372), 1.0f);  // equal to the floor: kept
  EXPECT_EQ(ReadFloat(kMotion + 376), 1.0f);  // NaN is not greater: kept
  PlantVector(kVectorWords, 0.1f, 1e8f, -3.0f);
  Call(305, kUpdateMotionVectors, {VectorArg(kVectorWords)});
  EXPECT_EQ(ReadFloat(kMotion + 380), 0.1f);
  Call(307, kUpdateMotionVectors, {VectorArg(kVectorWords)});
  EXPECT_EQ(ReadFloat(kMotion + 380), 0.1f + 0.1f);
  EXPECT_EQ(ReadFloat(kMotion + 384), 2e8f);
  EXPECT_EQ(ReadFloat(kMotion + 388), -6.0f);
  const uint32_t before = ReadU32(kMotion + 380);
  // Index 304 is a parameter index, so this handler consumes the vector and leaves the sum from
  // 307 unchanged.
  EXPECT_EQ(Call(304, kUpdateMotionVectors, {VectorArg(kVectorWords)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kMotion + 380), before);
}

}  // namespace
