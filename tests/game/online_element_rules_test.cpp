// The element rules: deep copies of string-holding pairs and list nodes, the counted-reference
// list's erase, the address-and-kind order and copy, and the sequence-number order at the wrap.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/containers/element_rules.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"
#include "online/collections/container_trees.h"

namespace {

namespace collections = tavo::online::collections;
namespace containers = tavo::online::containers;
namespace strings = tavo::online::strings;
namespace core = tavo::online::core_runtime;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// A pair is two words, 8 bytes: a string pointer at +0 and a plain word or second string pointer
// at +4. The slots lie 16 bytes apart, so writing one pair cannot reach the next.
constexpr uint32_t kPair = 0x82600000;
constexpr uint32_t kCopy = 0x82600010;
constexpr uint32_t kSource = 0x82600020;  // string words
constexpr uint32_t kText = 0x82601000;
constexpr uint32_t kMethods = MethodRun(46, MethodGroup::kCollectionsAndValues).Address(60);

using OnlineContainersElementRulesTest = OnlineTest;

TEST_F(OnlineContainersElementRulesTest, PairsCopyTheirStringsIntoBlocksOfTheirOwn) {
  PlantString(kText, "key");
  // The copy's block address goes into the word at kSource, so the word owns its text while kText
  // stays a planted buffer that nothing frees.
  strings::DuplicateString(kSource, kText);
  PlantU32(kSource + 4, 0);  // a null string
  EXPECT_EQ(containers::ConstructStringWordPair(kPair, kSource, 0x1234), kPair);
  ASSERT_NE(ReadU32(kPair), 0u);
  EXPECT_NE(ReadU32(kPair), ReadU32(kSource));
  EXPECT_EQ(ReadString(ReadU32(kPair)), "key");
  EXPECT_EQ(ReadU32(kPair + 4), 0x1234u);

  // Copy construction; destroying the source leaves the copy intact.
  containers::CopyStringWordPair(kCopy, kPair);
  EXPECT_NE(ReadU32(kCopy), ReadU32(kPair));
  // StringDestroy takes the address of the word that holds the pointer, not the text itself. The
  // copy is read only after this, so a copy sharing the pair's block would be reading released
  // storage.
  strings::StringDestroy(kPair);
  EXPECT_EQ(ReadString(ReadU32(kCopy)), "key");
  EXPECT_EQ(ReadU32(kCopy + 4), 0x1234u);
  strings::StringDestroy(kCopy);

  // The pair's earlier string was destroyed above, so building over the same slot loses no block.
  containers::ConstructStringWordPair(kPair, kSource + 4, 7);  // null stays null
  EXPECT_EQ(ReadU32(kPair), 0u);
  EXPECT_EQ(ReadU32(kPair + 4), 7u);

  PlantString(kText, "");
  strings::DuplicateString(kSource + 4, kText);  // the empty text gets a block of its own
  containers::ConstructStringPair(kPair, kSource, kSource + 4);
  EXPECT_EQ(ReadString(ReadU32(kPair)), "key");
  ASSERT_NE(ReadU32(kPair + 4), 0u);
  EXPECT_NE(ReadU32(kPair + 4), ReadU32(kSource + 4));
  // Reads through the pointer: a first byte of 0 is the terminator, so an empty text is a real
  // block, unlike the null word above.
  EXPECT_EQ(ReadU8(ReadU32(kPair + 4)), 0u);
  containers::CopyStringPair(kCopy, kPair);
  EXPECT_EQ(ReadString(ReadU32(kCopy)), "key");
  EXPECT_NE(ReadU32(kCopy + 4), ReadU32(kPair + 4));
  // Six words each own a block here, and each is destroyed once. Were any two to share a block,
  // this loop would release it twice, which is why the pointers are compared above.
  for (uint32_t word : {kPair, kPair + 4, kCopy, kCopy + 4, kSource, kSource + 4})
    strings::StringDestroy(word);
}

TEST_F(OnlineContainersElementRulesTest, AStringListNodeHoldsItsLinksAndACopy) {
  PlantString(kText, "node");
  strings::DuplicateString(kSource, kText);
  // 0x11 and 0x22 are not usable addresses: creating the node must store the links at +0 and +4
  // without following them.
  const uint32_t node = containers::CreateStringListNode(0x11, 0x22, kSource);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(ReadU32(node), 0x11u);
  EXPECT_EQ(ReadU32(node + 4), 0x22u);
  EXPECT_NE(ReadU32(node + 8), ReadU32(kSource));
  EXPECT_EQ(ReadString(ReadU32(node + 8)), "node");
  // The string goes first because its word lies inside the node's own block, which the next line
  // releases.
  strings::StringDestroy(node + 8);
  core::FrameworkRelease(node, core::AllocationCategory::kContainer);
  strings::StringDestroy(kSource);
}

// Plants a circular list by hand. The header holds the sentinel's address at +0 and the count at
// +4; a node is 12 bytes: next, previous, object.
class OnlineContainersReferenceListTest : public OnlineTest {
 protected:
  static constexpr uint32_t kList = 0x82602000, kSentinel = 0x82602010;
  static constexpr uint32_t kObjects = 0x82603000, kTable = 0x82604000;
  // A list of `count` nodes from container storage, node i holding object i.
  std::vector<uint32_t> Plant(uint32_t count) {
    // Each object's first word points to this table, and the entry at +8 is the method the erase
    // calls to drop a reference. The double only records the object's address, so the planted
    // objects need no real count.
    PlantU32(kTable + 8, kMethods);
    RegisterDouble<void(uint32_t)>(kMethods, [this](uint32_t o) { released_.push_back(o); });
    std::vector<uint32_t> nodes;
    PlantU32(kList, kSentinel);
    PlantU32(kList + 4, count);
    uint32_t prev = kSentinel;
    for (uint32_t i = 0; i < count; ++i) {
      // Erasing frees the node, so it must come from the framework's container storage; the
      // sentinel is plain planted memory and must not be freed.
      const uint32_t node = core::FrameworkAllocate(12, core::AllocationCategory::kContainer);
      PlantU32(kObjects + 16 * i, kTable);
      // On the first pass prev is the sentinel, so this sets the list's front.
      PlantU32(prev, node);
      PlantU32(node + 4, prev);
      PlantU32(node + 8, kObjects + 16 * i);
      prev = node;
      nodes.push_back(node);
    }
    // Closes the ring. With a count of 0, prev is still the sentinel, which then links to itself
    // both ways: the empty list.
    PlantU32(prev, kSentinel);
    PlantU32(kSentinel + 4, prev);
    return nodes;
  }
  std::vector<uint32_t> released_;
};

TEST_F(OnlineContainersReferenceListTest, ErasingReleasesOneReferenceAndFreesTheNode) {
  const std::vector<uint32_t> nodes = Plant(3);
  EXPECT_EQ(containers::ReferenceListErase(kList, kSentinel), nodes[0]);  // the head: nothing
  EXPECT_EQ(ReadU32(kList + 4), 3u);
  EXPECT_TRUE(released_.empty());
  // Erasing the middle node returns its successor and releases object 1, at kObjects + 16 * 1; the
  // outer two nodes must then link to each other.
  EXPECT_EQ(containers::ReferenceListErase(kList, nodes[1]), nodes[2]);
  EXPECT_EQ(released_, std::vector<uint32_t>{kObjects + 16});
  EXPECT_EQ(ReadU32(kList + 4), 2u);
  EXPECT_EQ(ReadU32(nodes[0]), nodes[2]);
  EXPECT_EQ(ReadU32(nodes[2] + 4), nodes[0]);
  EXPECT_EQ(containers::ReferenceListErase(kList, nodes[0]), nodes[2]);  // the front
  EXPECT_EQ(containers::ReferenceListErase(kList, nodes[2]), kSentinel);  // the only one
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kSentinel), kSentinel);
  EXPECT_EQ(ReadU32(kSentinel + 4), kSentinel);
  // Three nodes erased, three releases: erasing the sentinel added none.
  EXPECT_EQ(released_.size(), 3u);
}

TEST_F(OnlineContainersElementRulesTest, AddressKindOrderAndCopy) {
  constexpr uint32_t kA = 0x82605000, kB = 0x82605100;
  // An entry is 136 bytes: 128 of socket address (family 2 is IPv4, port at +2, address at +4),
  // the kind byte at +128 and an owner word at +132.
  auto plant = [this](uint32_t at, uint32_t ip, uint16_t port, uint8_t kind, uint32_t owner) {
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, ip);
    for (uint32_t i = 8; i < 128; ++i) PlantU8(at + i, 0x5A);
    PlantU8(at + 128, kind);
    PlantU32(at + 132, owner);
  };
  struct Case {
    uint32_t a_ip;
    uint16_t a_port;
    uint8_t a_kind;
    uint32_t b_ip;
    uint16_t b_port;
    uint8_t b_kind;
    bool less;
  };
  // The first row holds only if addresses compare as signed: 0x80000001 is negative, though larger
  // unsigned. Its kinds, 9 against 1, would give false if they were compared earlier. Kinds are
  // unsigned: 0x90 is 144, not -112, so it is not below 0x10. In the last row just the owners
  // differ, 1 and 2, so the owner takes no part in the order.
  const std::vector<Case> cases{
      {0x80000001, 80, 9, 0x0A000001, 80, 1, true},  // 128.0.0.1 before 10.0.0.1
      {0x0A000001, 80, 9, 0x0A000001, 81, 1, true},  // port first
      {0x0A000001, 80, 1, 0x0A000001, 80, 2, true},  // then the kind
      {0x0A000001, 80, 2, 0x0A000001, 80, 1, false},
      {0x0A000001, 80, 0x90, 0x0A000001, 80, 0x10, false},  // kinds unsigned
      {0x0A000001, 80, 1, 0x0A000001, 80, 1, false},
  };
  for (const Case& c : cases) {
    plant(kA, c.a_ip, c.a_port, c.a_kind, 1);
    plant(kB, c.b_ip, c.b_port, c.b_kind, 2);
    EXPECT_EQ(containers::AddressKindLess(kA, kB), c.less);
  }
  plant(kA, 0x0A000001, 80, 1, 0xAB);
  // Fills the target with 0xFF so that any byte the copy leaves alone can be told from the
  // source's 0x5A filler.
  for (uint32_t i = 0; i < 136; i += 4) PlantU32(kB + i, 0xFFFFFFFF);
  containers::CopyAddressKindEntry(kB, kA);
  EXPECT_EQ(ReadBytes(kB, 32), ReadBytes(kA, 32));
  EXPECT_EQ(ReadU8(kB + 32), 0xFFu);  // the rest of the block is not copied
  EXPECT_EQ(ReadU8(kB + 128), 1u);
  EXPECT_EQ(ReadU32(kB + 132), 0xABu);
  EXPECT_FALSE(containers::AddressKindLess(kA, kB));
  EXPECT_FALSE(containers::AddressKindLess(kB, kA));  // equal to its source
}

TEST_F(OnlineContainersElementRulesTest, AnAddressPairWithAFirstAlreadyThereIsDiscarded) {
  // The callbacks handed to the tree capture nothing, so key and value sit at fixed addresses they
  // can name.
  static constexpr uint32_t kMap = 0x82606000, kKey = 0x82606100, kValue = 0x82606200;
  auto plant = [this](uint32_t at, uint32_t ip, uint16_t port) {
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, ip);
  };
  auto insert = [&](uint32_t to_ip, uint32_t stamp) {
    plant(kKey, 0x0A000001, 80);
    plant(kValue, to_ip, 90);
    PlantU32(kValue + 128, stamp);
    // The two orders compare the key with an element and an element with the key; when neither is
    // less the key is already present and nothing is inserted.
    return collections::ContainerTreeEmplaceUnique(
               kMap, 260, [](uint32_t e) { return containers::SocketAddressOrder(kKey, e); },
               [](uint32_t e) { return containers::SocketAddressOrder(e, kKey); },
               [](uint32_t e) { strings::AddressMappingEntryInit(e, kKey, kValue); })
        .inserted;
  };
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  EXPECT_TRUE(insert(0x01020304, 1));
  EXPECT_FALSE(insert(0x05060708, 2));  // the same first, another second and value
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  // The map's first word is the head node, whose +4 is the root; the element follows a 16-byte
  // node header. With one element, the root must hold it.
  const uint32_t element = ReadU32(ReadU32(kMap) + 4) + 16;  // the root's element
  EXPECT_EQ(ReadU32(element + 128 + 4), 0x01020304u);       // the first one stays
  EXPECT_EQ(ReadU32(element + 256), 1u);
  collections::ContainerTreeDestroy(kMap);
}

TEST_F(OnlineContainersElementRulesTest, SequenceNumbersOrderAcrossTheWrap) {
  struct Case {
    uint16_t a, b;
    bool less;
  };
  // a comes before b when the step forward from a to b, modulo 65536, is 1 to 32767: 65535 to 100
  // is 101 steps, so true; 200 to 100 is 65436, so false. Equal numbers are not less.
  const std::vector<Case> cases{
      {100, 200, true},     {200, 100, false},  {65535, 0, true},     {0, 65535, false},
      {65535, 100, true},   {0, 32767, true},   {32767, 0, false},    {32768, 0, true},
      {0, 32768, false},    {32769, 1, true},   {1, 32769, false},    {7, 7, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(containers::SequenceNumberLess(c.a, c.b), c.less) << c.a << " " << c.b;
  // Exactly 0x8000 apart the numerically larger comes first, either way round.
  for (uint32_t a = 0; a < 0x8000; a += 0x1111) {
    // a takes 0, 0x1111 and so on up to 0x7777, so high stays within 16 bits, at most 0xF777. At
    // this distance both directions are 32768 steps, and the tie rule keeps exactly one of them
    // true.
    const uint16_t low = static_cast<uint16_t>(a), high = static_cast<uint16_t>(a + 0x8000);
    EXPECT_TRUE(containers::SequenceNumberLess(high, low));
    EXPECT_FALSE(containers::SequenceNumberLess(low, high));
  }
}

}  // namespace
