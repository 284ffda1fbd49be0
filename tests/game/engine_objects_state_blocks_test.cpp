// The object state record's operations for other subsystems. Layout (literal offsets): the record
// (600 bytes) +0/+4/+8/+12 default, current, initial, saved block, +117 flags (0x02 initial copy
// taken), +120 trail offsets (8 x 12 bytes, newest at +204), +344/+356/+368 axes A, B, C,
// +596/+597/+598 state bytes; a block (124 bytes) +104 node, +116 word, +121 and +122 bytes. The
// engine state's node list header at 0x82C067FC (first, last, count); its items: +0 node, +4 next,
// +8 previous, +12 header.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

inline constexpr uint32_t kNodeList = 0x82C067FC;

using component::BlockRef;
using component::ObjectRef;
using component::StateRef;
using component::VectorRef;

// record_ and blocks_ describe the object made last. A test that needs two objects must save the
// addresses of the first before it makes the second.
class StateBlocksTest : public ComponentTest {
 protected:
  // An object with a state record and its four blocks.
  uint32_t MakeObject() {
    // The record hangs at object + 16 and its first four words point to the blocks, so blocks_[0]
    // to blocks_[3] are default, current, initial and saved.
    const uint32_t object = NewObject();
    record_ = Allocate(600);
    PlantU32(object + 16, record_);
    for (uint32_t i = 0; i < 4; ++i) {
      blocks_[i] = Allocate(124);
      PlantU32(record_ + 4 * i, blocks_[i]);
    }
    return object;
  }
  static StateRef R(uint32_t record) { return StateRef(record); }
  static BlockRef B(uint32_t block) { return BlockRef(block); }
  static VectorRef V(uint32_t vector) { return VectorRef(vector); }
  static ObjectRef O(uint32_t object) { return ObjectRef(object); }

  uint32_t record_ = 0;
  uint32_t blocks_[4] = {};
};

// The reported size and the size asked of the allocator must agree at 124 bytes, the 31 words that
// the copy tests below go through.
TEST_F(StateBlocksTest, SizesAndANewZeroedBlock) {
  EXPECT_EQ(kGetObjectStateRecordSize(), 600u);
  EXPECT_EQ(kGetStateBlockSize(), 124u);
  const uint32_t block = kNewStateBlock().address();
  ASSERT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(allocations_[0], (std::pair<uint32_t, uint32_t>{124, 0}));
  EXPECT_NE(block, 0u);
}

TEST_F(StateBlocksTest, CreationTakesItsFourBlocksFromNewStateBlock) {
  const uint32_t object = NewObject();
  std::vector<uint32_t> blocks;
  // Keeps the address of each block it hands out, so the test can check that the record stores the
  // four in the order they were made.
  RegisterDouble(kNewStateBlock, [&] {
    blocks.push_back(Allocate(124));
    return BlockRef(blocks.back());
  });
  kCreateObjectStateRecord(O(object));
  ASSERT_EQ(blocks.size(), 4u);
  const uint32_t record = ReadU32(object + 16);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(record + 4 * i), blocks[i]);
}

TEST_F(StateBlocksTest, RestoreCopiesTheInitialBlockAndClearsOnlyBit1) {
  // 0xFF becomes 0xFD, and 0x05, which lacks the bit, stays 0x05. The block is copied in both
  // cases, so the copy does not depend on the flag.
  for (const uint8_t flags : {0xFFu, 0x05u}) {
    MakeObject();
    for (uint32_t w = 0; w < 31; ++w) {
      PlantU32(blocks_[2] + 4 * w, 0x7FC00001u + w);  // NaN patterns move as words
      PlantU32(blocks_[1] + 4 * w, 0);
    }
    PlantU8(record_ + 117, flags);
    kRestoreInitialObjectState(R(record_));
    for (uint32_t w = 0; w < 31; ++w)
      EXPECT_EQ(ReadU32(blocks_[1] + 4 * w), 0x7FC00001u + w);
    EXPECT_EQ(ReadU8(record_ + 117), flags & ~0x02u);
  }
}

TEST_F(StateBlocksTest, CopyBaseStateBlockBetweenObjectsAndOntoItself) {
  const uint32_t source = MakeObject();
  // Saved now, because the second MakeObject below overwrites blocks_.
  const uint32_t source_block = blocks_[0];
  for (uint32_t w = 0; w < 31; ++w)
    PlantU32(source_block + 4 * w, 0xA0000000u + w);
  const uint32_t destination = MakeObject();
  kCopyBaseStateBlock(O(destination), O(source));
  for (uint32_t w = 0; w < 31; ++w)
    EXPECT_EQ(ReadU32(blocks_[0] + 4 * w), 0xA0000000u + w);
  EXPECT_EQ(ReadU32(blocks_[1]), 0u);  // only the default block
  // Source and destination are the same block here, and the copy must leave its contents as they
  // were.
  kCopyBaseStateBlock(O(source), O(source));
  for (uint32_t w = 0; w < 31; ++w)
    EXPECT_EQ(ReadU32(source_block + 4 * w), 0xA0000000u + w);
}

TEST_F(StateBlocksTest, BlockGettersAxesAndStateBytes) {
  MakeObject();
  const uint32_t b = blocks_[1];
  PlantU32(b + 104, 0x82345670);
  PlantU32(b + 116, 0xFFFFFFFE);
  PlantU8(b + 121, 0x21);
  PlantU8(b + 122, 0x22);
  EXPECT_EQ(kGetStateBlockNode(B(b)), 0x82345670u);
  EXPECT_EQ(kGetStateBlockWord116(B(b)), 0xFFFFFFFEu);
  EXPECT_EQ(kGetStateBlockByte121(B(b)), 0x21);
  EXPECT_EQ(kGetStateBlockByte122(B(b)), 0x22);

  // The getters return addresses inside the record, not copies. Each axis takes 12 bytes, so the
  // three lie side by side at 344, 356 and 368.
  EXPECT_EQ(kGetStateAxisA(R(record_)), record_ + 344);
  EXPECT_EQ(kGetStateAxisB(R(record_)), record_ + 356);
  EXPECT_EQ(kGetStateAxisC(R(record_)), record_ + 368);
  const uint32_t source = Allocate(12);
  // These words are signalling NaN patterns. Moving them through floating-point arithmetic could
  // change their bits, so an exact match shows that the setters copy words.
  for (uint32_t w = 0; w < 3; ++w)
    PlantU32(source + 4 * w, 0x7F800001u + w);
  kSetStateAxisA(R(record_), V(source));
  kSetStateAxisC(R(record_), V(source));
  for (uint32_t w = 0; w < 3; ++w) {
    EXPECT_EQ(ReadU32(record_ + 344 + 4 * w), 0x7F800001u + w);
    // B lies directly between the two axes that were set, so a write past the end of A or before
    // the start of C would show here.
    EXPECT_EQ(ReadU32(record_ + 356 + 4 * w), 0u);  // axis B untouched
    EXPECT_EQ(ReadU32(record_ + 368 + 4 * w), 0x7F800001u + w);
  }

  kSetStateByte596(R(record_), 0x96);
  // The neighbouring bytes get different values, so a getter that reads one byte too early or too
  // late returns the wrong one.
  PlantU8(record_ + 597, 0x97);
  PlantU8(record_ + 598, 0x98);
  EXPECT_EQ(ReadU8(record_ + 596), 0x96);
  EXPECT_EQ(kGetStateByte596(R(record_)), 0x96);
  EXPECT_EQ(kGetStateByte597(R(record_)), 0x97);
  EXPECT_EQ(kGetObjectCameraHold(record_), 0x98);
}

TEST_F(StateBlocksTest, TrailPushKeepsTheLastEightOldestFirst) {
  MakeObject();
  const uint32_t v = Allocate(12);
  // Push n stores the words n * 16, n * 16 + 1 and n * 16 + 2, so each word tells which push it
  // came from and which component it is.
  const auto push = [&](uint32_t n) {
    for (uint32_t w = 0; w < 3; ++w)
      PlantU32(v + 4 * w, n * 16 + w);
    kPushStateTrailOffset(R(record_), V(v));
  };
  // The eight entries end at 120 + 8 * 12 = 216, so this word is the first one past them and would
  // be hit if the shift ran one entry too far.
  PlantU32(record_ + 216, 0x12345678);  // the trail positions stay
  push(1);
  for (uint32_t e = 0; e < 7; ++e)
    for (uint32_t w = 0; w < 3; ++w)
      EXPECT_EQ(ReadU32(record_ + 120 + 12 * e + 4 * w), 0u);
  // The first push goes straight to the newest place, 120 + 7 * 12 = 204, and leaves the seven
  // older entries at zero.
  EXPECT_EQ(ReadU32(record_ + 204), 16u);
  for (uint32_t n = 2; n <= 11; ++n)
    push(n);
  // After eleven pushes the first three have dropped out: entry 0 holds push 4, with 64, 65 and
  // 66, and entry 7 holds push 11, starting at 176.
  for (uint32_t e = 0; e < 8; ++e)
    for (uint32_t w = 0; w < 3; ++w)
      EXPECT_EQ(ReadU32(record_ + 120 + 12 * e + 4 * w), (4 + e) * 16 + w) << e;
  EXPECT_EQ(ReadU32(record_ + 216), 0x12345678u);
}

// No object gives error 14; a missing record or block gives error 15. The record check looks no
// further than the record, so it stays silent in the cases where only blocks are missing.
TEST_F(StateBlocksTest, ChecksStopAtTheFirstFailure) {
  struct Case {
    bool object, record;
    int missing_block;  // -1: none
    Log record_check, blocks_check;
  };
  const std::vector<Case> cases = {
      {false, false, -1, {"clear 0", "error 14"}, {"clear 0", "error 14"}},
      {true, false, -1, {"clear 0", "error 15"}, {"clear 0", "error 15"}},
      {true, true, -1, {}, {}},
      {true, true, 3, {}, {"clear 0", "error 15"}},
      {true, true, 1, {}, {"clear 0", "error 15"}},
  };
  for (const Case& c : cases) {
    uint32_t object = 0;
    if (c.object) object = MakeObject();
    if (c.object && !c.record) PlantU32(object + 16, 0);
    if (c.missing_block >= 0) PlantU32(record_ + 4 * static_cast<uint32_t>(c.missing_block), 0);
    if (c.missing_block == 1) PlantU32(record_ + 12, 0);  // two missing: reported once
    // The log is emptied before each of the two checks, so the lines of one cannot count for the
    // other.
    log_.clear();
    kCheckObjectStateRecord(O(object));
    EXPECT_EQ(log_, c.record_check);
    log_.clear();
    kCheckObjectStateBlocks(O(object));
    EXPECT_EQ(log_, c.blocks_check);
  }
}

TEST_F(StateBlocksTest, NodeEntriesAppendAtTheEndOfTheEngineList) {
  // On an empty list the new item becomes first and last at once, with no neighbours, and its +12
  // word points back to the list header.
  kAppendStateNodeEntry(0x82300000);
  const uint32_t first = ReadU32(kNodeList);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(allocations_.back(), (std::pair<uint32_t, uint32_t>{16, 0}));
  EXPECT_EQ(ReadU32(kNodeList + 4), first);
  EXPECT_EQ(ReadU32(kNodeList + 8), 1u);
  EXPECT_EQ(ReadU32(first), 0x82300000u);
  EXPECT_EQ(ReadU32(first + 4), 0u);
  EXPECT_EQ(ReadU32(first + 8), 0u);
  EXPECT_EQ(ReadU32(first + 12), kNodeList);

  kAppendStateNodeEntry(0x82300100);
  const uint32_t second = ReadU32(kNodeList + 4);
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadU32(kNodeList), first);
  EXPECT_EQ(ReadU32(kNodeList + 8), 2u);
  // Both directions are checked: the old last item now points forward to the new one, and the new
  // one points back to it.
  EXPECT_EQ(ReadU32(first + 4), second);
  EXPECT_EQ(ReadU32(second), 0x82300100u);
  EXPECT_EQ(ReadU32(second + 8), first);
  EXPECT_EQ(ReadU32(second + 12), kNodeList);

  // Registered only now, because the two appends above need an allocator that succeeds. When it
  // returns 0, neither the count nor the last pointer may change.
  RegisterDouble(memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  kAppendStateNodeEntry(0x82300200);  // refused: the list stays
  EXPECT_EQ(ReadU32(kNodeList + 8), 2u);
  EXPECT_EQ(ReadU32(kNodeList + 4), second);
}

}  // namespace
}  // namespace tavo::engine::objects::test
