// Scene nodes: creation, owners, copies, and the one-line accessors the image reaches by address.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {
namespace {

using SceneNodes = SceneTest;

// Arguments run kind, nine matrix values, translation, then four scale values. Kind 1 with these
// values is what a new node's global transform must hold.
const TransformValue kIdentity =
    MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1});

// With the global stamp at 7 the new node must read 6. The stamps differ, so the first update
// recomputes the global transform instead of reusing it.
TEST_F(SceneNodes, NewNodeIsDetachedUnownedWithAStaleIdentityGlobal) {
  PlantU32(kStamp, 7);
  const uint32_t node = kNewSceneNode().address();

  // The order matters as well as the sizes: the 128-byte node is requested first and its 84-byte
  // global transform second. That is why the node lies at kHeap and the transform at kHeap + 128.
  ASSERT_EQ(allocations_.size(), 2u);
  EXPECT_EQ(allocations_[0], (std::pair<uint32_t, uint32_t>{128, 0}));
  EXPECT_EQ(allocations_[1], (std::pair<uint32_t, uint32_t>{84, 0}));
  EXPECT_EQ(node, kHeap);
  EXPECT_EQ(ReadU32(node + kKind), 1u);
  // The zero at kLocal comes from the memory the block was cut from, not from creation; the next
  // test fills the block first and finds that word untouched.
  for (uint32_t offset : {kOwner, kFirst, kLast, kCount, kNext, kPrev, kParent, kLocal, kFlags,
                          kVisual, kCollision, kMarker, 80u, 84u})
    EXPECT_EQ(ReadU32(node + offset), 0u) << "offset " << offset;
  EXPECT_EQ(ReadU32(node + kMask), 0xFFFFFFFFu);
  EXPECT_EQ(NodeStamp(node), 6);  // stale: one before the global stamp
  EXPECT_EQ(ReadFloat(node + kNodeOpacity), kOpacity);
  EXPECT_EQ(Global(node), kHeap + 128);
  EXPECT_TRUE(SameTransform(ReadTransform(Global(node)), kIdentity));
}

TEST_F(SceneNodes, CreationWritesTheVisualFieldsOverWhateverTheBlockHeld) {
  // A block that is not zeroed: creation writes every field it owns.
  RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
    // The request still goes through the fixture's allocator, so addresses advance as usual; only
    // the contents differ. The global transform's block is filled the same way, so the identity
    // check at the end proves its compared fields are written too.
    const uint32_t block = Allocate(size);
    PlantBytes(block, std::vector<uint8_t>(size, 0xA5));
    return block;
  });
  // Zero is the special case for the stale stamp. One before it would be -1, the value that marks
  // a pinned node, so creation has to step on to -2.
  PlantU32(kStamp, 0);
  const uint32_t node = kNewSceneNode().address();
  EXPECT_EQ(NodeStamp(node), -2);
  EXPECT_EQ(ReadU32(node + kFlags), 0u);
  for (uint32_t offset = 60; offset < 72; offset += 4)
    EXPECT_EQ(ReadU32(node + offset), 0u) << offset;
  for (uint32_t offset = 76; offset < 124; offset += 4)
    EXPECT_EQ(ReadU32(node + offset), 0u) << offset;
  // These two are written as single bytes. The last two bytes of the 128 are not checked here.
  EXPECT_EQ(ReadU8(node + 124), 0);
  EXPECT_EQ(ReadU8(node + 125), 0);
  EXPECT_EQ(ReadU32(node + kLocal), 0xA5A5A5A5u);  // the local transform is left to the owner
  EXPECT_TRUE(SameTransform(ReadTransform(Global(node)), kIdentity));
}

// One request covers the whole array, followed by one 84-byte request per node. A count of 3 gives
// 3 x 128 = 384 bytes and three transforms, four requests in total.
TEST_F(SceneNodes, CreateSceneNodesInitialisesEachNodeOfOneBlock) {
  struct Case {
    int32_t count;
    uint32_t block_size;
    size_t transforms;
  };
  // A count of 0 still makes one request, of size 0. A count of -2 gives -256, which as an
  // unsigned size is 0xFFFFFF00.
  for (const Case& c :
       {Case{3, 384, 3}, Case{1, 128, 1}, Case{0, 0, 0}, Case{-2, 0xFFFFFF00u, 0}}) {
    // The log grows across calls, so it is emptied per case to keep index 0 on the node block.
    allocations_.clear();
    const uint32_t block = kCreateSceneNodes(c.count).address();
    if (c.count < 0) {
      EXPECT_EQ(block, 0u);  // the allocator refuses the wrapped size
    }
    // For -2 the refused request is still logged, and no transform request may follow it. This
    // must abort the test on failure, because the next line reads entry 0.
    ASSERT_EQ(allocations_.size(), 1 + c.transforms) << c.count;
    EXPECT_EQ(allocations_[0].first, c.block_size) << c.count;
    // The signed index keeps the loop from running at all for a count of 0 or -2, so no node is
    // read from a block that was refused.
    for (int32_t i = 0; i < c.count; ++i) {
      const uint32_t node = block + 128 * static_cast<uint32_t>(i);
      EXPECT_EQ(ReadU32(node + kKind), 1u);
      EXPECT_EQ(ReadU32(node + kMask), 0xFFFFFFFFu);
      EXPECT_NE(Global(node), 0u);
      EXPECT_TRUE(SameTransform(ReadTransform(Global(node)), kIdentity));
    }
  }
}

// Here the product wraps to exactly 0, a size that would look like an ordinary empty request. The
// count is therefore turned down before the allocator is asked, unlike -2, whose request does
// reach it.
TEST_F(SceneNodes, CreateSceneNodesRefusesACountWhoseBlockOverflows) {
  EXPECT_EQ(kCreateSceneNodes(0x02000000).address(), 0u);  // 0x02000000 x 128 wraps to 0
  EXPECT_TRUE(allocations_.empty());
}

// A refused transform allocation writes nothing through 0: the transform comes back 0, and a node
// (or block of nodes) that cannot have its global transform is given back and comes back 0.
TEST_F(SceneNodes, RefusedTransformLeavesNoNode) {
  struct Case {
    int32_t count;  // 0: NewTransform alone; -1: a clone; else CreateSceneNodes(count)
    int refused;    // which 84-byte request (from 1) is refused
    // Blocks expected at the release routine, in order; the comparison below fails on a different
    // order as well as on a missing block.
    std::vector<uint32_t> freed;
  };
  // In the last row the node block takes 384 bytes and two transforms succeed, 96 bytes apart
  // because the heap rounds 84 up. The third is refused, so both transforms go back first and the
  // block holding the nodes goes last.
  const std::vector<Case> cases = {
      {0, 1, {}},
      {1, 1, {kHeap}},
      {-1, 1, {kHeap}},
      {3, 3, {kHeap + 384, kHeap + 384 + 96, kHeap}},
  };
  for (const Case& c : cases) {
    // Rewinding the heap makes each case start at kHeap, which the expected addresses in the table
    // rely on.
    next_ = kHeap;
    int transforms = 0;
    std::vector<uint32_t> freed;
    RegisterDouble(memory::kEngineAlloc, [&](uint32_t size, uint32_t) {
      // Only requests of 84 bytes are counted, so node blocks never use up a turn and the refused
      // number refers to transforms alone.
      if (size == 84 && ++transforms == c.refused) return 0u;
      return Allocate(size);
    });
    // The release routine receives the address of a cell that holds the block's address, not the
    // block itself. The double notes the value before clearing the cell.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [&](uint32_t cell, uint32_t second) {
      EXPECT_EQ(second, 0u);
      freed.push_back(ReadU32(cell));
      PlantU32(cell, 0);
    });
    // Starts nonzero so that a final 0 can only have come from the call under test.
    uint32_t result = 0xFFFFFFFFu;
    if (c.count == 0) {
      result = kNewTransform();
    } else if (c.count < 0) {
      // The source is planted by hand, well above the few blocks this case allocates, so making it
      // adds no 84-byte request that would shift the count.
      const uint32_t source = kHeap + 0x8000;
      PlantU32(source + kGlobal, kHeap + 0x8100);
      result = kCloneSceneNode(N(source)).address();
    } else {
      result = kCreateSceneNodes(c.count).address();
    }
    EXPECT_EQ(result, 0u) << c.count;
    EXPECT_EQ(freed, c.freed) << c.count;
  }
}

// Kind 1 is the unowned kind, so an owner of 0 overrides whatever kind is passed: owner 0 with
// kind 2 stores 1. With a nonzero owner the kind is stored as given.
TEST_F(SceneNodes, SetNodeOwnerTakesKindOneForNoOwner) {
  const uint32_t node = kNewSceneNode().address();
  struct Case {
    uint32_t owner, kind, expected_kind;
  };
  for (const Case& c :
       {Case{0x82300000, 2, 2}, Case{0, 2, 1}, Case{0x82300010, 0x80000, 0x80000}}) {
    kSetNodeOwner(N(node), c.owner, c.kind);
    EXPECT_EQ(ReadU32(node + kOwner), c.owner);
    EXPECT_EQ(ReadU32(node + kKind), c.expected_kind);
  }
}

// After a copy the two nodes hold the same local transform address but separate global records.
// Flags and stamp do not travel, so the source's planted 0x10 and 99 must not show up in the
// destination.
TEST_F(SceneNodes, CopySharesTheLocalTransformAndCopiesTheGlobalBytes) {
  const uint32_t source = NewNode();
  const uint32_t destination = NewNode();
  PlantU32(source + kKind, 2);
  PlantU32(source + kOwner, 0x82300000);
  PlantU32(source + kMask, 0x0000F00F);
  PlantU32(source + kFlags, 0x10);
  PlantU32(source + kNodeStamp, 99);
  PlantTransform(Global(source), transform::test::TransformOperand(5));
  // Saved before the copy so the check can tell a global record that was overwritten in place from
  // a pointer that was replaced.
  const uint32_t destination_global = Global(destination);

  kCopyNodeContents(N(destination), N(source));

  EXPECT_EQ(ReadU32(destination + kKind), 2u);
  EXPECT_EQ(ReadU32(destination + kOwner), 0x82300000u);
  EXPECT_EQ(ReadU32(destination + kMask), 0x0000F00Fu);
  EXPECT_EQ(Local(destination), Local(source));
  EXPECT_EQ(Global(destination), destination_global);  // its own record, overwritten
  EXPECT_EQ(ReadBytes(destination_global, 84), ReadBytes(Global(source), 84));
  EXPECT_EQ(ReadU32(destination + kFlags), 0u);
  EXPECT_NE(NodeStamp(destination), 99);

  // Writing one node's local transform changes the other's.
  PlantU32(Local(source) + 4, Bits(3.0f));
  EXPECT_EQ(ReadFloat(Local(destination) + 4), 3.0f);
}

TEST_F(SceneNodes, CloneIsANewUnlinkedNodeWithTheCopiedContents) {
  const uint32_t parent = NewNode();
  const uint32_t source = NewNode();
  // Gives the source a nonzero parent, so a clone that copied the links would fail the zero check
  // on its own parent.
  kLinkNodeAsLastChild(N(parent), N(source));
  PlantU32(source + kKind, 8);
  PlantU32(source + kOwner, 0x82300040);
  // A clone is creation followed by the same contents copy: the local address is shared, while the
  // global record is the one its own creation allocated.
  const uint32_t clone = kCloneSceneNode(N(source)).address();
  EXPECT_NE(clone, source);
  EXPECT_EQ(ReadU32(clone + kParent), 0u);
  EXPECT_EQ(ReadU32(clone + kKind), 8u);
  EXPECT_EQ(ReadU32(clone + kOwner), 0x82300040u);
  EXPECT_EQ(Local(clone), Local(source));
  EXPECT_NE(Global(clone), Global(source));
}

// ---- SceneAccessors
// ---------------------------------------------------------------------------------

class SceneAccessors : public SceneTest {
 protected:
  // Each of the first fifteen words holds 0x11000000 plus its own offset, so a returned value
  // names the field it came from. This overwrites the links and pointers too, so node_ must not be
  // used in a tree afterwards.
  void SetUp() override {
    SceneTest::SetUp();
    node_ = NewNode();
    for (uint32_t offset = 0; offset < 60; offset += 4)
      PlantU32(node_ + offset, 0x11000000u + offset);
  }
  // Calls the routine at a raw guest address with the node as its one argument, so entries that
  // have no named constant can be tested as well.
  uint32_t Get(uint32_t address) { return vdk::guest::Call<uint32_t(uint32_t)>(address, node_); }
  void Put(uint32_t address, uint32_t value) {
    vdk::guest::Call<void(uint32_t, uint32_t)>(address, node_, value);
  }
  uint32_t node_ = 0;
};

// Several addresses read the same field, for example two entries for offset 36 ahead of the walks'
// own sets. They are separate entry points and each must answer alike.
TEST_F(SceneAccessors, GettersReturnTheirFieldAtEveryEntry) {
  const std::vector<std::pair<uint32_t, uint32_t>> getters = {
      {0x822F6D00, 0},
      {0x822F7A90, 0},
      {0x822F6D08, 4},
      {0x822F7A98, 4},
      {0x822F7808, 12},
      {0x822F7800, 24},
      {0x822F6B58, 28},
      {0x822F6D18, 32},
      {0x822F6D10, 36},
      {0x822F7AA0, 36},
      {0x822F6D28, 44},
      {0x822F7AA8, 44},
      {0x822F7AC0, 48},
      {0x822F7B08, 52},
      // The draw set and the hit set of the table-driven walks.
      {0x822F91E0, 0},
      {0x822F91E8, 4},
      {0x822F91F0, 36},
      {0x822F91F8, 44},
      {0x822F9230, 52},
      {0x822F9ED8, 0},
      {0x822F9EE0, 4},
      {0x822F9EE8, 36},
      {0x822F9F40, 52},
      {0x822F9F48, 56}};
  for (const auto& [address, offset] : getters)
    EXPECT_EQ(Get(address), 0x11000000u + offset) << std::hex << address;
  // Returns an address inside the node, not the word stored there.
  EXPECT_EQ(Get(0x822F7830), node_ + 60);  // the offset vector's address
}

TEST_F(SceneAccessors, SettersStoreTheirFieldAtEveryEntry) {
  const std::vector<std::pair<uint32_t, uint32_t>> setters = {
      {0x822F7810, 12}, {0x822F7818, 20}, {0x822F7820, 24}, {0x822F7828, 28},
      {0x822F6D20, 32}, {0x822F6D30, 44}, {0x822F7AB0, 44}, {0x822F6D38, 48},
      {0x822F7AB8, 48}, {0x822F6D40, 52}, {0x822F6D48, 56}};
  // Raised before each store, so consecutive setters never write the same value and a store that
  // did nothing cannot pass.
  uint32_t value = 0x82345000;
  for (const auto& [address, offset] : setters) {
    // The snapshot covers the whole node, so a setter that also touches a neighbouring field
    // fails.
    std::vector<uint8_t> expected = ReadBytes(node_, 128);
    Put(address, ++value);
    // Guest memory is big-endian, so the top byte comes first. The first setter stores 0x82345001
    // at offset 12, which must appear as 82, 34, 50, 01 in bytes 12 to 15.
    for (uint32_t k = 0; k < 4; ++k)
      expected[offset + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
    EXPECT_EQ(ReadBytes(node_, 128), expected) << std::hex << address;
  }
}

TEST_F(SceneAccessors, FlagTestsReturnTheBitOrTwo) {
  struct Case {
    uint32_t address, flags, expected;
  };
  // The low flags come back in place, but 0x200, 0x800 and 0x20000 come back as 2, so callers may
  // test for nonzero but not compare with the flag itself. Mind the pair 0x822F9210 and
  // 0x822F9F10: the first answers to 0x800 and ignores 0x200, the second does the reverse.
  const std::vector<Case> cases = {
      {0x822F7AC8, 0xFFFFFFFF, 0x2}, {0x822F7AC8, 0xFFFFFFFD, 0},  // hidden
      {0x822F7AF8, 0x10, 0x10},      {0x822F7AD8, 0x21, 0x20},     // box, marked
      {0x822F7AE8, 0x800, 2},        {0x822F7AE8, 0x200, 0},       // descend past the view
      {0x822F7B10, 0x20000, 2},      {0x822F7B10, 0x1FFFF, 0},     // unlit
      {0x822F9200, 0x3, 0x2},        {0x822F9210, 0x800, 2},      {0x822F9210, 0x200, 0},
      {0x822F9220, 0x1F, 0x10},      {0x822F9EF0, 0x21, 0x1},     {0x822F9F00, 0x2, 0x2},
      {0x822F9F10, 0x200, 2},        {0x822F9F10, 0x800, 0},      {0x822F9F20, 0x10, 0x10},
      {0x822F9F30, 0x7, 0x4},        {0x822F9F30, 0x3, 0},
  };
  for (const Case& c : cases) {
    PlantU32(node_ + kFlags, c.flags);
    EXPECT_EQ(Get(c.address), c.expected) << std::hex << c.address << " flags " << c.flags;
  }
}

TEST_F(SceneAccessors, OpacityComesBackInF1) {
  // 0.375 has an exact binary form, so the comparison can be exact.
  PlantFloat(node_ + kNodeOpacity, 0.375f);
  EXPECT_EQ(vdk::guest::Call<float(uint32_t)>(0x822F9238, node_), 0.375f);
}

TEST_F(SceneAccessors, EmptyRoutinesAndTheBoundsArgumentChangeNothing) {
  const std::vector<uint8_t> before = ReadBytes(node_, 128);
  for (uint32_t address : {0x822F6A80u, 0x822F6A88u, 0x822F6FA8u, 0x822F81E0u})
    vdk::guest::Call<void()>(address);
  vdk::guest::Call<void(uint32_t)>(0x822F77F0, node_);
  // The third argument comes straight back; the node and the 5 have no influence on this result.
  EXPECT_EQ(
      vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(0x822F7768, node_, 5, 0x82300100),
      0x82300100u);
  EXPECT_EQ(ReadBytes(node_, 128), before);
}

// The starting 0x21 must survive both setters: 0x21 with 0x20000 gives 0x20021, and clearing gives
// 0x21 again. An argument of 1 sets the bit and 0 clears it.
TEST_F(SceneAccessors, FlagSettersKeepTheOtherBits) {
  PlantU32(node_ + kFlags, 0x00000021);
  kSetNodeFlag20000(N(node_), 1);
  EXPECT_EQ(ReadU32(node_ + kFlags), 0x00020021u);
  kSetNodeFlag20000(N(node_), 0);
  EXPECT_EQ(ReadU32(node_ + kFlags), 0x00000021u);

  // The marker setter returns the new flags word, here 0x21 with 0x80000 added.
  EXPECT_EQ(kSetNodeMarkerValue(N(node_), 1, 0xCAFE), 0x00080021u);
  EXPECT_EQ(ReadU32(node_ + kMarker), 0xCAFEu);
  EXPECT_EQ(kSetNodeMarkerValue(N(node_), 0, 0xBEEF), 0x00000021u);
  EXPECT_EQ(ReadU32(node_ + kMarker), 0xBEEFu);  // stored whatever the flag
}

// The 20 is hexadecimal: 0x05 becomes 0x25 and then 0x05 again. The bytes on either side are
// checked so that a store wider than one byte would be noticed.
TEST_F(SceneAccessors, InstanceDrawnBitIsBit20OfTheInfoFlagByte) {
  constexpr uint32_t kInfo = 0x82300200;
  PlantU8(kInfo + 41, 0x05);
  kSetInstanceDrawnBit(kInfo, 1);
  EXPECT_EQ(ReadU8(kInfo + 41), 0x25);
  kSetInstanceDrawnBit(kInfo, 0);
  EXPECT_EQ(ReadU8(kInfo + 41), 0x05);
  EXPECT_EQ(ReadU8(kInfo + 40), 0);
  EXPECT_EQ(ReadU8(kInfo + 42), 0);
}

TEST_F(SceneAccessors, NodeValidityAndOwnership) {
  // Validity means a nonzero address and nothing more; node_ passes with its patterned contents.
  // Ownership is read from the kind, where 1 stands for unowned.
  EXPECT_EQ(kIsNodeValid(0), 0u);
  EXPECT_EQ(kIsNodeValid(node_), 1u);
  PlantU32(node_ + kKind, 1);
  EXPECT_EQ(kIsNodeUnowned(N(node_)), 1u);
  PlantU32(node_ + kKind, 2);
  EXPECT_EQ(kIsNodeUnowned(N(node_)), 0u);
}

}  // namespace
}  // namespace tavo::engine::scene::test
