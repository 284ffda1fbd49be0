// The state-variable procedures through the image's procedure table: variables, flag bits and
// record vectors chosen by the own index, references, the attachment channel and the record bits.
#include <cstdint>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_state_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

// Runs the state procedures as script calls and checks the blocks, the state record and the calls
// they make to other routines. Four handlers each serve a run of table indices and find their
// variable, flag bit or vector from the index they were called under. The remaining procedures are
// called through a spare table entry. Routines reached by address are replaced with doubles that
// write to a log or count, which lets the tests check order as well as effect. The snapshot byte
// and record bits steer the results, so tests set them before the calls that depend on them.
constexpr uint32_t kVectorProc = 0x8280B000;
constexpr uint32_t kFloatProc = 0x8280B010;
constexpr uint32_t kFlagBProc = 0x8280B020;
constexpr uint32_t kFlagAProc = 0x8280B030;
constexpr uint32_t kRecordVectorProc = 0x8280B040;
constexpr uint32_t kResetTrailAddress = 0x82123268;
constexpr uint32_t kRestoreInitialAddress = 0x82122B80;

// Adds a second object to use as a reference operand. The procedures store that object's owner
// record, not the object, so the tests expect kOtherOwner where they pass kOtherObject.
class StateProcedureTest : public StateBlockTest {
 protected:
  static constexpr uint32_t kOther = 0x82958000;        // another object's handle
  static constexpr uint32_t kOtherObject = 0x82958100;  // its game object
  static constexpr uint32_t kOtherOwner = 0x82958200;   // the object's owner record (+12)

  void SetUp() override {
    StateBlockTest::SetUp();
    // The runs mirror the variable ids: 571 and 572 are vectors, 573 to 592 floats. The flag runs
    // split at 607, and 621 to 623 handle the vectors kept in the record.
    for (uint32_t k = 571; k <= 572; ++k) PlantSlot(kProcedureTable, 8, k, kVectorProc);
    for (uint32_t k = 573; k <= 592; ++k) PlantSlot(kProcedureTable, 8, k, kFloatProc);
    for (uint32_t k = 598; k <= 606; ++k) PlantSlot(kProcedureTable, 8, k, kFlagBProc);
    for (uint32_t k = 607; k <= 616; ++k) PlantSlot(kProcedureTable, 8, k, kFlagAProc);
    for (uint32_t k = 621; k <= 623; ++k) PlantSlot(kProcedureTable, 8, k, kRecordVectorProc);
    BindRegisteredSlots();
    // The owner link must be in place before a reference is set, because this word is the value
    // that ends up in the block.
    PlantU32(kOtherObject + 12, kOtherOwner);
    LiveObject(kOther, kOtherObject);
    // Setting the pivot reference calls this routine; the log entry shows that it ran and which
    // record it received.
    RegisterDouble<void(uint32_t)>(kResetTrailAddress, [this](uint32_t r) { Add("trail " + N(r)); });
  }
  uint32_t Proc(uint32_t index, uint32_t handler, std::initializer_list<ArgNode> args) {
    return CallProcedure(index, handler, args);
  }
  // A procedure of a single index (its slot is the image's) through a table entry of its own.
  uint32_t Single(uint32_t (*fn)(uint32_t, uint32_t, uint32_t), std::initializer_list<ArgNode> args) {
    // Index 870 is reused by each call, so the handler planted last is the one that runs.
    const uint32_t address = PlantProcedure(870, fn);
    return CallProcedure(870, address, args);
  }
  uint16_t Word(uint32_t block, uint32_t offset) const { return ReadU16(kBlocks[block] + offset); }
  // Plants one flag word in the four blocks, in the order default, current, initial, saved.
  void PlantWords(uint32_t offset, uint16_t d, uint16_t c, uint16_t i, uint16_t s) {
    const uint16_t v[4] = {d, c, i, s};
    for (uint32_t b = 0; b < 4; ++b) PlantU16(kBlocks[b] + offset, v[b]);
  }
};

// The procedures follow the same scope and operation rule as the direct writers, but their float
// run goes on to 592 at +100.
TEST_F(StateProcedureTest, FloatAndVectorVariablesByOwnIndex) {
  struct Case {
    uint32_t index;
    int32_t scope, op;
    uint32_t offset;
    float current, saved;
  };
  // Every block holds 2 before the call (the default 1); the value is 0.5.
  const Case cases[] = {
      {573, 0, 1, 24, 0.5f, 0.5f},  {575, 0, 0, 32, 2.5f, 2.5f},  {590, 0, -1, 92, 1, 1},
      {591, 0, 1, 96, 0.5f, 0.5f},  {592, 1, 0, 100, 2, 2.5f},    {580, 0, 9, 52, 7.5f, 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    PlantFloats(c.offset, 1, 2, 2, 2);
    // The 592 row leaves a snapshot behind; clearing the byte gives each row the same start.
    PlantU8(kSnapshotByte, 0);
    EXPECT_EQ(Proc(c.index, kFloatProc, {IntArg(c.scope), IntArg(c.op), FloatArg(0.5f)}),
              AfterArgs(3));
    EXPECT_EQ(BlockFloat(1, c.offset), c.current);
    EXPECT_EQ(BlockFloat(3, c.offset), c.saved);
    EXPECT_EQ(BlockFloat(0, c.offset), 1.0f);
  }
  const uint32_t v = PlantVector(kConstants, 1, 2, 3);
  EXPECT_EQ(Proc(572, kVectorProc, {IntArg(0), IntArg(1), VectorArg(v)}), AfterArgs(3));
  EXPECT_EQ(BlockFloat(2, 12), 1.0f);
  EXPECT_EQ(BlockFloat(2, 20), 3.0f);
  // Vector 571 was not planted in this test, so the add starts from zeros.
  Proc(571, kVectorProc, {IntArg(0), IntArg(0), VectorArg(v)});
  EXPECT_EQ(BlockFloat(1, 4), 2.0f);  // 0 + 2
}

// Value 0 clears the mask's bits, -1 copies them from the default word, and the other values tried
// set them. Bits outside the mask must survive.
TEST_F(StateProcedureTest, FlagBitsByOwnIndex) {
  struct Case {
    uint32_t index;
    int32_t scope, v;
    uint16_t default_word, start, current, saved;
  };
  const uint32_t b = 114, a = 112;
  // In the first run the bit is 1 << (index - 599): 604 gives 0x0020 and 606 gives 0x0080. The
  // second run starts at 608 with 0x0001, but 614 and 615 are exchanged: a plain shift by index -
  // 608 would give 0x0040 and then 0x0080. Index 607 with value 0 clears the default word's bits:
  // 0xFFFF without 0x00F0 is 0xFF0F.
  const Case cases[] = {
      // -1 takes the mask bit of the default block's word.
      {599, 0, -1, 0x0001, 0x0000, 0x0001, 0x0001},
      {599, 0, -1, 0xFFFE, 0xFFFF, 0xFFFE, 0xFFFE},
      {606, 0, 1, 0, 0x0000, 0x0080, 0x0080},
      // The first index of a run: the default block's whole word as the mask, v as it is.
      {598, 0, 1, 0x0300, 0x0001, 0x0301, 0x0301},
      {607, 0, 0, 0x00F0, 0xFFFF, 0xFF0F, 0xFF0F},
      // 614 and 615 give 0x0080 and 0x0040; 616 gives 0x0100.
      {614, 0, 1, 0, 0x0000, 0x0080, 0x0080},
      {615, 0, 1, 0, 0x0000, 0x0040, 0x0040},
      {616, 0, 1, 0, 0x0000, 0x0100, 0x0100},
      {608, 0, 7, 0, 0x0000, 0x0001, 0x0001},
      // Snapshot only: the saved word alone (after the snapshot copy of the current block).
      {604, 1, 1, 0, 0x0001, 0x0001, 0x0021},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Indices below 607 work on the word at +114, the others on the word at +112, and the handler
    // changes with them.
    const uint32_t offset = c.index < 607 ? b : a;
    PlantWords(offset, c.default_word, c.start, c.start, c.start);
    PlantU8(kSnapshotByte, 0);
    Proc(c.index, c.index < 607 ? kFlagBProc : kFlagAProc, {IntArg(c.scope), IntArg(c.v)});
    EXPECT_EQ(Word(1, offset), c.current);
    // Scope 1 must not reach the initial block.
    EXPECT_EQ(Word(2, offset), c.scope == 1 ? c.start : c.current);
    EXPECT_EQ(Word(3, offset), c.saved);
    EXPECT_EQ(Word(0, offset), c.default_word);
  }
}

// The vectors go into the state record, while the flag bit that belongs to them goes into the
// blocks' word at +114. The calls build on each other, so their order matters.
TEST_F(StateProcedureTest, RecordVectorsAndTheirFlags) {
  const uint32_t va = PlantVector(kConstants, 1, 2, 3);
  const uint32_t vb = PlantVector(kConstants + 16, 4, 5, 6);
  // Starts with the bit of 622 set, so that clearing it can be seen.
  PlantWords(114, 0, 0x2000, 0x2000, 0x2000);
  EXPECT_EQ(Proc(621, kRecordVectorProc, {IntArg(0), IntArg(1), VectorArg(va)}), AfterArgs(3));
  EXPECT_EQ(ReadFloat(kStateRecord + 40), 1.0f);
  // 621 adds 0x1000 to the planted 0x2000.
  EXPECT_EQ(Word(1, 114), 0x3000);
  Proc(622, kRecordVectorProc, {IntArg(0), IntArg(0), VectorArg(vb)});
  // Value 0 clears the bit and leaves the vector at +52 unwritten; 0x3000 becomes 0x1000.
  EXPECT_EQ(ReadFloat(kStateRecord + 52), 0.0f);
  EXPECT_EQ(Word(3, 114), 0x1000);
  // 623 with v = 2 evaluates both vectors, stores neither and sets the bit.
  EXPECT_EQ(Proc(623, kRecordVectorProc, {IntArg(0), IntArg(2), VectorArg(va), VectorArg(vb)}),
            AfterArgs(4));
  EXPECT_EQ(ReadFloat(kStateRecord + 64), 0.0f);
  // 623 owns 0x4000: 0x1000 + 0x4000 = 0x5000.
  EXPECT_EQ(Word(2, 114), 0x5000);
  Proc(623, kRecordVectorProc, {IntArg(0), IntArg(1), VectorArg(va), VectorArg(vb)});
  // With value 1 the two vectors are stored at +64 and +76, so their third components are at +72
  // and +84.
  EXPECT_EQ(ReadFloat(kStateRecord + 72), 3.0f);
  EXPECT_EQ(ReadFloat(kStateRecord + 84), 6.0f);
}

// References have their own operation rule: 0 stores null, -1 takes the default block's reference,
// and the other values tried store the operand's owner. Operation 5 therefore stores the operand,
// where a float write would store the fallback.
TEST_F(StateProcedureTest, ReferencesAndTheAttachmentChannel) {
  struct Case {
    int32_t scope, op;
    uint32_t current, initial, saved;
  };
  // The default block holds 0xD0, the others 0xC0; the operand's owner record is kOtherOwner.
  const Case cases[] = {{0, 5, kOtherOwner, kOtherOwner, kOtherOwner},
                        {0, 0, 0, 0, 0},
                        {0, -1, 0xD0, 0xD0, 0xD0},
                        {1, 1, 0xC0, 0xC0, kOtherOwner}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scope << " " << c.op);
    log_.clear();
    PlantU8(kSnapshotByte, 0);
    for (uint32_t b = 0; b < 4; ++b) PlantU32(kBlocks[b] + 104, b == 0 ? 0xD0 : 0xC0);
    EXPECT_EQ(Single(vc::ProcSetPivotReference, {IntArg(c.scope), IntArg(c.op), ObjectArg(kOtherObject)}),
              AfterArgs(3));
    EXPECT_EQ(ReadU32(kCurrentBlock + 104), c.current);
    EXPECT_EQ(ReadU32(kInitialBlock + 104), c.initial);
    EXPECT_EQ(ReadU32(kSavedBlock + 104), c.saved);
    // Expected once in each row, whatever the scope and operation, and for the record rather than
    // a block.
    EXPECT_EQ(log_, CallLog{"trail " + N(kStateRecord)});
  }
  // The look-at reference, then the float into the record's +88 whatever the scope.
  Single(vc::ProcSetLookAtReference,
         {IntArg(1), IntArg(1), ObjectArg(kOtherObject), FloatArg(0.25f)});
  EXPECT_EQ(ReadU32(kSavedBlock + 108), kOtherOwner);
  // Scope 1 changed the saved block alone; the current reference was not planted and stays 0.
  EXPECT_EQ(ReadU32(kCurrentBlock + 108), 0u);
  EXPECT_EQ(ReadFloat(kStateRecord + 88), 0.25f);
  // The channel: op 0 means none (0xFF), op -1 the default block's, other ops the low byte.
  struct Channel {
    int32_t op;
    uint8_t stored;
  };
  PlantU8(kDefaultBlock + 120, 0x12);
  // 0x1234 is cut to 0x34 by the byte-wide field. The snapshot left by the earlier calls does not
  // stop a permanent write from reaching the three blocks.
  for (const Channel& c : {Channel{0, 0xFF}, Channel{-1, 0x12}, Channel{3, 0x34}}) {
    Single(vc::ProcSetAttachmentChannel, {IntArg(0), IntArg(c.op), IntArg(0x1234)});
    for (uint32_t b = 1; b < 4; ++b) EXPECT_EQ(ReadU8(kBlocks[b] + 120), c.stored) << c.op;
  }
}

// Bit 0x02 at +117 marks a pending restore. The copy from initial to saved joins in only when a
// snapshot exists as well.
TEST_F(StateProcedureTest, ThePendingRestoreRunsBeforeTheLookAtReference) {
  constexpr uint32_t kCopyInitialToSavedAddress = 0x82122BC8;
  // The doubles copy nothing, so the references checked at the end come from the procedure's own
  // write.
  RegisterDouble<void(uint32_t)>(kRestoreInitialAddress, [this](uint32_t r) {
    Add("restore " + N(r));
  });
  RegisterDouble<void(uint32_t)>(kCopyInitialToSavedAddress, [this](uint32_t r) {
    // The reference is written after the prelude.
    EXPECT_EQ(ReadU32(kSavedBlock + 108), 0u);
    Add("initial to saved " + N(r));
  });
  struct Case {
    uint8_t record_bits, snapshot;
    CallLog calls;
  };
  // 0x0D sets bits 0, 2 and 3 but not the pending bit, so no call is expected even with a
  // snapshot.
  const Case cases[] = {
      {0x02, 1, {"restore " + N(kStateRecord), "initial to saved " + N(kStateRecord)}},
      {0x02, 0, {"restore " + N(kStateRecord)}},
      {0x0D, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.record_bits} << " " << int{c.snapshot});
    log_.clear();
    PlantU8(kStateRecord + 117, c.record_bits);
    PlantU8(kSnapshotByte, c.snapshot);
    for (uint32_t b = 0; b < 4; ++b) PlantU32(kBlocks[b] + 108, 0);
    Single(vc::ProcSetLookAtReference,
           {IntArg(0), IntArg(1), ObjectArg(kOtherObject), FloatArg(0.5f)});
    EXPECT_EQ(log_, c.calls);
    EXPECT_EQ(ReadU32(kSavedBlock + 108), kOtherOwner);
    EXPECT_EQ(ReadU32(kCurrentBlock + 108), kOtherOwner);
  }
}

TEST_F(StateProcedureTest, RecordBitsRestoreAndBoundFlag) {
  const uint32_t bits = kStateRecord + 117;
  // 0 clears bit 0, 1 sets it, and 2 leaves it as it was; 0x0F becoming 0x0E shows that the other
  // bits are kept.
  for (const auto& [v, before, after] : {std::tuple{0, 0x0F, 0x0E}, std::tuple{1, 0x00, 0x01},
                                         std::tuple{2, 0x00, 0x00}, std::tuple{2, 0x01, 0x01}}) {
    PlantU8(bits, static_cast<uint8_t>(before));
    Single(vc::ProcSetStateRecordBit, {IntArg(v)});
    EXPECT_EQ(ReadU8(bits), after) << v;
  }
  // A pending restore copies the initial block over the current one; +96 and bit 3 are cleared.
  int restores = 0;
  RegisterDouble<void(uint32_t)>(kRestoreInitialAddress, [&](uint32_t r) {
    EXPECT_EQ(r, kStateRecord);
    ++restores;
  });
  PlantU8(bits, 0x0A);
  PlantU32(kStateRecord + 96, 5);
  EXPECT_EQ(Single(vc::ProcRestoreInitialState, {}), AfterArgs(0));
  EXPECT_EQ(restores, 1);
  // Bit 1 is still set because the double does not clear it; the procedure itself removes bit 3.
  EXPECT_EQ(ReadU8(bits), 0x02);
  EXPECT_EQ(ReadU32(kStateRecord + 96), 0u);
  // Without the pending bit the restore must not run, so the count stays at 1.
  PlantU8(bits, 0x08);
  Single(vc::ProcRestoreInitialState, {});
  EXPECT_EQ(restores, 1);
  // The bound flag takes any non-zero value as 1.
  PlantViewSlot(1);
  // The flags are still 0 here, so the call differs from the stored state and writes.
  Single(vc::ProcSetViewBoundFlag, {IntArg(0), IntArg(9)});
  EXPECT_EQ(ReadU8(kInitialBlock + 121), 1);
  Single(vc::ProcSetViewBoundFlag, {IntArg(0), IntArg(0)});
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kSavedBlock + 116)), -1);
}

// A zero at the object's +16 means it has no state record. The operands must still be passed over
// so that the script continues at the right node, while blocks and log stay untouched.
TEST_F(StateProcedureTest, ATargetWithoutAStateRecordChangesNothing) {
  PlantU32(kObject + 16, 0);
  PlantFloats(24, 1, 2, 3, 4);
  EXPECT_EQ(Proc(573, kFloatProc, {IntArg(0), IntArg(1), FloatArg(0.5f)}), AfterArgs(3));
  EXPECT_EQ(Proc(599, kFlagBProc, {IntArg(0), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(Single(vc::ProcSetPivotReference, {IntArg(0), IntArg(1), ObjectArg(kOtherObject)}),
            AfterArgs(3));
  EXPECT_EQ(BlockFloat(1, 24), 2.0f);
  EXPECT_EQ(ReadU16(kCurrentBlock + 114), 0);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::test::script
