// Container storage under load and under hostile data: red-black trees after long random runs of
// insertions and erasures (checked by a walk of the child links of its own), trees, lists and
// growable buffers whose links, counts or positions are damaged, insertions at the largest count,
// the allocator's lock around a release, and a failed node allocation that ends the title.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/strings/text/growable_buffer.h"

namespace {

namespace coll = tavo::online::collections;
namespace cont = tavo::online::containers;
namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

constexpr uint32_t kTree = 0x82660000;     // {head, count}
constexpr uint32_t kList = 0x82660010;     // {head, count}
constexpr uint32_t kElement = 0x82660020;  // the element to insert
constexpr uint32_t kForeign = 0x82660100;  // a node-sized block that belongs to no container
constexpr uint32_t kSource = 0x82660200;   // bytes to append
// An entry of the core runtime's block that no group uses: a release hook double.
constexpr uint32_t kReleaseHook = tavo::online::MethodBlockOf(43).Address(764);
constexpr uint32_t kStrayFunction = tavo::online::MethodBlockOf(43).Address(765);

struct OnlineMemoryReviewEnd {
  int32_t code;
};

// A small deterministic generator (no dependence on the standard library's distributions).
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

class OnlineMemoryReviewTest : public OnlineTest {
 protected:
  void TearDown() override {
    vdk::crt::SetExitHook(nullptr);
    EXPECT_TRUE(core::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  vdk::heap::GuestHeap& Heap() { return *vdk::heap::ProcessHeap(); }
  uint32_t Live() { return Heap().Stats().live_blocks; }

  // Tree nodes at their literal offsets: left, parent, right, colour (0 red), is-nil; the element
  // from +16.
  uint32_t Head() { return ReadU32(kTree); }
  uint32_t Count() { return ReadU32(kTree + 4); }
  uint32_t Left(uint32_t n) { return ReadU32(n); }
  uint32_t Parent(uint32_t n) { return ReadU32(n + 4); }
  uint32_t Right(uint32_t n) { return ReadU32(n + 8); }
  uint8_t Colour(uint32_t n) { return ReadU8(n + 12); }
  bool Nil(uint32_t n) { return ReadU8(n + 13) != 0; }
  uint32_t Key(uint32_t n) { return ReadU32(n + 16); }
  uint32_t Value(uint32_t n) { return ReadU32(n + 20); }

  uint32_t InsertEqual(uint32_t key, uint32_t value) {
    PlantU32(kElement, key);
    PlantU32(kElement + 4, value);
    return coll::ContainerTreeInsertEqual(kTree, kElement, 8, [&](uint32_t element) {
      return key < vdk::guest::At<vdk::be_u32>(element);
    });
  }
  coll::TreeInsertResult InsertUnique(uint32_t key, uint32_t value) {
    PlantU32(kElement, key);
    PlantU32(kElement + 4, value);
    return coll::ContainerTreeInsertUnique(
        kTree, kElement, 8,
        [&](uint32_t element) { return key < vdk::guest::At<vdk::be_u32>(element); },
        [&](uint32_t element) { return vdk::guest::At<vdk::be_u32>(element) < key; });
  }

  // The walk of the checks: down the child links only (not the code's successor walk), each node
  // in order, with the red-black rules and the parent links checked on the way. Returns the
  // black height of `node`'s subtree.
  int Walk(uint32_t node, uint32_t parent, int depth, std::vector<uint32_t>& nodes) {
    if (Nil(node)) {
      EXPECT_EQ(node, Head()) << "every missing child is the head";
      return 1;
    }
    if (depth > 64 || nodes.size() > 100000) {
      ADD_FAILURE() << "the tree is deeper than a red-black tree can be";
      return 0;
    }
    EXPECT_EQ(Parent(node), parent);
    EXPECT_EQ(Nil(node), false);
    if (Colour(node) == 0) {
      EXPECT_EQ(Colour(Left(node)), 1u) << "a red node's children are black";
      EXPECT_EQ(Colour(Right(node)), 1u) << "a red node's children are black";
    }
    const int left = Walk(Left(node), node, depth + 1, nodes);
    nodes.push_back(node);
    const int right = Walk(Right(node), node, depth + 1, nodes);
    EXPECT_EQ(left, right) << "equal black heights";
    return left + (Colour(node) == 1 ? 1 : 0);
  }
  // The nodes in order, with every structural rule of the tree checked.
  std::vector<uint32_t> SoundNodes() {
    std::vector<uint32_t> nodes;
    const uint32_t head = Head();
    EXPECT_TRUE(Nil(head));
    EXPECT_EQ(Colour(head), 1u);
    const uint32_t root = Parent(head);
    if (root != head) {
      EXPECT_EQ(Colour(root), 1u) << "a black root";
      Walk(root, head, 0, nodes);
    }
    EXPECT_EQ(nodes.size(), Count());
    EXPECT_EQ(Left(head), nodes.empty() ? head : nodes.front()) << "the head's left: smallest";
    EXPECT_EQ(Right(head), nodes.empty() ? head : nodes.back()) << "the head's right: largest";
    // The code's successor and predecessor walks agree with the child-link walk.
    std::vector<uint32_t> forward;
    for (uint32_t n = Left(head); n != head && forward.size() <= nodes.size();
         n = coll::ContainerTreeNext(kTree, n))
      forward.push_back(n);
    EXPECT_EQ(forward, nodes);
    std::vector<uint32_t> backward;
    for (uint32_t n = coll::ContainerTreePrevious(kTree, head);
         n != head && backward.size() <= nodes.size(); n = coll::ContainerTreePrevious(kTree, n))
      backward.push_back(n);
    EXPECT_EQ(backward, std::vector<uint32_t>(nodes.rbegin(), nodes.rend()));
    return nodes;
  }
  // The nodes in order by the child-link walk alone.
  std::vector<uint32_t> SoundNodesQuiet() {
    std::vector<uint32_t> nodes;
    if (Parent(Head()) != Head()) Walk(Parent(Head()), Head(), 0, nodes);
    return nodes;
  }
  std::vector<std::pair<uint32_t, uint32_t>> Elements(const std::vector<uint32_t>& nodes) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const uint32_t n : nodes)
      out.emplace_back(Key(n), Value(n));
    return out;
  }
  // Gives back every node of `nodes` that is still allocated (those a damaged tree or list lost).
  void FreeLeftovers(const std::vector<uint32_t>& nodes) {
    for (const uint32_t n : nodes)
      if (Heap().IsLive(n - 4)) core::FrameworkFree(core::CurrentFrameworkAllocator(), n, 7);
  }

  // List nodes: next, prev, the element from +8.
  uint32_t ListHead() { return ReadU32(kList); }
  uint32_t ListInsert(uint32_t position, uint32_t value) {
    PlantU32(kElement, value);
    return coll::ContainerListInsert(kList, position, kElement, 4);
  }
};

// --- Long random runs --------------------------------------------------------------------------

TEST_F(OnlineMemoryReviewTest, AMultimapStaysOrderedAndBalancedThroughRandomInsertsAndErases) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  const uint32_t base = Live();
  // Equal keys keep their insertion order: the value is the insertion's number.
  std::multiset<std::pair<uint32_t, uint32_t>> expected;
  Lcg random{2026};
  for (uint32_t step = 0; step < 3000; ++step) {
    if (expected.empty() || random.Next() % 10 < 6) {
      const uint32_t key = random.Next() % 150;
      ASSERT_NE(InsertEqual(key, step), 0u);
      expected.emplace(key, step);
    } else {
      std::vector<uint32_t> nodes;
      if (Parent(Head()) != Head()) Walk(Parent(Head()), Head(), 0, nodes);
      ASSERT_EQ(nodes.size(), expected.size());
      const uint32_t index = random.Next() % static_cast<uint32_t>(nodes.size());
      if (random.Next() % 4 == 0) {
        // A range of up to five nodes, to the end position when it runs past the largest.
        const uint32_t end = std::min<uint32_t>(index + 1 + random.Next() % 5,
                                                static_cast<uint32_t>(nodes.size()));
        const uint32_t last = end < nodes.size() ? nodes[end] : Head();
        EXPECT_EQ(coll::ContainerTreeEraseRange(kTree, nodes[index], last), last);
        expected.erase(std::next(expected.begin(), index), std::next(expected.begin(), end));
      } else {
        const uint32_t following = index + 1 < nodes.size() ? nodes[index + 1] : Head();
        EXPECT_EQ(coll::ContainerTreeErase(kTree, nodes[index]), following);
        expected.erase(std::next(expected.begin(), index));
      }
    }
    if (step % 97 == 0) {
      ASSERT_EQ(Elements(SoundNodes()),
                (std::vector<std::pair<uint32_t, uint32_t>>(expected.begin(), expected.end())))
          << "after step " << step;
    }
  }
  EXPECT_EQ(Elements(SoundNodes()),
            (std::vector<std::pair<uint32_t, uint32_t>>(expected.begin(), expected.end())));
  EXPECT_EQ(Live(), base + expected.size());
  coll::ContainerTreeClear(kTree);
  EXPECT_EQ(Live(), base);
  coll::ContainerTreeDestroy(kTree);
}

TEST_F(OnlineMemoryReviewTest, AMapKeepsOneElementPerKeyThroughRandomInsertsAndErases) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  std::map<uint32_t, uint32_t> expected;
  Lcg random{7};
  for (uint32_t step = 0; step < 3000; ++step) {
    const uint32_t key = random.Next() % 400;
    if (random.Next() % 2 == 0) {
      const coll::TreeInsertResult result = InsertUnique(key, step);
      const auto [where, inserted] = expected.emplace(key, step);
      ASSERT_NE(result.node, 0u);
      EXPECT_EQ(result.inserted, inserted) << key;
      EXPECT_EQ(Value(result.node), where->second);
    } else {
      uint32_t found = Head();
      for (const uint32_t n : SoundNodesQuiet())
        if (Key(n) == key) found = n;
      EXPECT_EQ(found != Head(), expected.count(key) == 1) << key;
      if (found != Head()) coll::ContainerTreeErase(kTree, found);
      expected.erase(key);
    }
    if (step % 101 == 0) {
      ASSERT_EQ(Elements(SoundNodes()),
                (std::vector<std::pair<uint32_t, uint32_t>>(expected.begin(), expected.end())))
          << "after step " << step;
    }
  }
  EXPECT_EQ(Elements(SoundNodes()),
            (std::vector<std::pair<uint32_t, uint32_t>>(expected.begin(), expected.end())));
  coll::ContainerTreeDestroy(kTree);
}

// --- Hostile trees -----------------------------------------------------------------------------

struct TreeDamage {
  const char* name;
  // Damages the tree of keys 1..7 (the nodes by key, index 0 unused); returns the node whose
  // erasure must be refused (0: none).
  uint32_t (*damage)(OnlineMemoryReviewTest& test, const std::vector<uint32_t>& node);
};

class OnlineMemoryReviewTreeDamage : public OnlineMemoryReviewTest {
 public:
  void Plant(uint32_t address, uint32_t value) { PlantU32(address, value); }
  uint32_t RootOf() { return Parent(Head()); }
};

TEST_F(OnlineMemoryReviewTreeDamage, DamagedTreesEndEveryWalkAndRefuseWhatWouldWriteAstray) {
  const TreeDamage cases[] = {
      {"a child pointing at the root, the count forged",
       [](OnlineMemoryReviewTest& t, const std::vector<uint32_t>& n) {
         auto& d = static_cast<OnlineMemoryReviewTreeDamage&>(t);
         d.Plant(n[7] + 8, d.RootOf());
         d.Plant(kTree + 4, 0xFFFFFFFF);
         return n[7];
       }},
      {"a node that is its own parent, the count forged",
       [](OnlineMemoryReviewTest& t, const std::vector<uint32_t>& n) {
         auto& d = static_cast<OnlineMemoryReviewTreeDamage&>(t);
         d.Plant(n[1] + 4, n[1]);
         d.Plant(kTree + 4, 0xFFFFFFFF);
         return n[1];
       }},
      {"a null child under the root",
       [](OnlineMemoryReviewTest& t, const std::vector<uint32_t>& n) {
         auto& d = static_cast<OnlineMemoryReviewTreeDamage&>(t);
         const uint32_t root = d.RootOf();
         d.Plant(root, 0);
         (void)n;
         return root;
       }},
      {"a null parent",
       [](OnlineMemoryReviewTest& t, const std::vector<uint32_t>& n) {
         static_cast<OnlineMemoryReviewTreeDamage&>(t).Plant(n[7] + 4, 0);
         return n[7];
       }},
      {"a foreign node that links to itself, the count forged",
       [](OnlineMemoryReviewTest& t, const std::vector<uint32_t>& n) {
         auto& d = static_cast<OnlineMemoryReviewTreeDamage&>(t);
         for (uint32_t word = 0; word < 3; ++word)
           d.Plant(kForeign + 4 * word, kForeign);
         d.Plant(kForeign + 12, 0x01000000);  // black, not nil
         d.Plant(n[7] + 8, kForeign);
         d.Plant(kTree + 4, 0xFFFFFFFF);
         return n[7];
       }},
      {"a sound tree whose count is forged",
       [](OnlineMemoryReviewTest& t, const std::vector<uint32_t>&) {
         static_cast<OnlineMemoryReviewTreeDamage&>(t).Plant(kTree + 4, 0xFFFFFFFF);
         return 0u;
       }},
  };
  for (const TreeDamage& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(coll::ContainerTreeInit(kTree));
    std::vector<uint32_t> node(8, 0);
    for (uint32_t key = 1; key <= 7; ++key)
      node[key] = InsertUnique(key, key).node;
    std::vector<uint32_t> made(node.begin() + 1, node.end());
    PlantBytes(kForeign, std::vector<uint8_t>(24, 0));
    const uint32_t refused = c.damage(*this, node);
    const std::vector<uint8_t> foreign = ReadBytes(kForeign, 24);

    // Walks end: the successor and predecessor walks from both ends.
    uint32_t n = Left(Head());
    for (int i = 0; i < 100 && n != Head(); ++i)
      n = coll::ContainerTreeNext(kTree, n);
    n = Right(Head());
    for (int i = 0; i < 100 && n != Head(); ++i)
      n = coll::ContainerTreePrevious(kTree, n);
    // Insertions end, refused or placed.
    for (const uint32_t key : {0u, 4u, 100u}) {
      const uint32_t placed = InsertEqual(key, 0);
      if (placed != 0) made.push_back(placed);
    }
    // The damaged node's erasure writes nothing.
    if (refused != 0) {
      const uint32_t now = Count();
      const std::vector<uint8_t> before = ReadBytes(refused, 24);
      EXPECT_EQ(coll::ContainerTreeErase(kTree, refused), Head());
      EXPECT_EQ(Count(), now);
      EXPECT_EQ(ReadBytes(refused, 24), before);
      EXPECT_TRUE(Heap().IsLive(refused - 4));
    }
    // A clear gives each node back at most once, a foreign one never.
    coll::ContainerTreeClear(kTree);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(ReadBytes(kForeign, 24), foreign);
    FreeLeftovers(made);
    coll::ContainerTreeDestroy(kTree);
    EXPECT_TRUE(Heap().TakeReports().empty()) << "no block released twice, none foreign";
  }
}

TEST_F(OnlineMemoryReviewTest, AnInsertionAtTheLargestCountLeavesTheTreeAndTheListUnchanged) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  ASSERT_NE(InsertEqual(5, 0), 0u);
  // Nodes of an 8-byte element are 24 bytes: at most 0xFFFFFFFF / 24 of them.
  const uint32_t largest = 0xFFFFFFFFu / 24;
  EXPECT_EQ(cont::ContainerMaxCount(24), largest);
  PlantU32(kTree + 4, largest - 1);
  const uint32_t below = InsertEqual(6, 0);
  EXPECT_NE(below, 0u);
  EXPECT_EQ(Count(), largest);
  const uint32_t live = Live();
  const uint64_t allocations = Heap().Stats().allocations;
  EXPECT_EQ(InsertEqual(7, 0), 0u);
  EXPECT_EQ(InsertUnique(8, 0).node, 0u);
  EXPECT_EQ(Count(), largest);
  EXPECT_EQ(Live(), live);
  EXPECT_EQ(Heap().Stats().allocations, allocations);
  PlantU32(kTree + 4, 2);
  EXPECT_EQ(Elements(SoundNodes()),
            (std::vector<std::pair<uint32_t, uint32_t>>{{5, 0}, {6, 0}}));
  coll::ContainerTreeDestroy(kTree);

  // A list of 4-byte elements: 12-byte nodes.
  ASSERT_TRUE(coll::ContainerListInit(kList));
  PlantU32(kList + 4, 0xFFFFFFFFu / 12);
  EXPECT_EQ(ListInsert(ListHead(), 1), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0xFFFFFFFFu / 12);
  EXPECT_EQ(ReadU32(ListHead()), ListHead());
  PlantU32(kList + 4, 0);
  coll::ContainerListDestroy(kList);
}

// --- Hostile lists -----------------------------------------------------------------------------

TEST_F(OnlineMemoryReviewTest, DamagedListsRefuseWhatWouldWriteThroughABadLink) {
  struct Case {
    const char* name;
    uint32_t damaged;      // index of the node whose link is damaged
    uint32_t word;         // 0 next, 4 prev
    uint32_t value;        // the link planted (kForeign: the foreign node)
    uint32_t count;        // the count planted
  };
  const Case cases[] = {
      {"a null next", 1, 0, 0, 4},
      {"a null prev", 2, 4, 0, 4},
      {"a next to a foreign node, the count forged", 3, 0, kForeign, 0xFFFFFFFF},
      {"a prev to a foreign node", 0, 4, kForeign, 4},
      {"a next back to the first node, the count forged", 3, 0, 1, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(coll::ContainerListInit(kList));
    std::vector<uint32_t> nodes;
    for (uint32_t value = 0; value < 4; ++value)
      nodes.push_back(ListInsert(ListHead(), value));
    // The foreign node links to itself both ways.
    PlantU32(kForeign, kForeign);
    PlantU32(kForeign + 4, kForeign);
    PlantU32(kForeign + 8, 0xF0F0F0F0);
    const uint32_t link = c.value == 1 ? nodes[0] : c.value;
    PlantU32(nodes[c.damaged] + c.word, link);
    PlantU32(kList + 4, c.count);
    const std::vector<uint8_t> foreign = ReadBytes(kForeign, 12);

    // Erasing the damaged node or inserting before it writes nothing.
    const std::vector<uint8_t> before = ReadBytes(nodes[c.damaged], 12);
    EXPECT_EQ(coll::ContainerListErase(kList, nodes[c.damaged]), ListHead());
    EXPECT_EQ(ReadU32(kList + 4), c.count);
    EXPECT_EQ(ReadBytes(nodes[c.damaged], 12), before);
    if (c.word == 4) {
      EXPECT_EQ(ListInsert(nodes[c.damaged], 9), 0u);
    }
    if (c.word == 0 && c.damaged + 1 < 4 && c.value == 0) {
      EXPECT_EQ(ListInsert(nodes[c.damaged + 1], 9), 0u);  // its prev is linked from nowhere
    }
    EXPECT_EQ(ReadBytes(kForeign, 12), foreign);
    // A clear ends and never gives the foreign node back.
    coll::ContainerListClear(kList);
    EXPECT_EQ(ReadU32(kList + 4), 0u);
    EXPECT_EQ(ReadBytes(kForeign, 12), foreign);
    FreeLeftovers(nodes);
    coll::ContainerListDestroy(kList);
    EXPECT_TRUE(Heap().TakeReports().empty());
  }
}

// --- Hostile vectors ---------------------------------------------------------------------------

TEST_F(OnlineMemoryReviewTest, ADamagedVectorGrowsIntoNewStorageAndWritesNowhereElse) {
  constexpr uint32_t kVector = 0x82660040;  // first, last, end of storage
  struct Case {
    const char* name;
    bool array;             // first is a 4-element array (else 0)
    int32_t last;           // from first
    int32_t end;            // from first
    uint32_t kept;          // the elements the vector keeps before the new one
  };
  const Case cases[] = {
      {"no array but end words set", false, 8, 16, 0},
      {"a last before the first", true, -8, 16, 0},
      {"a last past the end of storage", true, 400, 16, 4},
      {"an end of storage before the first", true, 8, -16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t array = c.array ? cont::ContainerAllocate(0, 4, 4) : 0;
    for (uint32_t i = 0; c.array && i < 4; ++i)
      PlantU32(array + 4 * i, 10 + i);
    PlantU32(kVector, array);
    PlantU32(kVector + 4, array + static_cast<uint32_t>(c.last));
    PlantU32(kVector + 8, array + static_cast<uint32_t>(c.end));
    ASSERT_TRUE(cont::ContainerVectorPushBack32(kVector, 99));
    const uint32_t first = ReadU32(kVector);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(ReadU32(kVector + 4), first + 4 * (c.kept + 1));
    EXPECT_GE(ReadU32(kVector + 8), ReadU32(kVector + 4));
    for (uint32_t i = 0; i < c.kept; ++i)
      EXPECT_EQ(ReadU32(first + 4 * i), 10 + i);
    EXPECT_EQ(ReadU32(first + 4 * c.kept), 99u);
    cont::ContainerVectorRelease(kVector);
    if (array != 0 && Heap().IsLive(array - 4)) core::FrameworkFree(0, array, 7);
    EXPECT_TRUE(Heap().TakeReports().empty());
  }
}

// --- Hostile growable buffers ------------------------------------------------------------------

TEST_F(OnlineMemoryReviewTest, ABufferWithPositionsOutOfOrderIsNeitherWrittenNorGrown) {
  struct Case {
    const char* name;
    uint32_t word;    // the position planted: +8 storage, +12 start, +16 end, +20 end of storage
    int32_t offset;   // its value, from the storage
  };
  const Case cases[] = {
      {"a write position past the end of storage", 16, 64},
      {"a data start before the storage", 12, -8},
      {"a data start after the write position", 12, 12},
      {"an end of storage before the storage", 20, -16},
  };
  PlantBytes(kSource, std::vector<uint8_t>(16, 0x5A));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t buffer = core::FrameworkNew(28, 0, 0);
    str::GrowableBufferInit(buffer, str::GrowableBufferTable(), 16, 4);
    const uint32_t storage = ReadU32(buffer + 8);
    str::GrowableBufferAppend(buffer, kSource, 4);  // data at +4..+8
    const std::vector<uint8_t> sound = ReadBytes(buffer, 28);
    PlantU32(buffer + c.word, storage + static_cast<uint32_t>(c.offset));
    const std::vector<uint8_t> damaged = ReadBytes(buffer, 28);
    const uint32_t allocations = static_cast<uint32_t>(Heap().Stats().allocations);
    str::GrowableBufferAppend(buffer, kSource, 8);
    str::GrowableBufferPrepend(buffer, kSource, 8);
    str::GrowableBufferGrow(buffer, 64, kSource, 8);
    EXPECT_EQ(ReadBytes(buffer, 28), damaged);
    EXPECT_EQ(static_cast<uint32_t>(Heap().Stats().allocations), allocations);
    // The checking heap sees any write past the storage block when the buffer goes.
    PlantBytes(buffer, sound);
    str::GrowableBufferDelete(buffer, 1);
  }
}

// --- Wrapping sizes ------------------------------------------------------------------------------

TEST_F(OnlineMemoryReviewTest, CountsAndSizesThatWouldWrapAreRefusedWithoutAllocating) {
  const uint64_t allocations = Heap().Stats().allocations;
  struct Request {
    uint32_t count;
    uint32_t element_size;
  };
  // Each count is one above the largest count of its element size.
  for (const Request r : {Request{0x40000000, 4}, Request{0x20000000, 8}, Request{0x1000000, 256},
                          Request{0xFFFFFFFF, 2}, Request{2, 0x80000000}}) {
    SCOPED_TRACE(r.count);
    EXPECT_EQ(cont::ContainerAllocate(0, r.count, r.element_size), 0u);
  }
  EXPECT_EQ(cont::ContainerMaxCount(0), 0xFFFFFFFFu);
  EXPECT_EQ(cont::ContainerMaxCount(0xFFFFFFFF), 1u);
  EXPECT_EQ(cont::ContainerGrownCapacity(0xF0000000, 0xF0000001, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(core::FrameworkCalloc(0x10000, 0x10000), 0u);
  EXPECT_EQ(core::FrameworkMalloc(0xFFFFFFFF), 0u);
  // The allocator object is the only block made.
  EXPECT_LE(Heap().Stats().allocations, allocations + 3);

  // A growable buffer refuses growth past 32 bits and keeps its data.
  PlantBytes(kSource, std::vector<uint8_t>{1, 2, 3});
  const uint32_t buffer = core::FrameworkNew(28, 0, 0);
  str::GrowableBufferInit(buffer, str::GrowableBufferTable(), 16, 0);
  str::GrowableBufferAppend(buffer, kSource, 3);
  const std::vector<uint8_t> before = ReadBytes(buffer, 28);
  const uint64_t made = Heap().Stats().allocations;
  str::GrowableBufferAppend(buffer, kSource, 0xFFFFFFFF);
  str::GrowableBufferAppend(buffer, kSource, 0xFFFFFFF0);
  str::GrowableBufferPrepend(buffer, kSource, 0xFFFFFFFE);
  str::GrowableBufferGrow(buffer, 0xFFFFFFFF, 0, 0);
  EXPECT_EQ(ReadBytes(buffer, 28), before);
  EXPECT_EQ(Heap().Stats().allocations, made);
  EXPECT_EQ(ReadBytes(ReadU32(buffer + 12), 3), (std::vector<uint8_t>{1, 2, 3}));
  str::GrowableBufferDelete(buffer, 1);
}

// --- The allocator's lock and a failed node allocation -----------------------------------------

TEST_F(OnlineMemoryReviewTest, AReleaseRunsInsideTheAllocatorsLock) {
  const uint32_t allocator = core::CurrentFrameworkAllocator();
  const uint32_t section = ReadU32(ReadU32(allocator + 16));
  ASSERT_NE(section, 0u);
  std::vector<uint32_t> lock_counts;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kReleaseHook, [&](uint32_t block, uint32_t, uint32_t) {
        lock_counts.push_back(ReadU32(section + 16));  // -1 while free
        vdk::crt::Free(block);
      });
  core::SetFrameworkReleaseHook(kReleaseHook);
  const uint32_t p = core::FrameworkAllocate(8, core::AllocationCategory::kContainer);
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);
  core::FrameworkRelease(p, core::AllocationCategory::kContainer);
  EXPECT_EQ(lock_counts, (std::vector<uint32_t>{0}));  // entered once, by this thread
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);      // and left
  core::SetFrameworkReleaseHook(0);
}

TEST_F(OnlineMemoryReviewTest, WithoutItsCriticalSectionTheAllocatorWorksUnlockedAndTearsDown) {
  // The section's 28 bytes: after the allocator's 20, its class table and the holder's 4.
  Heap().FailNthAllocation(4);
  const uint32_t allocator = core::CurrentFrameworkAllocator();
  ASSERT_NE(allocator, 0u);
  const uint32_t holder = ReadU32(allocator + 16);
  ASSERT_NE(holder, 0u);
  EXPECT_EQ(ReadU32(holder), 0u);  // no section, nothing initialised through null
  const uint32_t p = core::FrameworkAlloc(allocator, 12, 0, 0, 9);
  ASSERT_NE(p, 0u);
  core::FrameworkAllocatorLock(allocator);
  core::FrameworkAllocatorUnlock(allocator);
  core::FrameworkFree(allocator, p, 9);
  EXPECT_FALSE(Heap().IsLive(p - 4));
  core::DestroyFrameworkAllocator();
  EXPECT_EQ(core::FrameworkAllocatorState(), 2u);
  EXPECT_FALSE(Heap().IsLive(holder - 4));
  EXPECT_FALSE(Heap().IsLive(allocator - 4));
}

TEST_F(OnlineMemoryReviewTest, AReleaseWhoseHeaderNamesNoInstalledReleaseFunctionCallsNothing) {
  int calls = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kStrayFunction, [&](uint32_t, uint32_t, uint32_t) { ++calls; });
  // A forged block outside the heap, and a real block whose header word was overwritten.
  PlantU32(kForeign, kStrayFunction);
  const uint32_t real = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  PlantU32(real - 4, kStrayFunction);
  for (const uint32_t pointer : {kForeign + 4, real}) {
    core::FrameworkFree(core::CurrentFrameworkAllocator(), pointer, 3);
    const std::vector<vdk::heap::HeapReport> reports = Heap().TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].fault, vdk::heap::HeapFault::kInvalidFree);
    EXPECT_EQ(reports[0].address, pointer);
  }
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Heap().IsLive(real - 4));
  // Installed, the same function is the block's release function.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kStrayFunction, [&](uint32_t block, uint32_t, uint32_t) {
        ++calls;
        vdk::crt::Free(block);
      });
  core::SetFrameworkReleaseHook(kStrayFunction);
  core::SetFrameworkReleaseHook(0);
  core::FrameworkFree(core::CurrentFrameworkAllocator(), real, 3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Heap().IsLive(real - 4));
}

TEST_F(OnlineMemoryReviewTest, ANodeTheHeapCannotServeEndsTheTitleWithTheContainersUnchanged) {
  vdk::crt::SetExitHook([](int32_t code) { throw OnlineMemoryReviewEnd{code}; });
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  ASSERT_TRUE(coll::ContainerListInit(kList));
  for (const uint32_t key : {3u, 1u, 2u})
    ASSERT_NE(InsertEqual(key, key), 0u);
  ASSERT_NE(ListInsert(ListHead(), 1), 0u);
  const std::vector<uint8_t> tree_before = ReadBytes(kTree, 8);
  const uint32_t list_head = ListHead();
  const std::vector<uint8_t> list_head_before = ReadBytes(list_head, 8);

  int32_t code = -1;
  Heap().FailNthAllocation(1);
  try {
    InsertEqual(4, 4);
  } catch (const OnlineMemoryReviewEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 3);  // the C runtime's abort
  code = -1;
  Heap().FailNthAllocation(1);
  try {
    ListInsert(list_head, 2);
  } catch (const OnlineMemoryReviewEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 3);
  EXPECT_EQ(ReadBytes(kTree, 8), tree_before);
  EXPECT_EQ(Elements(SoundNodes()),
            (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(ReadBytes(list_head, 8), list_head_before);
  EXPECT_EQ(ReadU32(kList + 4), 1u);
  coll::ContainerTreeDestroy(kTree);
  coll::ContainerListDestroy(kList);
}

}  // namespace
