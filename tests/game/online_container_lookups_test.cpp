// Lookups in the framework's containers and the key orders they search under: trees planted in
// guest memory in the order the framework keeps them (so a lookup finds its key only when it
// searches under that order), lists, sorted id tables and byte arrays.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/sockets/address_block_order.h"
#include "online/strings/containers/container_lookups.h"
#include "online/strings/containers/key_orderings.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

namespace strings = tavo::online::strings;
namespace foundation = tavo::online::foundation;

// The head sits 16 bytes after the tree, clear of its two words: the head pointer at +0 and the
// count at +4.
constexpr uint32_t kTree = 0x82600000;
constexpr uint32_t kHead = 0x82600010;
constexpr uint32_t kNodes = 0x82601000;
// The largest element planted here is 260 bytes (two 128-byte addresses and a word) behind a
// 16-byte node header, so 276 bytes must fit in the 0x200 stride.
constexpr uint32_t kNodeStride = 0x200;
constexpr uint32_t kOut = 0x82680000;

// Node(3) is 0x82601600. Nodes are numbered by in-order position, so a test can name the expected
// result of a search by its index.
uint32_t Node(uint32_t i) {
  return kNodes + i * kNodeStride;
}

class ContainerLookupsTest : public OnlineTest {
 protected:
  // Plants a balanced tree whose in-order sequence is node 0, 1, ... count - 1; `element(i, at)`
  // writes element i at `at`.
  void PlantTree(uint32_t tree, uint32_t head, uint32_t count,
                 const std::function<void(uint32_t, uint32_t)>& element) {
    // The caller must supply elements already sorted under the order being tested; nothing here
    // compares or sorts them.
    PlantU32(tree, head);
    PlantU32(tree + 4, count);
    for (uint32_t i = 0; i < count; ++i)
      element(i, Node(i) + 16);
    // With a count of 0, Build returns the head, so the head's three links all point to itself.
    // Otherwise they hold the smallest node, the root and the largest node.
    const uint32_t root = Build(head, head, 0, count);
    PlantNode(head, count ? Node(0) : head, root, count ? Node(count - 1) : head, 1, 1);
  }

  // Builds the half-open range [begin, end) and returns its root, or the head as the nil link when
  // the range is empty. With four elements the root is node 2, its left child is node 1 with node
  // 0 below it, and its right child is node 3.
  uint32_t Build(uint32_t head, uint32_t parent, uint32_t begin, uint32_t end) {
    if (begin >= end) return head;
    const uint32_t middle = (begin + end) / 2;
    const uint32_t node = Node(middle);
    const uint32_t left = Build(head, node, begin, middle);
    const uint32_t right = Build(head, node, middle + 1, end);
    // Both subtrees are built first because their roots are this node's links. Each element node
    // gets colour 1 and a nil byte of 0; the head alone is marked nil, which is how a walk can
    // tell that it left the tree.
    PlantNode(node, left, parent, right, 1, 0);
    return node;
  }

  void PlantNode(uint32_t node, uint32_t left, uint32_t parent, uint32_t right, uint8_t colour,
                 uint8_t is_nil) {
    // Node layout: left at +0, parent at +4, right at +8, colour at +12, nil flag at +13. The
    // element follows at +16.
    PlantU32(node, left);
    PlantU32(node + 4, parent);
    PlantU32(node + 8, right);
    PlantU8(node + 12, colour);
    PlantU8(node + 13, is_nil);
  }

  // A 128-byte socket-address block: family, port, address, the rest filled with `fill`.
  void PlantAddress(uint32_t at, uint16_t port, uint32_t address, uint8_t fill = 0) {
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, address);
    // Changing the fill changes no byte of the family, port or address, so two blocks can share a
    // key and still differ in content.
    for (uint32_t i = 8; i < 128; ++i)
      PlantU8(at + i, fill);
  }
};

// --- Word maps ----------------------------------------------------------------------------

class WordMapTest : public ContainerLookupsTest {
 protected:
  // keys 3, 10, 0x80000000, 0xFFFFFFF0 (unsigned order), values key + 1 except key 10 -> 0.
  const std::vector<uint32_t> keys{3, 10, 0x80000000, 0xFFFFFFF0};
  void SetUp() override {
    ContainerLookupsTest::SetUp();
    // An element is the key word followed by the value word.
    PlantTree(kTree, kHead, keys.size(), [this](uint32_t i, uint32_t at) {
      PlantU32(at, keys[i]);
      PlantU32(at + 4, keys[i] == 10 ? 0 : keys[i] + 1);
    });
  }
};

// A signed comparison would fail here: the root key 0x80000000 would count as negative, so a
// search for 3 would go right and end at the head.
TEST_F(WordMapTest, APointerIsFoundByItsKeyAndAnAbsentKeyGivesNull) {
  EXPECT_EQ(strings::MapLookupPointer(kTree, 3), 4u);
  EXPECT_EQ(strings::MapLookupPointer(kTree, 0x80000000), 0x80000001u);
  EXPECT_EQ(strings::MapLookupPointer(kTree, 0xFFFFFFF0), 0xFFFFFFF1u);
  EXPECT_EQ(strings::MapLookupPointer(kTree, 10), 0u);  // mapped to null
  // The absent keys lie below the smallest, in the gaps between neighbours, just under 0x80000000
  // and above the largest.
  for (uint32_t absent : {0u, 4u, 11u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(strings::MapLookupPointer(kTree, absent), 0u) << absent;
  }
}

TEST_F(WordMapTest, AnEmptyMapHasNothing) {
  // Replants over the tree from SetUp. The old nodes keep their bytes, but the head no longer
  // links to them, so key 3 must not be found.
  PlantTree(kTree, kHead, 0, [](uint32_t, uint32_t) {});
  EXPECT_EQ(strings::MapLookupPointer(kTree, 3), 0u);
  EXPECT_EQ(strings::MapLookupPointer(kTree, 0), 0u);
}

// The position is a node address, as a search would return it; the head stands for the end and has
// no value to read.
TEST_F(WordMapTest, AValueAtAPositionOrNullAtTheEnd) {
  EXPECT_EQ(strings::MapValueOrNull(kTree, kHead), 0u);
  EXPECT_EQ(strings::MapValueOrNull(kTree, Node(0)), 4u);
  EXPECT_EQ(strings::MapValueOrNull(kTree, Node(3)), 0xFFFFFFF1u);
}

TEST_F(WordMapTest, BoundsAndEqualRangeFollowTheOrder) {
  // The searches take the order as predicates over an element's address. This one says the element
  // sorts before the key, which drives the lower bound.
  auto element_before = [this](uint32_t key) {
    return [this, key](uint32_t element) { return ReadU32(element) < key; };
  };
  // The mirrored predicate says the key sorts before the element, which drives the upper bound.
  auto key_before = [this](uint32_t key) {
    return [this, key](uint32_t element) { return key < ReadU32(element); };
  };
  // For key 4, element 3 is before it and 10 is not, so the answer is node 1. No element reaches
  // 0xFFFFFFFF, so that bound is the head.
  EXPECT_EQ(strings::TreeLowerBound(kTree, element_before(4)), Node(1));
  EXPECT_EQ(strings::TreeLowerBound(kTree, element_before(0xFFFFFFFF)), kHead);
  EXPECT_EQ(strings::TreeUpperBound(kTree, key_before(10)), Node(2));
  // Key 10 occurs once, so the range runs from its node to the next one. An absent key gives two
  // equal positions.
  const auto present = strings::TreeEqualRange(kTree, element_before(10), key_before(10));
  EXPECT_EQ(present.first, Node(1));
  EXPECT_EQ(present.second, Node(2));
  const auto absent = strings::TreeEqualRange(kTree, element_before(5), key_before(5));
  EXPECT_EQ(absent.first, absent.second);
}

TEST_F(WordMapTest, ADamagedTreeWithACycleEndsTheWalkAtTheEnd) {
  // The root's right child points back at the root: the walk is bounded by the count.
  const uint32_t root = ReadU32(kHead + 4);
  // The root is node 2 with key 0x80000000. The search for 0xFFFFFFFF goes right each time, so it
  // would return to the root forever without a bound.
  PlantU32(root + 8, root);
  EXPECT_EQ(strings::MapLookupPointer(kTree, 0xFFFFFFFF), 0u);
}

// --- Sequence maps ------------------------------------------------------------------------

TEST_F(ContainerLookupsTest, ASequenceMapsLowerBoundFollowsTheSequenceAcrossTheWrap) {
  // The framework's order of 0xFFF0, 0xFFFF, 0x0000, 0x0010.
  const std::vector<uint16_t> keys{0xFFF0, 0xFFFF, 0x0000, 0x0010};
  // Plain unsigned order would fail here: searching for 0x0000 from the root, node 2, it would
  // keep going left and answer node 0 instead of node 2.
  PlantTree(kTree, kHead, keys.size(), [&](uint32_t i, uint32_t at) {
    PlantU16(at, keys[i]);
    PlantU32(at + 4, i);
  });
  struct Case {
    uint16_t key;
    uint32_t node;  // 99: the end
  };
  // 0xFFF5 falls between nodes 0 and 1 and 0x0001 between nodes 2 and 3, on either side of the
  // wrap. 0x0011 is past the last key, and 0xFFE0 comes before the first although it is
  // numerically larger than 0x0010.
  const Case cases[] = {{0xFFF0, 0}, {0xFFF5, 1}, {0xFFFF, 1},  {0x0000, 2},
                        {0x0001, 3}, {0x0010, 3}, {0x0011, 99}, {0xFFE0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(strings::SequenceMapLowerBound(kTree, c.key), c.node == 99 ? kHead : Node(c.node))
        << c.key;
  }
}

// --- Address orders -----------------------------------------------------------------------

TEST_F(ContainerLookupsTest, SocketAddressKeysOrderSignedByAddressThenPort) {
  constexpr uint32_t kA = 0x82610000;
  constexpr uint32_t kB = 0x82610100;
  PlantAddress(kA, 80, 0xC0A80001);  // 192.168.0.1
  PlantAddress(kB, 80, 0x0A000001);  // 10.0.0.1
  EXPECT_EQ(strings::SocketAddressKeyValue(kA), static_cast<int64_t>(0xC0A8000100000050));
  EXPECT_LT(strings::SocketAddressKeyValue(kA), 0);
  EXPECT_TRUE(foundation::AddressKeyLess(0, kA, kB));  // 192.168.0.1 iterates first
  EXPECT_FALSE(foundation::AddressKeyLess(0, kB, kA));
  // 10.0.0.1:9000 before 10.0.0.2:1; 200.0.0.1:1 before 10.0.0.1:1.
  PlantAddress(kA, 9000, 0x0A000001);
  // Port 9000 against port 1 shows that the port counts only between equal addresses.
  PlantAddress(kB, 1, 0x0A000002);
  EXPECT_TRUE(foundation::AddressBlockLess(kA, kB));
  PlantAddress(kA, 1, 0xC8000001);
  PlantAddress(kB, 1, 0x0A000001);
  EXPECT_TRUE(foundation::AddressBlockLess(kA, kB));
  EXPECT_FALSE(foundation::AddressBlockLess(kB, kA));
}

TEST_F(ContainerLookupsTest, EqualAddressesOrderByTheKindByteOnlyWhereItIsAKey) {
  constexpr uint32_t kA = 0x82610000;
  constexpr uint32_t kB = 0x82610100;
  PlantAddress(kA, 80, 0x0A000001, 0x11);
  PlantAddress(kB, 80, 0x0A000001, 0x22);  // other bytes differ: still the same key
  PlantU16(kB, 23);                        // and the family
  // The kind byte comes straight after the 128-byte block, so a block compared this way spans 129
  // bytes.
  PlantU8(kA + 128, 2);
  PlantU8(kB + 128, 1);
  EXPECT_TRUE(foundation::AddressBlockLess(kB, kA));  // kind 1 first
  EXPECT_FALSE(foundation::AddressBlockLess(kA, kB));
  // With equal kinds neither block is less than the other, which is how an ordered container
  // recognises equal keys.
  PlantU8(kB + 128, 2);
  EXPECT_FALSE(foundation::AddressBlockLess(kA, kB));
  EXPECT_FALSE(foundation::AddressBlockLess(kB, kA));
  PlantU8(kA + 128, 0);
  // As a signed byte 0xFF would be -1 and would sort before 0.
  PlantU8(kB + 128, 0xFF);  // unsigned
  EXPECT_TRUE(foundation::AddressBlockLess(kA, kB));
  // The kinds still differ, 0 against 0xFF, yet neither is less under the order that leaves the
  // kind out.
  EXPECT_FALSE(foundation::AddressKeyLess(0, kA, kB));
  EXPECT_FALSE(foundation::AddressKeyLess(0, kB, kA));
}

// --- Id and translated addresses ----------------------------------------------------------

TEST_F(ContainerLookupsTest, AnIdsAddressIsCopiedThirtyTwoBytesAndAnAbsentIdLeavesTheOutput) {
  const std::vector<uint16_t> ids{1, 7, 0x8000, 0xFFFF};
  // An element is the id at +0 and its 128-byte address block at +4. Port, address and fill each
  // vary with the index, so the copied bytes tell which entry they came from.
  PlantTree(kTree, kHead, ids.size(), [&](uint32_t i, uint32_t at) {
    PlantU16(at, ids[i]);
    PlantAddress(at + 4, static_cast<uint16_t>(1000 + i), 0x0A000000 + i, 0x40 + i);
  });
  // The 0xEE pattern covers twice the copied length, so a copy that runs past byte 31 shows.
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kOut + i, 0xEE);
  // Id 0x8000 is entry 2, hence port 1002, address 0x0A000002 and fill 0x42. It is found only if
  // ids compare unsigned.
  EXPECT_TRUE(strings::AddressForId(kTree, 0x8000, kOut));
  EXPECT_EQ(ReadU16(kOut + 2), 1002u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x0A000002u);
  EXPECT_EQ(ReadU8(kOut + 31), 0x42u);
  EXPECT_EQ(ReadU8(kOut + 32), 0xEEu);  // only 32 bytes
  // Refilled so that bytes left from the successful copy cannot hide a write by the failing
  // lookups.
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kOut + i, 0xEE);
  EXPECT_FALSE(strings::AddressForId(kTree, 8, kOut));
  EXPECT_FALSE(strings::AddressForId(kTree, 0, kOut));
  for (uint32_t i = 0; i < 64; ++i)
    EXPECT_EQ(ReadU8(kOut + i), 0xEEu) << i;
}

TEST_F(ContainerLookupsTest, ATranslatedAddressStampsOnlyItsEntry) {
  constexpr uint32_t kTable = 0x82620000;
  // The head is placed at +0x40 because this table keeps its current stamp at +16, where the head
  // of the shared tree layout would lie.
  constexpr uint32_t kTableHead = 0x82620040;
  constexpr uint32_t kQuery = 0x82630000;
  // Signed order: 192.168.0.1 (negative key), then 10.0.0.1:80, then 10.0.0.1:81.
  struct Entry {
    uint32_t address;
    uint16_t port;
  };
  const std::vector<Entry> entries{{0xC0A80001, 80}, {0x0A000001, 80}, {0x0A000001, 81}};
  // An element is the key address, the translated address at +128 and the entry's stamp word at
  // +256.
  PlantTree(kTable, kTableHead, entries.size(), [&](uint32_t i, uint32_t at) {
    PlantAddress(at, entries[i].port, entries[i].address, 0x10 + i);
    PlantAddress(at + 128, static_cast<uint16_t>(5000 + i), 0x7F000001, 0x20 + i);
    PlantU32(at + 256, 0);
  });
  PlantU32(kTable + 16, 77);                   // current stamp
  PlantAddress(kQuery, 80, 0x0A000001, 0x99);  // other bytes differ: the same key
  // The query's family is 0 while the planted keys have 2, so a match shows that the family takes
  // no part in the key.
  PlantU16(kQuery, 0);
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kOut + i, 0xEE);
  EXPECT_TRUE(strings::TranslateAddress(kTable, kQuery, kOut));
  EXPECT_EQ(ReadU16(kOut + 2), 5001u);
  EXPECT_EQ(ReadU8(kOut + 31), 0x21u);
  EXPECT_EQ(ReadU8(kOut + 32), 0xEEu);
  // The entry's stamp lies behind the 16-byte node header and the two address blocks. Entry 1
  // matched, so it takes the table's 77 while its neighbours keep 0.
  EXPECT_EQ(ReadU32(Node(1) + 16 + 256), 77u);
  EXPECT_EQ(ReadU32(Node(0) + 16 + 256), 0u);
  EXPECT_EQ(ReadU32(Node(2) + 16 + 256), 0u);
  // The negative key is found too; an absent one changes nothing.
  PlantAddress(kQuery, 80, 0xC0A80001);
  EXPECT_TRUE(strings::TranslateAddress(kTable, kQuery, kOut));
  EXPECT_EQ(ReadU16(kOut + 2), 5000u);
  // A new stamp value separates a write by the failing lookup from the 77 left by the earlier
  // hits.
  PlantU32(kTable + 16, 78);
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kOut + i, 0xEE);
  PlantAddress(kQuery, 82, 0x0A000001);
  EXPECT_FALSE(strings::TranslateAddress(kTable, kQuery, kOut));
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_NE(ReadU32(Node(i) + 16 + 256), 78u) << i;
}

// --- Lists --------------------------------------------------------------------------------

TEST_F(ContainerLookupsTest, AListElementByIndexOrNullFromTheCountOn) {
  constexpr uint32_t kOwner = 0x82640000;
  constexpr uint32_t kListHead = 0x82640100;
  // The owner's first word is filled with a value that is no planted address; the list head is
  // read from +4 and the count from +8.
  PlantU32(kOwner, 0xDDDDDDDD);
  PlantU32(kOwner + 4, kListHead);
  PlantU32(kOwner + 8, 3);
  const uint32_t nodes[] = {kListHead, Node(0), Node(1), Node(2)};
  // Links the head and three nodes into a ring: next at +0, previous at +4, element at +8. For i =
  // 0 the previous index is (0 + 3) % 4 = 3, the last node.
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(nodes[i], nodes[(i + 1) % 4]);
    PlantU32(nodes[i] + 4, nodes[(i + 3) % 4]);
    // The head gets a value too, 0x82650000, so an answer that wrongly came from the head would be
    // visible.
    PlantU32(nodes[i] + 8, 0x82650000 + i);
  }
  EXPECT_EQ(strings::ListElementAt(kOwner, 0), 0x82650001u);
  EXPECT_EQ(strings::ListElementAt(kOwner, 2), 0x82650003u);
  // Index 3 equals the count; a walk that many steps past the first node would arrive at the head.
  EXPECT_EQ(strings::ListElementAt(kOwner, 3), 0u);
  // Read as signed, this index would be -1 and would pass a check against the count.
  EXPECT_EQ(strings::ListElementAt(kOwner, 0xFFFFFFFF), 0u);
}

// --- Sorted id tables ---------------------------------------------------------------------

class SortedIdTableTest : public ContainerLookupsTest {
 protected:
  static constexpr uint32_t kTable = 0x82660000;
  static constexpr uint32_t kEntries = 0x82660100;
  void PlantTable(const std::vector<uint16_t>& ids) {
    // An entry is 8 bytes: the id at +0, a zero half-word and a value word at +4. The value is
    // derived from the id, so an entry that moved only in part can be detected.
    for (uint32_t i = 0; i < ids.size(); ++i) {
      PlantU16(kEntries + 8 * i, ids[i]);
      PlantU16(kEntries + 8 * i + 2, 0);
      PlantU32(kEntries + 8 * i + 4, 0x100 + ids[i]);
    }
    PlantU32(kTable, kEntries);
    // The table's second word points one past the last entry, so an empty table has two equal
    // pointers.
    PlantU32(kTable + 4, kEntries + 8 * static_cast<uint32_t>(ids.size()));
  }
  // Reads the ids back through the table's own pointers, so the result reflects a lowered last
  // pointer, and checks that each id still has its value.
  std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    for (uint32_t e = ReadU32(kTable); e < ReadU32(kTable + 4); e += 8) {
      ids.push_back(ReadU16(e));
      EXPECT_EQ(ReadU32(e + 4), 0x100u + ReadU16(e));
    }
    return ids;
  }
};

TEST_F(SortedIdTableTest, ErasingMovesTheFollowingEntriesDown) {
  PlantTable({1, 5, 9});
  // Entry 9 moves from +16 to +8 and the last pointer drops from +24 to +16.
  EXPECT_TRUE(strings::SortedIdTableErase(kTable, 5));
  EXPECT_EQ(Ids(), (std::vector<uint16_t>{1, 9}));
  // The storage is kept: the old last entry stays where it was.
  EXPECT_EQ(ReadU16(kEntries + 16), 9u);
}

TEST_F(SortedIdTableTest, ErasingTheLastEntryOnlyLowersTheLastPointer) {
  PlantTable({1, 5, 9});
  EXPECT_TRUE(strings::SortedIdTableErase(kTable, 9));
  EXPECT_EQ(Ids(), (std::vector<uint16_t>{1, 5}));
  EXPECT_EQ(ReadU32(kTable + 4), kEntries + 16);
}

TEST_F(SortedIdTableTest, AnAbsentIdMovesNothing) {
  PlantTable({1, 5, 9});
  // Tries ids below the first, between two entries, just above the last and at the 16-bit maximum.
  for (uint16_t id : {uint16_t{0}, uint16_t{4}, uint16_t{10}, uint16_t{0xFFFF}}) {
    EXPECT_FALSE(strings::SortedIdTableErase(kTable, id)) << id;
  }
  EXPECT_EQ(Ids(), (std::vector<uint16_t>{1, 5, 9}));
  PlantTable({});
  EXPECT_FALSE(strings::SortedIdTableErase(kTable, 1));
}

TEST_F(SortedIdTableTest, TheLowerBoundsOfBothKeyWidths) {
  PlantTable({2, 4, 4, 8});
  const uint32_t last = kEntries + 32;
  // The bound for 4 is the first of the two equal entries, at +8; for 5 it passes both and lands
  // on 8 at +24; for 9 it is the range's end.
  EXPECT_EQ(strings::SortedArrayLowerBound16(kEntries, last, 1), kEntries);
  EXPECT_EQ(strings::SortedArrayLowerBound16(kEntries, last, 4), kEntries + 8);
  EXPECT_EQ(strings::SortedArrayLowerBound16(kEntries, last, 5), kEntries + 24);
  EXPECT_EQ(strings::SortedArrayLowerBound16(kEntries, last, 9), last);
  // A range whose last lies below its first is empty.
  EXPECT_EQ(strings::SortedArrayLowerBound16(last, kEntries, 9), last);
  // Overwrites the first byte of each entry with 0x00, 0x10, 0x20 and 0x30, giving the same
  // storage a sorted one-byte key.
  for (uint32_t i = 0; i < 4; ++i)
    PlantU8(kEntries + 8 * i, static_cast<uint8_t>(0x10 * i));
  EXPECT_EQ(strings::SortedArrayLowerBound8(kEntries, last, 0x11), kEntries + 16);
  // The byte key is unsigned: as -1 it would sort before the first entry and give kEntries instead
  // of the end.
  EXPECT_EQ(strings::SortedArrayLowerBound8(kEntries, last, 0xFF), last);
}

// --- Byte arrays --------------------------------------------------------------------------

TEST_F(ContainerLookupsTest, ByteArraysAreEqualByLengthAndBytes) {
  constexpr uint32_t kA = 0x82670000;
  constexpr uint32_t kB = 0x82670100;
  constexpr uint32_t kBytesA = 0x82671000;
  constexpr uint32_t kBytesB = 0x82672000;
  // The array object holds its first byte's address at +8, the end of its bytes at +12 and the end
  // of its storage at +16. The storage end is fixed at 64 bytes, so it says nothing about the
  // length.
  auto plant = [this](uint32_t array, uint32_t bytes, std::vector<uint8_t> values) {
    PlantBytes(bytes, values);
    PlantU32(array + 8, bytes);
    PlantU32(array + 12, bytes + static_cast<uint32_t>(values.size()));
    PlantU32(array + 16, bytes + 64);
  };
  struct Case {
    std::vector<uint8_t> a, b;
    bool equal;
  };
  // The cases cover a strict prefix, a difference in the last byte, equal bytes in separate
  // buffers, two empty arrays, and a single zero byte that must not pass for empty.
  const Case cases[] = {{{1, 2, 3}, {1, 2}, false},
                        {{1, 2, 3}, {1, 2, 4}, false},
                        {{1, 2, 3}, {1, 2, 3}, true},
                        {{}, {}, true},
                        {{0}, {}, false}};
  for (const Case& c : cases) {
    plant(kA, kBytesA, c.a);
    plant(kB, kBytesB, c.b);
    EXPECT_EQ(strings::ByteArrayEquals(kA, kB), c.equal);
    // The swapped call puts the shorter array first, so a comparison over the first array's length
    // alone would fail on the prefix case.
    EXPECT_EQ(strings::ByteArrayEquals(kB, kA), c.equal);
  }
  // A damaged array whose last lies below its first holds nothing.
  PlantU32(kA + 8, kBytesA + 8);
  PlantU32(kA + 12, kBytesA);
  plant(kB, kBytesB, {});
  // Here last minus first is -8; taken as an unsigned length it would be huge, but the array must
  // compare equal to an empty one.
  EXPECT_TRUE(strings::ByteArrayEquals(kA, kB));
}

}  // namespace
