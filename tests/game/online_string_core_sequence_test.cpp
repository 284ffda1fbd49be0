// Sequence-number order at the wrap and the sequence-keyed maps: lookups, subscripting (which
// inserts {key, 0}), equal ranges, iteration order across 0xFFFF -> 0, and the tree's balance.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/crt/exit.h>

#include "game/online_string_core_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/strings/containers/sequence_map.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

constexpr uint32_t kA = 0x82600000;  // two u16 numbers
constexpr uint32_t kB = 0x82600002;
// The map is two words: the address of the head node and, four bytes on, the number of elements.
// Both are planted by hand, so these tests depend on this exact layout.
constexpr uint32_t kMap = 0x82600100;   // {head, size}
constexpr uint32_t kHead = 0x82600200;  // the head node (16 bytes)
constexpr uint32_t kCategoryContainer = 7;

// Reads and writes the red-black tree as raw guest memory. A node holds left at +0, parent at +4,
// right at +8, the colour byte at +12 (1 black, 0 red), the nil flag at +13, the u16 key at +16
// and the u32 value at +20, 24 bytes in all. The helpers below and the allocation size check share
// these offsets and must change together.
class OnlineStringCoreSequenceTest : public OnlineStringCoreTest {
 protected:
  // SequenceLess takes guest addresses, not values, so both numbers are planted first.
  // SequenceLessOf, checked beside it, takes the values themselves.
  bool Less(uint16_t a, uint16_t b) {
    PlantU16(kA, a);
    PlantU16(kB, b);
    return core::SequenceLess(kA, kB);
  }

  // An empty map is a head whose three links point to itself. The flag at +13 marks it as nil, so
  // a walk from Left(kHead) ends before its first step.
  void MakeEmptyMap() {
    PlantU32(kMap, kHead);
    PlantU32(kMap + 4, 0);
    PlantU32(kHead + 0, kHead);  // left: the smallest
    PlantU32(kHead + 4, kHead);  // parent: the root
    PlantU32(kHead + 8, kHead);  // right: the largest
    PlantU8(kHead + 12, 1);      // black
    PlantU8(kHead + 13, 1);      // the head
  }
  // Nodes() is evaluated once, before the loop body runs, so the walk has finished reading links
  // by the time the first node is freed. The head is not in the list: it was planted at a fixed
  // address, not allocated.
  void TearDown() override {
    for (uint32_t node : Nodes())
      core::FrameworkFree(core::CurrentFrameworkAllocator(), node, kCategoryContainer);
    OnlineStringCoreTest::TearDown();
  }

  bool IsNil(uint32_t node) { return ReadU8(node + 13) != 0; }
  uint32_t Left(uint32_t node) { return ReadU32(node); }
  uint32_t Parent(uint32_t node) { return ReadU32(node + 4); }
  uint32_t Right(uint32_t node) { return ReadU32(node + 8); }
  uint16_t Key(uint32_t node) { return ReadU16(node + 16); }
  uint32_t Value(uint32_t node) { return ReadU32(node + 20); }

  // The nodes in order, from the head's smallest through the successors.
  std::vector<uint32_t> Nodes() {
    std::vector<uint32_t> nodes;
    // A map word other than kHead means there is no tree to walk. This covers tests that build no
    // map and the one that clears the word at its end.
    if (ReadU32(kMap) != kHead) return nodes;
    uint32_t node = Left(kHead);
    // The size cap keeps a cycle in the links from looping for ever.
    while (!IsNil(node) && nodes.size() < 100000) {
      nodes.push_back(node);
      // With a right subtree, the successor is that subtree's leftmost node. Without one, it is
      // the first ancestor reached from a left child.
      if (!IsNil(Right(node))) {
        node = Right(node);
        while (!IsNil(Left(node)))
          node = Left(node);
      } else {
        uint32_t parent = Parent(node);
        // The climb stops at the head, because the root's parent is the head and the head is nil.
        // From the largest node it runs all the way up, node becomes the head, and the outer loop
        // ends.
        while (!IsNil(parent) && node == Right(parent)) {
          node = parent;
          parent = Parent(node);
        }
        node = parent;
      }
    }
    return nodes;
  }
  std::vector<uint16_t> Keys() {
    std::vector<uint16_t> keys;
    for (uint32_t node : Nodes())
      keys.push_back(Key(node));
    return keys;
  }
  // The black height of the subtree; -1 when a red node has a red child or heights differ.
  int BlackHeight(uint32_t node) {
    // A nil link counts as one black level, so a lone black root yields 1 + 1 = 2 and a sound
    // subtree yields at least 1.
    if (IsNil(node)) return 1;
    const bool red = ReadU8(node + 12) == 0;
    // The colour byte is read from nil children too. That works because the head is planted black,
    // so a red leaf passes.
    if (red && (ReadU8(Left(node) + 12) == 0 || ReadU8(Right(node) + 12) == 0)) return -1;
    // The parent link is checked for real children alone: a nil child is the head, whose parent
    // field names the root instead.
    if (!IsNil(Left(node)) && Parent(Left(node)) != node) return -1;
    if (!IsNil(Right(node)) && Parent(Right(node)) != node) return -1;
    const int left = BlackHeight(Left(node));
    const int right = BlackHeight(Right(node));
    // A failure on the right is caught as well: left is then at least 1 and cannot equal -1.
    if (left < 0 || left != right) return -1;
    return left + (red ? 0 : 1);
  }
};

struct OrderCase {
  uint16_t a;
  uint16_t b;
  bool a_before_b;
};

TEST_F(OnlineStringCoreSequenceTest, OrderFollowsTheSequenceAcrossTheWrap) {
  // With forward distance (b - a) mod 0x10000, a comes first for distances 1 to 0x7FFF: from
  // 0xFFFF to 1 it is 2. At exactly 0x8000 the distance settles nothing and the numerically larger
  // number comes first, so 0x9234 precedes 0x1234 and not the reverse.
  const std::vector<OrderCase> cases = {
      {5, 5, false},           {0xFFFF, 0xFFFF, false}, {1, 2, true},
      {2, 1, false},           {0xFFFF, 0, true},       {0, 0xFFFF, false},
      {0xFFFF, 1, true},       {1, 0xFFFF, false},      {0x8000, 0, true},
      {0, 0x8000, false},      {0x7FFF, 0, false},      {0, 0x7FFF, true},
      {0x8001, 0, true},       {0, 0x8001, false},      {0xC000, 0x4000, true},
      {0x4000, 0xC000, false}, {0x1234, 0x9234, false}, {0x9234, 0x1234, true},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
    EXPECT_EQ(Less(c.a, c.b), c.a_before_b);
    EXPECT_EQ(core::SequenceLessOf(c.a, c.b), c.a_before_b);
  }
}

TEST_F(OnlineStringCoreSequenceTest, SubscriptInsertsZeroAndIterationCrossesTheWrap) {
  MakeEmptyMap();
  for (uint16_t key : {uint16_t{0x0001}, uint16_t{0xFFFE}, uint16_t{0x0000}, uint16_t{0xFFFF}}) {
    const uint32_t value = str::SequenceMapSubscript(kMap, key);
    ASSERT_NE(value, 0u);
    EXPECT_EQ(ReadU32(value), 0u);
    // A distinct nonzero value lets the later lookup tell an existing entry from a fresh one,
    // which would read 0. For key 0xFFFF it is 0x100FF, which also needs the full 32 bits.
    PlantU32(value, 0x100u + key);
    EXPECT_EQ(LastAllocCategory(), kCategoryContainer);
    // Element 1 of an allocation record is its size in bytes: the value at +20 plus its 4 bytes
    // gives 24.
    EXPECT_EQ(std::get<1>(allocs_.back()), 24u);
  }
  EXPECT_EQ(ReadU32(kMap + 4), 4u);
  EXPECT_EQ(Keys(), (std::vector<uint16_t>{0xFFFE, 0xFFFF, 0x0000, 0x0001}));

  // A present key: the same value, nothing inserted.
  allocs_.clear();
  const uint32_t value = str::SequenceMapSubscript(kMap, 0xFFFF);
  EXPECT_EQ(ReadU32(value), 0x100u + 0xFFFF);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(ReadU32(kMap + 4), 4u);
}

TEST_F(OnlineStringCoreSequenceTest, FindLowerBoundAndEqualRange) {
  MakeEmptyMap();
  str::SequenceMapSubscript(kMap, 0xFFFF);
  str::SequenceMapSubscript(kMap, 0x0002);
  const std::vector<uint32_t> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  const uint32_t node_ffff = nodes[0];
  const uint32_t node_2 = nodes[1];

  // 0xFFFF precedes 0x0000 in sequence order, so the first key not before 0 is 2. A plain numeric
  // order would put 2 first and 0xFFFF last.
  EXPECT_EQ(str::SequenceMapLowerBound(kMap, 0x0000), node_2);
  EXPECT_EQ(str::SequenceMapLowerBound(kMap, 0xFFFF), node_ffff);
  // No key is at or after 3, and the head stands for the end position.
  EXPECT_EQ(str::SequenceMapLowerBound(kMap, 0x0003), kHead);
  EXPECT_EQ(str::SequenceMapFind(kMap, 0x0002), node_2);
  // The lower bound of 0 is the node for 2, but its key differs, so find reports the end instead.
  EXPECT_EQ(str::SequenceMapFind(kMap, 0x0000), kHead);
  EXPECT_EQ(str::SequenceMapFind(kMap, 0xFFFF), node_ffff);

  const auto present = str::SequenceMapEqualRange(kMap, 0xFFFF);
  EXPECT_EQ(present.first, node_ffff);
  EXPECT_EQ(present.second, node_2);
  // For an absent key both ends name the node before which it would go, which makes the range
  // empty.
  const auto absent = str::SequenceMapEqualRange(kMap, 0x0001);
  EXPECT_EQ(absent.first, node_2);
  EXPECT_EQ(absent.second, node_2);
}

TEST_F(OnlineStringCoreSequenceTest, ManyInsertionsKeepTheTreeOrderedAndBalanced) {
  MakeEmptyMap();
  // 300 keys within one window across the wrap, in a scrambled order.
  std::vector<uint16_t> expected;
  // The cast wraps the keys: i = 127 gives 0xFFFF, i = 128 gives 0x0000 and i = 299 gives 0x00AB.
  // The span stays far below 0x8000, which the order needs to be consistent among all the keys.
  for (uint32_t i = 0; i < 300; ++i)
    expected.push_back(static_cast<uint16_t>(0xFF80 + i));
  for (uint32_t i = 0; i < 300; ++i) {
    // 7 and 300 share no factor, so the products modulo 300 hit each offset exactly once: 0, 7,
    // ... 294, then 1, 8 and so on.
    const uint16_t key = static_cast<uint16_t>(0xFF80 + (i * 7) % 300);
    ASSERT_NE(str::SequenceMapSubscript(kMap, key), 0u);
  }
  EXPECT_EQ(ReadU32(kMap + 4), 300u);
  EXPECT_EQ(Keys(), expected);
  const uint32_t root = Parent(kHead);
  EXPECT_EQ(ReadU8(root + 12), 1u);  // black root
  EXPECT_EQ(Parent(root), kHead);
  EXPECT_GT(BlackHeight(root), 0);
  // The head's outer links must follow the smallest and largest nodes through all the insertions;
  // they are stored separately from the tree's own shape.
  EXPECT_EQ(Key(Left(kHead)), 0xFF80u);
  EXPECT_EQ(Key(Right(kHead)), static_cast<uint16_t>(0xFF80 + 299));
}

TEST_F(OnlineStringCoreSequenceTest, ADamagedTreeEndsItsWalks) {
  // One node whose left child is itself: searches and insertion stop within the count.
  constexpr uint32_t kNode = 0x82600300;
  MakeEmptyMap();
  // The size of 1 is what bounds the descent here, since following the left link never reaches a
  // nil node.
  PlantU32(kMap + 4, 1);
  PlantU32(kHead + 4, kNode);
  PlantU32(kHead + 0, kNode);
  PlantU32(kHead + 8, kNode);
  PlantU32(kNode + 0, kNode);  // left: itself
  PlantU32(kNode + 4, kHead);
  PlantU32(kNode + 8, kHead);
  PlantU8(kNode + 12, 1);
  PlantU8(kNode + 13, 0);
  PlantU16(kNode + 16, 10);
  PlantU32(kNode + 20, 0);
  EXPECT_EQ(str::SequenceMapFind(kMap, 10), kNode);
  EXPECT_EQ(str::SequenceMapFind(kMap, 9), kHead);
  // The descent for 9 runs past the count: nothing is inserted, no link is written.
  allocs_.clear();
  // A zero return reports the refusal, where a successful subscript returns the address of a
  // value.
  EXPECT_EQ(str::SequenceMapSubscript(kMap, 9), 0u);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  EXPECT_EQ(Left(kNode), kNode);
  EXPECT_EQ(Right(kNode), kHead);
  // With the map word cleared, Nodes() returns nothing. Otherwise it would list kNode, and
  // TearDown would hand this planted, never allocated node to FrameworkFree.
  PlantU32(kMap, 0);  // nothing left for the teardown's walk
}

// Carries the exit code from the exit hook back to the test as an exception.
struct OnlineStringCoreTitleEnd {
  int32_t code;
};

TEST_F(OnlineStringCoreSequenceTest, ANodeTheHeapCannotServeEndsTheTitle) {
  MakeEmptyMap();
  // Throwing from the hook unwinds out of the subscript call, so the test keeps control after the
  // title would have ended.
  vdk::crt::SetExitHook([](int32_t code) { throw OnlineStringCoreTitleEnd{code}; });
  refuse_ = true;
  // Stays -1 if no exit is requested, so the check for 3 also proves that the hook ran.
  int32_t code = -1;
  try {
    str::SequenceMapSubscript(kMap, 7);
  } catch (const OnlineStringCoreTitleEnd& end) {
    code = end.code;
  }
  // The hook is removed before the checks, so that it does not outlast this test.
  vdk::crt::SetExitHook(nullptr);
  EXPECT_EQ(code, 3);  // the C runtime's abort
  // The size and the root link are untouched, so the failed insertion left a valid empty map that
  // TearDown can walk.
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
  EXPECT_EQ(Parent(kHead), kHead);
}

}  // namespace
