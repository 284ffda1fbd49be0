// The socket-address orders (a signed 64-bit key of address and port) and the address-keyed
// maps' lookups, mapping entries and the remapping test, on trees built by the unique insertion.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/containers/element_rules.h"
#include "online/strings/containers/address_maps.h"
#include "online/collections/container_trees.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

namespace strings = tavo::online::strings;
namespace containers = tavo::online::containers;
namespace collections = tavo::online::collections;

constexpr uint32_t kTree = 0x82600000;
// A key block takes 128 bytes, and the longest entry built here adds a kind and a value and ends
// at 136. That stays well below kOther, 256 bytes further on.
constexpr uint32_t kKey = 0x82601000;    // a key block (and kind at +128)
constexpr uint32_t kOther = 0x82601100;
constexpr uint32_t kOut = 0x82602000;

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

class OnlineContainersAddressMapsTest : public OnlineTest {
 protected:
  // A test that leaves kTree unused has 0 in its head word, and there is nothing to destroy. The
  // tree goes before the base fixture's own teardown runs.
  void TearDown() override {
    if (ReadU32(kTree) != 0) collections::ContainerTreeDestroy(kTree);
    OnlineTest::TearDown();
  }
  // A 128-byte block: family, port, IPv4 address, the rest filled with `fill`.
  void PlantAddress(uint32_t at, uint32_t ipv4, uint16_t port, uint8_t fill = 0,
                    uint16_t family = 2) {
    PlantU16(at, family);
    PlantU16(at + 2, port);
    PlantU32(at + 4, ipv4);
    for (uint32_t i = 8; i < 128; ++i) PlantU8(at + i, fill);
  }
  // Inserts {address, kind, value} into the address-and-kind map at kTree.
  bool InsertKind(uint32_t ipv4, uint16_t port, uint8_t kind, uint32_t value) {
    // The entry is laid out at kKey first because the callbacks below read it from there. They
    // capture nothing, so kKey must not change until the insertion returns.
    PlantAddress(kKey, ipv4, port);
    PlantU8(kKey + 128, kind);
    PlantU32(kKey + 132, value);
    // An entry is 136 bytes: the 128-byte address, the kind at 128, and the value at 132. The
    // order is asked in both directions, and when neither side is less the keys are equal and
    // nothing is inserted.
    return collections::ContainerTreeEmplaceUnique(
               kTree, 136,
               [](uint32_t e) { return containers::AddressKindLess(kKey, e); },
               [](uint32_t e) { return containers::AddressKindLess(e, kKey); },
               [](uint32_t e) { containers::CopyAddressKindEntry(e, kKey); })
        .inserted;
  }
  // The elements in the tree's order.
  std::vector<uint32_t> InOrder(uint32_t tree) {
    // Walks the tree by its links without using the compare functions, so the order found does not
    // depend on the code under test. Nodes hold left, parent and right links at 0, 4 and 8, and
    // the element starts at 16.
    std::vector<uint32_t> out;
    const uint32_t head = ReadU32(tree);
    uint32_t node = ReadU32(head);  // leftmost
    // The stored count limits the number of elements visited, and an empty tree gives none.
    for (uint32_t i = 0; i < ReadU32(tree + 4) && node != head; ++i) {
      out.push_back(node + 16);
      // The byte at 13 is 0 on real nodes and non-zero on the end node. With a right child, the
      // next element is the leftmost one below it.
      if (ReadU8(ReadU32(node + 8) + 13) == 0) {  // a right child: its leftmost
        node = ReadU32(node + 8);
        while (ReadU8(ReadU32(node) + 13) == 0) node = ReadU32(node);
      } else {
        // Without a right child, climb for as long as the node is its parent's right child; the
        // parent then reached comes next. With root 2 and children 1 and 3, the walk goes from 1
        // up to 2, down to 3, and from 3 past 2 to the head, which ends it.
        uint32_t parent = ReadU32(node + 4);
        while (parent != head && node == ReadU32(parent + 8)) {
          node = parent;
          parent = ReadU32(node + 4);
        }
        node = parent;
      }
    }
    return out;
  }
};

TEST_F(OnlineContainersAddressMapsTest, TheOrderIsASigned64BitKeyOfAddressThenPort) {
  struct Case {
    uint32_t a_ip;
    uint16_t a_port;
    uint32_t b_ip;
    uint16_t b_port;
    bool less;
  };
  const std::vector<Case> cases{
      {Ip(192, 168, 0, 1), 80, Ip(10, 0, 0, 1), 80, true},  // 128 and up first
      {Ip(10, 0, 0, 1), 80, Ip(192, 168, 0, 1), 80, false},
      {Ip(128, 0, 0, 0), 0, Ip(127, 255, 255, 255), 65535, true},
      {Ip(255, 255, 255, 255), 65535, Ip(0, 0, 0, 0), 0, true},  // -1 before 0
      {Ip(10, 0, 0, 1), 80, Ip(10, 0, 0, 1), 443, true},         // ports ascend
      {Ip(10, 0, 0, 1), 443, Ip(10, 0, 0, 1), 80, false},
      {Ip(10, 0, 0, 1), 80, Ip(10, 0, 0, 1), 80, false},
      {Ip(10, 0, 0, 1), 65535, Ip(10, 0, 0, 2), 0, true},  // the port never outweighs the address
  };
  for (const Case& c : cases) {
    PlantAddress(kKey, c.a_ip, c.a_port);
    PlantAddress(kOther, c.b_ip, c.b_port, 0xEE, 23);  // family and rest take no part
    EXPECT_EQ(strings::SocketAddressLess(kKey, kOther), c.less)
        << std::hex << c.a_ip << ":" << c.a_port << " " << c.b_ip << ":" << c.b_port;
    // Both functions must agree on every pair, because a tree built with one order and searched
    // with another could miss keys it holds.
    EXPECT_EQ(containers::SocketAddressOrder(kKey, kOther), c.less);
  }
}

TEST_F(OnlineContainersAddressMapsTest, KindsSplitEqualAddressesAndGetAnswersZeroWhenAbsent) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  EXPECT_TRUE(InsertKind(Ip(10, 0, 0, 1), 80, 2, 0x22));
  EXPECT_TRUE(InsertKind(Ip(10, 0, 0, 1), 80, 1, 0x11));
  EXPECT_TRUE(InsertKind(Ip(128, 0, 0, 1), 80, 1, 0x81));
  EXPECT_TRUE(InsertKind(Ip(10, 0, 0, 1), 81, 1, 0));
  // The duplicate carries another value, 0x99. The lookup below still answers 0x11, so a refused
  // insertion leaves the stored value alone.
  EXPECT_FALSE(InsertKind(Ip(10, 0, 0, 1), 80, 1, 0x99));  // the first one stays

  const std::vector<uint32_t> order = InOrder(kTree);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(ReadU32(order[0] + 4), Ip(128, 0, 0, 1));
  EXPECT_EQ(ReadU8(order[1] + 128), 1u);  // 10.0.0.1:80 kind 1, then kind 2, then port 81
  EXPECT_EQ(ReadU8(order[2] + 128), 2u);
  EXPECT_EQ(ReadU16(order[3] + 2), 81u);

  PlantAddress(kOther, Ip(10, 0, 0, 1), 80, 0x77, 9);  // other bytes differ: the same key
  EXPECT_EQ(strings::AddressKindMapGet(kTree, kOther, 1), 0x11u);
  EXPECT_EQ(strings::AddressKindMapGet(kTree, kOther, 2), 0x22u);
  EXPECT_EQ(strings::AddressKindMapGet(kTree, kOther, 3), 0u);
  PlantAddress(kOther, Ip(10, 0, 0, 1), 81);
  // A stored 0 and a missing key give the same answer here. A caller that must tell them apart
  // needs the find function, which returns a node or the tree's end.
  EXPECT_EQ(strings::AddressKindMapGet(kTree, kOther, 1), 0u);  // present, value 0

  // The find function takes the kind from byte 128 of the key block, whereas the get function
  // above takes it as a separate argument.
  PlantAddress(kKey, Ip(10, 0, 0, 1), 80);
  PlantU8(kKey + 128, 2);
  const uint32_t found = strings::AddressKindMapFind(kTree, kKey);
  ASSERT_NE(found, strings::TreeEnd(kTree));
  // The result is a node, so 16 leads to the element and 132 more to its value.
  EXPECT_EQ(ReadU32(found + 16 + 132), 0x22u);
  PlantU8(kKey + 128, 7);
  EXPECT_EQ(strings::AddressKindMapFind(kTree, kKey), strings::TreeEnd(kTree));
}

TEST_F(OnlineContainersAddressMapsTest, ShortMapGetWritesTheIdOnlyWhenPresent) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));  // the owner's map is its first member
  for (const auto& [ip, id] : std::vector<std::pair<uint32_t, uint16_t>>{
           {Ip(10, 0, 0, 1), 7}, {Ip(200, 1, 1, 1), 9}}) {
    // An entry is 132 bytes: the address block and a 16-bit id at 128. The copy below runs in
    // 4-byte steps, so it also takes the two bytes behind the id.
    PlantAddress(kKey, ip, 1000);
    PlantU16(kKey + 128, id);
    collections::ContainerTreeEmplaceUnique(
        kTree, 132, [](uint32_t e) { return strings::SocketAddressLess(kKey, e); },
        [](uint32_t e) { return strings::SocketAddressLess(e, kKey); },
        [this](uint32_t e) {
          for (uint32_t i = 0; i < 132; i += 4) PlantU32(e + i, ReadU32(kKey + i));
        });
  }
  // 0xBEEF matches neither stored id, so it shows whether the lookup wrote to the output. The
  // return value reports presence, and the output is left as it was on a miss, here caused by the
  // port alone.
  PlantU16(kOut, 0xBEEF);
  PlantAddress(kOther, Ip(200, 1, 1, 1), 1000);
  EXPECT_EQ(strings::AddressShortMapGet(kTree, kOther, kOut), 1u);
  EXPECT_EQ(ReadU16(kOut), 9u);
  PlantU16(kOut, 0xBEEF);
  PlantAddress(kOther, Ip(200, 1, 1, 1), 1001);
  EXPECT_EQ(strings::AddressShortMapGet(kTree, kOther, kOut), 0u);
  EXPECT_EQ(ReadU16(kOut), 0xBEEFu);
}

TEST_F(OnlineContainersAddressMapsTest, MappingEntriesCopy32BytesOfEachAddressAndTheStamp) {
  constexpr uint32_t kEntry = 0x82603000, kValue = 0x82603200, kCopy = 0x82603400;
  // An entry is 260 bytes: two 128-byte addresses and a stamp at 256. Different fill values in the
  // entry and the copy make it visible which bytes were written and which kept their old content.
  for (uint32_t i = 0; i < 260; i += 4) {
    PlantU32(kEntry + i, 0xCCCCCCCC);
    PlantU32(kCopy + i, 0xDDDDDDDD);
  }
  PlantAddress(kKey, Ip(1, 2, 3, 4), 5, 0xAB);
  PlantAddress(kValue, Ip(6, 7, 8, 9), 10, 0xCD);
  PlantU32(kValue + 128, 42);
  EXPECT_EQ(strings::AddressMappingEntryInit(kEntry, kKey, kValue), kEntry);
  EXPECT_EQ(ReadU32(kEntry + 4), Ip(1, 2, 3, 4));
  // Byte 31 is the last one copied and byte 32 the first one left alone, so this pair of checks
  // fixes the length at exactly 32.
  EXPECT_EQ(ReadU8(kEntry + 31), 0xABu);
  EXPECT_EQ(ReadU8(kEntry + 32), 0xCCu);  // not taken from the source
  EXPECT_EQ(ReadU32(kEntry + 128 + 4), Ip(6, 7, 8, 9));
  EXPECT_EQ(ReadU8(kEntry + 128 + 31), 0xCDu);
  EXPECT_EQ(ReadU8(kEntry + 128 + 32), 0xCCu);
  EXPECT_EQ(ReadU32(kEntry + 256), 42u);

  strings::AddressMappingEntryCopy(0, kEntry);  // no place: nothing
  containers::CopyAddressPairEntry(kCopy, kEntry);
  EXPECT_EQ(ReadBytes(kCopy, 32), ReadBytes(kEntry, 32));
  EXPECT_EQ(ReadBytes(kCopy + 128, 32), ReadBytes(kEntry + 128, 32));
  // The copy skips the same bytes: 0xDD is its own fill, while the source entry holds 0xCC there.
  EXPECT_EQ(ReadU8(kCopy + 32), 0xDDu);
  EXPECT_EQ(ReadU32(kCopy + 256), 42u);
}

TEST_F(OnlineContainersAddressMapsTest, RemappedMeansAnotherAddressOrPortAndStampsTheEntry) {
  constexpr uint32_t kOwner = 0x82604000;  // {map, two words, stamp, mapping switch}
  constexpr uint32_t kValue = 0x82604100;
  ASSERT_TRUE(collections::ContainerTreeInit(kOwner));
  // The stamp lies at 16, behind the 8-byte map and two words, and the switch byte at 20. Entries
  // are inserted with stamp 1, so 77 in an entry can only come from a lookup.
  PlantU32(kOwner + 16, 77);  // the current stamp
  struct Mapping {
    uint32_t from_ip;
    uint16_t from_port;
    uint32_t to_ip;
    uint16_t to_port;
  };
  // The three entries map to the same address, to another port, and to another address. Only the
  // last two count as remapped.
  for (const Mapping& m : std::vector<Mapping>{{Ip(10, 0, 0, 1), 80, Ip(10, 0, 0, 1), 80},
                                               {Ip(10, 0, 0, 2), 80, Ip(10, 0, 0, 2), 81},
                                               {Ip(10, 0, 0, 3), 80, Ip(99, 0, 0, 3), 80}}) {
    PlantAddress(kKey, m.from_ip, m.from_port);
    PlantAddress(kValue, m.to_ip, m.to_port);
    PlantU32(kValue + 128, 1);
    collections::ContainerTreeEmplaceUnique(
        kOwner, 260, [](uint32_t e) { return strings::SocketAddressLess(kKey, e); },
        [](uint32_t e) { return strings::SocketAddressLess(e, kKey); },
        [](uint32_t e) { strings::AddressMappingEntryInit(e, kKey, kValue); });
  }
  PlantU8(kOwner + 20, 0);
  PlantAddress(kOther, Ip(10, 0, 0, 2), 80);
  EXPECT_FALSE(strings::IsAddressRemapped(kOwner, kOther));  // mapping off
  for (uint32_t e : InOrder(kOwner)) EXPECT_EQ(ReadU32(e + 256), 1u);

  PlantU8(kOwner + 20, 1);
  EXPECT_TRUE(strings::IsAddressRemapped(kOwner, kOther));  // another port
  PlantAddress(kOther, Ip(10, 0, 0, 3), 80);
  EXPECT_TRUE(strings::IsAddressRemapped(kOwner, kOther));  // another address
  PlantAddress(kOther, Ip(10, 0, 0, 1), 80);
  EXPECT_FALSE(strings::IsAddressRemapped(kOwner, kOther));  // mapped to itself
  // Three lookups found one entry each, and all three now carry 77. The entry mapped to itself is
  // stamped too, although its answer was false.
  for (uint32_t e : InOrder(kOwner)) EXPECT_EQ(ReadU32(e + 256), 77u);  // all stamped
  PlantAddress(kOther, Ip(10, 0, 0, 4), 80);
  EXPECT_FALSE(strings::IsAddressRemapped(kOwner, kOther));  // absent
  // The fixture's teardown looks after kTree alone, so this map must be released here.
  collections::ContainerTreeDestroy(kOwner);
}

}  // namespace
