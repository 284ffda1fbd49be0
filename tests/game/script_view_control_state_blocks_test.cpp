// The write rule of the object state blocks: which blocks a float or vector write changes by its
// scope and operation, the snapshot it takes, the variables by id, and the view-bound flag.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_state_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

// Checks the state-block writers against planted memory: a case fills the four blocks, sets the
// snapshot byte, makes one write and compares the blocks afterwards. The start values differ
// between blocks, so the result of an add shows which block was its base. A permanent write works
// out one result, from saved when a snapshot exists and from current otherwise, and stores it in
// current, initial and saved. Scope 1 first copies current to saved if no snapshot exists, then
// changes saved alone. The bound flag follows a slightly different rule and has its own table.
constexpr uint32_t kFloat575 = 32;  // +24 + 4 x (575 - 573)

// Default 1, current 2, initial 3, saved 4; the write's value is 10.
struct FloatCase {
  const char* name;
  int32_t scope;
  // 1 sets, 0 adds to the base, -1 takes the default block's value; the other values tried here
  // store the fallback 7.5.
  int32_t op;
  bool snapshot_before;
  float current, initial, saved;  // afterwards (the default block stays 1)
};
// The add rows tell the two bases apart: 2 + 10 = 12 started from current, 4 + 10 = 14 from saved.
const FloatCase kFloatCases[] = {
    {"permanent set", 0, 1, false, 10, 10, 10},
    {"permanent add to current", 0, 0, false, 12, 12, 12},
    {"permanent add to saved after snapshot", 0, 0, true, 14, 14, 14},
    {"permanent reset to default", 0, -1, false, 1, 1, 1},
    {"permanent unknown op writes the fallback", 0, 2, false, 7.5f, 7.5f, 7.5f},
    {"any scope but 1 is permanent", 5, 1, false, 10, 10, 10},
    {"snapshot set takes the copy first", 1, 1, false, 2, 3, 10},
    {"snapshot add to the copied current value", 1, 0, false, 2, 3, 12},
    {"snapshot add to the existing saved value", 1, 0, true, 2, 3, 14},
    {"snapshot reset", 1, -1, true, 2, 3, 1},
    {"snapshot unknown op", 1, -2, true, 2, 3, 7.5f},
};

TEST_F(StateBlockTest, FloatWritesChangeTheBlocksOfTheirScope) {
  for (const FloatCase& c : kFloatCases) {
    SCOPED_TRACE(c.name);
    // Replanted for each row, because the previous row's write and snapshot byte are still in
    // memory.
    PlantFloats(kFloat575, 1, 2, 3, 4);
    PlantU8(kSnapshotByte, c.snapshot_before ? 1 : 0);
    // The writer takes the variable's address in each block, so the offset is added here; the
    // record is passed for its snapshot byte.
    vc::WriteStateFloat(kStateRecord, kDefaultBlock + kFloat575, kCurrentBlock + kFloat575,
                        kInitialBlock + kFloat575, kSavedBlock + kFloat575, c.scope, c.op, 10.0f);
    EXPECT_EQ(BlockFloat(0, kFloat575), 1.0f);
    EXPECT_EQ(BlockFloat(1, kFloat575), c.current);
    EXPECT_EQ(BlockFloat(2, kFloat575), c.initial);
    EXPECT_EQ(BlockFloat(3, kFloat575), c.saved);
    // Scope 1 leaves a snapshot behind; a permanent write takes none.
    EXPECT_EQ(ReadU8(kSnapshotByte) & 1, c.snapshot_before || c.scope == 1 ? 1 : 0);
  }
}

// The first add copies current, 2, to saved and makes it 12; the second must start from that 12.
TEST_F(StateBlockTest, TheSnapshotIsTakenOnceAndLaterWritesChangeOnlyTheSavedBlock) {
  PlantFloats(kFloat575, 1, 2, 3, 4);
  vc::WriteStateFloat(kStateRecord, kDefaultBlock + kFloat575, kCurrentBlock + kFloat575,
                      kInitialBlock + kFloat575, kSavedBlock + kFloat575, 1, 0, 10.0f);
  // A change of the current block after the snapshot is not copied again.
  PlantFloat(kCurrentBlock + kFloat575, 100.0f);
  vc::WriteStateFloat(kStateRecord, kDefaultBlock + kFloat575, kCurrentBlock + kFloat575,
                      kInitialBlock + kFloat575, kSavedBlock + kFloat575, 1, 0, 10.0f);
  // 12 + 10 = 22. A second copy of current would have given 100 + 10 = 110.
  EXPECT_EQ(BlockFloat(3, kFloat575), 22.0f);
  EXPECT_EQ(BlockFloat(1, kFloat575), 100.0f);
  EXPECT_EQ(BlockFloat(2, kFloat575), 3.0f);
}

TEST_F(StateBlockTest, VectorWritesFollowTheSameRuleComponentByComponent) {
  struct Case {
    int32_t scope, op;
    // Selects the base of an add: with a snapshot the first component is 100 + 0.5, without one 10
    // + 0.5.
    bool snapshot_before;
    float current[3], saved[3];
  };
  // Default (1, 2, 3), current (10, 20, 30), initial (0, 0, 0), saved (100, 200, 300); the
  // source is (0.5, 0.25, 4).
  const Case cases[] = {
      {0, 1, false, {0.5f, 0.25f, 4}, {0.5f, 0.25f, 4}},
      {0, 0, false, {10.5f, 20.25f, 34}, {10.5f, 20.25f, 34}},
      {0, 0, true, {100.5f, 200.25f, 304}, {100.5f, 200.25f, 304}},
      {0, -1, false, {1, 2, 3}, {1, 2, 3}},
      {0, 3, false, {7.5f, 7.5f, 7.5f}, {7.5f, 7.5f, 7.5f}},
      {1, 0, true, {10, 20, 30}, {100.5f, 200.25f, 304}},
  };
  // The source is passed by address and lies outside the blocks, so one planting serves all the
  // cases.
  const uint32_t source = PlantVector(kConstants, 0.5f, 0.25f, 4.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scope " << c.scope << " op " << c.op);
    const float start[4][3] = {{1, 2, 3}, {10, 20, 30}, {0, 0, 0}, {100, 200, 300}};
    for (uint32_t b = 0; b < 4; ++b)
      PlantVector(kBlocks[b] + 12, start[b][0], start[b][1], start[b][2]);
    PlantU8(kSnapshotByte, c.snapshot_before ? 1 : 0);
    // Id 572 starts at +12 of a block. The casts keep the bits of a negative operation: -1 arrives
    // as 0xFFFFFFFF and must still mean reset.
    vc::SetStateVectorById(kStateRecord, 572, static_cast<uint32_t>(c.scope),
                           static_cast<uint32_t>(c.op), source);
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(BlockFloat(0, 12 + 4 * k), start[0][k]);
      EXPECT_EQ(BlockFloat(1, 12 + 4 * k), c.current[k]);
      // Scope 1 must leave the initial block at its planted zeros; a permanent write gives it the
      // same result as current.
      EXPECT_EQ(BlockFloat(2, 12 + 4 * k), c.scope == 1 ? 0.0f : c.current[k]);
      EXPECT_EQ(BlockFloat(3, 12 + 4 * k), c.saved[k]);
    }
  }
}

// Writes by id and then scans the whole 124-byte block, so a write to a wrong offset shows up as
// well as a missing one.
TEST_F(StateBlockTest, IdsSelectTheirVariableAndOthersWriteNothing) {
  struct Case {
    uint32_t id;
    int32_t offset;  // -1: nothing written
  };
  // The offset is 24 + 4 x (id - 573), so 577 gives 40 and 590 gives 92. This entry stops at 590:
  // 591 and 592 must write nothing here, although the float procedures do reach +96 and +100.
  const Case floats[] = {{573, 24}, {577, 40}, {590, 92}, {591, -1}, {592, -1}, {572, -1},
                         {0, -1},   {0xFFFFFFFF, -1}};
  for (const Case& c : floats) {
    SCOPED_TRACE(c.id);
    for (uint32_t offset = 0; offset < 124; offset += 4)
      PlantFloats(offset, -1, -1, -1, -1);
    vc::SetStateFloatById(kStateRecord, c.id, 0, 1, 5.0f);
    for (uint32_t offset = 0; offset < 124; offset += 4) {
      // An expected offset of -1 equals no scanned offset, so such an id demands -1.0 throughout.
      const float expected = static_cast<int32_t>(offset) == c.offset ? 5.0f : -1.0f;
      EXPECT_EQ(BlockFloat(1, offset), expected) << offset;
      EXPECT_EQ(BlockFloat(0, offset), -1.0f);
    }
  }
  // 570 and 573 are the neighbours just outside the two vector ids.
  const Case vectors[] = {{571, 0}, {572, 12}, {570, -1}, {573, -1}};
  const uint32_t source = PlantVector(kConstants, 5.0f, 5.0f, 5.0f);
  for (const Case& c : vectors) {
    SCOPED_TRACE(c.id);
    for (uint32_t offset = 0; offset < 124; offset += 4)
      PlantFloats(offset, -1, -1, -1, -1);
    vc::SetStateVectorById(kStateRecord, c.id, 0, 1, source);
    for (uint32_t offset = 0; offset < 124; offset += 4) {
      // A vector covers 12 bytes: 572 must change +12, +16 and +20 and leave +8 and +24 alone.
      const bool inside = c.offset >= 0 && offset >= static_cast<uint32_t>(c.offset) &&
                          offset < static_cast<uint32_t>(c.offset) + 12;
      EXPECT_EQ(BlockFloat(1, offset), inside ? 5.0f : -1.0f) << offset;
    }
  }
}

// Goes through the k-named entries instead of the functions: 577 must land at 24 + 4 x 4 = 40.
TEST_F(StateBlockTest, ByIdEntriesAreReachedByAddress) {
  PlantFloats(40, 0, 0, 0, 0);
  vc::kSetStateFloatById(kStateRecord, 577, 0, 1, 3.0f);
  EXPECT_EQ(BlockFloat(1, 40), 3.0f);
  const uint32_t source = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  vc::kSetStateVectorById(kStateRecord, 571, 0, 1, source);
  // The third component of 571 is at 0 + 8; reading it from the initial block also shows that the
  // write was permanent.
  EXPECT_EQ(BlockFloat(2, 8), 3.0f);
}

// The bound flag (+121) and view slot (+116) of the blocks: current, initial, saved.
struct BoundCase {
  const char* name;
  int32_t scope;
  bool snapshot_before;
  // Planted in the default block too, which must still hold it after the call.
  uint8_t flag_before;
  uint8_t value;
  uint8_t flags[3];
  int32_t slots[3];
};
// Slots start at 2 in each row. Unbinding sets the slot to -1 in the blocks it writes, while
// binding leaves the slot as it was. In the equal-flag row the slots staying at 2 prove that
// nothing was written, since the flags alone would look the same.
const BoundCase kBoundCases[] = {
    {"unbind permanently", 0, false, 1, 0, {0, 0, 0}, {-1, -1, -1}},
    // With a snapshot the effective block is the saved one: the current block keeps its flag.
    {"unbind after a snapshot", 0, true, 1, 0, {1, 0, 0}, {2, -1, -1}},
    {"bind permanently keeps the slot", 0, false, 0, 1, {1, 1, 1}, {2, 2, 2}},
    {"an equal flag writes nothing", 0, false, 0, 0, {0, 0, 0}, {2, 2, 2}},
    {"snapshot only unbinds the saved block", 1, false, 1, 0, {1, 1, 0}, {2, 2, -1}},
};

TEST_F(StateBlockTest, TheBoundFlagWritesItsEffectiveBlock) {
  for (const BoundCase& c : kBoundCases) {
    SCOPED_TRACE(c.name);
    PlantViewSlot(2);
    for (uint32_t b = 0; b < 4; ++b)
      PlantU8(kBlocks[b] + 121, c.flag_before);
    PlantU8(kSnapshotByte, c.snapshot_before ? 1 : 0);
    vc::SetStateBoundFlag(kStateRecord, c.scope, c.value);
    // Starts at 1 because the expected arrays have no entry for the default block, hence the b -
    // 1.
    for (uint32_t b = 1; b < 4; ++b) {
      EXPECT_EQ(ReadU8(kBlocks[b] + 121), c.flags[b - 1]) << b;
      EXPECT_EQ(static_cast<int32_t>(ReadU32(kBlocks[b] + 116)), c.slots[b - 1]) << b;
    }
    EXPECT_EQ(ReadU8(kDefaultBlock + 121), c.flag_before);
  }
}

}  // namespace
}  // namespace tavo::test::script
