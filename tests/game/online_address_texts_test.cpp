// Address texts: the endpoint address's text built from its fields, read and compared; the
// socket-address text; the network record's description; the sequence-ordered removal.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_fixture.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/collections/socket_slots.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address_block_order.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/strings/containers/sequence_map.h"

namespace {

namespace col = tavo::online::collections;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;
namespace st = tavo::online::strings;

// Plants endpoint addresses, socket-address blocks, a record and maps at fixed guest addresses,
// runs the online functions on them and reads the outcome back as strings or raw words. An
// endpoint address points to a socket-address block and holds three maps; its text is built from
// both and then kept until a flag byte says it is stale. Later fixtures cover text appended to a
// builder and removal from maps. Each fixture destroys its maps or builder before the base
// TearDown runs.
constexpr uint32_t kAddress = 0x82600000;  // 76 bytes
constexpr uint32_t kCopy = 0x82600080;
constexpr uint32_t kBlock = 0x82600100;  // 128-byte socket-address blocks
constexpr uint32_t kCopyBlock = 0x82600180;
constexpr uint32_t kName = 0x82600200;  // a FrameworkString word for map keys
constexpr uint32_t kTexts = 0x82601000;
// Record fields: block, kind, the maps at 8 / 28 / 48, the text word at 68 and its bytes.
constexpr uint32_t kKind = 4, kValues = 8, kParameters = 28, kExtra = 48, kText = 68, kParsed = 72,
                   kTextCurrent = 73, kValid = 74;

class OnlineKeysAddressTextTest : public OnlineTest {
 protected:
  // A zero block word stands for an address that was never made or was already torn down, so its
  // maps are not destroyed. A test that destroys the maps itself has to zero that word.
  void TearDown() override {
    for (const uint32_t address : {kAddress, kCopy}) {
      if (ReadU32(address) == 0) continue;
      col::SetOptionalString(address, 0);
      for (const uint32_t map : {kValues, kParameters, kExtra})
        col::NameMapDestroy(address + map);
    }
    OnlineTest::TearDown();
  }
  void MakeAddress(uint32_t address, uint32_t block, uint32_t kind, uint32_t ipv4, uint16_t port) {
    // Clearing all 76 bytes also zeroes the text word and the flag bytes at 72 to 74, so a new
    // address counts as stale and its first read builds the text.
    for (uint32_t b = 0; b < 76; b += 4)
      PlantU32(address + b, 0);
    for (uint32_t b = 0; b < 128; b += 4)
      PlantU32(block + b, 0);
    PlantU16(block, 2);
    // The port is the halfword at +2 and the IPv4 word follows at +4, high byte first in the text:
    // 0x0A000001 reads as 10.0.0.1.
    PlantU16(block + 2, port);
    PlantU32(block + 4, ipv4);
    PlantU32(address, block);
    PlantU32(address + kKind, kind);
    for (const uint32_t map : {kValues, kParameters, kExtra})
      ASSERT_TRUE(col::ContainerTreeInit(address + map));
  }
  // A text of the test's own for a map's value.
  uint32_t Text(const std::string& text) {
    // Texts are laid end to end from kTexts, each with its terminator, so earlier ones stay intact
    // while maps refer to them. Put(..., "b", Text("two")) places "two" at offset 0 and then "b"
    // at offset 4, leaving the next free offset at 6.
    const uint32_t at = kTexts + next_text_;
    PlantString(at, text);
    next_text_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  // The value is a raw word: a number for kValues, the guest address of a text for the other two
  // maps. kName is rewritten by each call, while the key's characters keep their own place.
  void Put(uint32_t address, uint32_t map, const std::string& key, uint32_t value) {
    PlantU32(kName, Text(key));
    col::NameMapInsert(address + map, kName, value);
  }
  // Goes through the getter, which may rebuild the text first. Tests of the builder itself read
  // the word at kText instead.
  std::string TextOf(uint32_t address) { return ReadString(so::GetEndpointAddressText(address)); }
  uint32_t next_text_ = 0;
};

// Kind 0 gives no prefix, a zero IPv4 or port is left out and empty maps add nothing. The text
// word must still lead to a readable empty string.
TEST_F(OnlineKeysAddressTextTest, AnAddressWithNothingSetRendersTheEmptyTextMarkedValid) {
  MakeAddress(kAddress, kBlock, 0, 0, 0);
  so::BuildEndpointAddressText(kAddress);
  EXPECT_EQ(ReadString(ReadU32(kAddress + kText)), "");
  EXPECT_EQ(ReadU8(kAddress + kParsed), 1u);
  EXPECT_EQ(ReadU8(kAddress + kTextCurrent), 1u);
  EXPECT_EQ(ReadU8(kAddress + kValid), 1u);
}

TEST_F(OnlineKeysAddressTextTest, EveryFieldRendersInItsOrder) {
  MakeAddress(kAddress, kBlock, 1, 0x0A000001, 3074);
  // Keys go in backwards, b before a, to show that the text follows the map's key order and not
  // the order of insertion. Parameters come before values in the text although their map lies at
  // the higher offset.
  Put(kAddress, kParameters, "b", Text("two"));
  Put(kAddress, kParameters, "a", Text("one"));
  // The word stored is 0xFFFFFFFB; it must come out as -5, so values are rendered as signed
  // numbers.
  Put(kAddress, kValues, "n", static_cast<uint32_t>(-5));
  Put(kAddress, kValues, "m", 40);
  Put(kAddress, kExtra, "y", Text("2"));
  Put(kAddress, kExtra, "x", Text("1"));
  so::BuildEndpointAddressText(kAddress);
  EXPECT_EQ(ReadString(ReadU32(kAddress + kText)),
            "udp://address=10.0.0.1;port=3074;a=one;b=two;m=40;n=-5#x=1;y=2");
}

TEST_F(OnlineKeysAddressTextTest, KindsAndMissingFieldsTable) {
  struct Case {
    uint32_t kind, ipv4;
    uint16_t port;
    bool extra;
    const char* text;
  };
  const Case cases[] = {
      {4, 0, 3074, false, "port=3074"},      // no prefix, no separator before the port
      {2, 0, 7, true, "udps://port=7#k=v"},  // the section marker, no separator
      {3, 0, 0, true, "http://#k=v"},
      {0, 0xC0A80102, 0, false, "address=192.168.1.2"},
  };
  for (const Case& c : cases) {
    MakeAddress(kAddress, kBlock, c.kind, c.ipv4, c.port);
    if (c.extra) Put(kAddress, kExtra, "k", Text("v"));
    so::BuildEndpointAddressText(kAddress);
    EXPECT_EQ(ReadString(ReadU32(kAddress + kText)), c.text);
    // The next pass remakes the same address and initializes its maps again, so this pass has to
    // give up its text and maps first.
    col::SetOptionalString(kAddress, 0);
    for (const uint32_t map : {kValues, kParameters, kExtra})
      col::NameMapDestroy(kAddress + map);
  }
  // Makes TearDown skip this address, whose maps the last pass has already destroyed.
  PlantU32(kAddress, 0);
}

TEST_F(OnlineKeysAddressTextTest, ATextThatDoesNotFitIsCutAt1023Characters) {
  MakeAddress(kAddress, kBlock, 1, 0, 0);
  // The prefix (6), "long=" (5) and the 1100 z's make 1111 characters, so the cut falls inside
  // this value. The second entry then makes the builder append to a text that is already full, and
  // the length must stay at 1023.
  Put(kAddress, kParameters, "long", Text(std::string(1100, 'z')));
  Put(kAddress, kParameters, "more", Text("x"));
  so::BuildEndpointAddressText(kAddress);
  // The read limit of 2000 lies well above 1023, so the measured length is the text's own and not
  // the reader's.
  const std::string text = ReadString(ReadU32(kAddress + kText), 2000);
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.substr(0, 11), "udp://long=");
}

TEST_F(OnlineKeysAddressTextTest, TheTextIsBuiltOnlyWhenStale) {
  MakeAddress(kAddress, kBlock, 1, 0, 9);
  EXPECT_EQ(TextOf(kAddress), "udp://port=9");
  const uint32_t text = ReadU32(kAddress + kText);
  EXPECT_EQ(so::GetEndpointAddressText(kAddress), text);  // current: not rebuilt
  // The getter looks at the flag byte and not at the block, so a new port stays unseen until the
  // flag is cleared. Code that changes a field has to clear kTextCurrent as well.
  PlantU16(kBlock + 2, 10);
  EXPECT_EQ(TextOf(kAddress), "udp://port=9");
  PlantU8(kAddress + kTextCurrent, 0);
  EXPECT_EQ(TextOf(kAddress), "udp://port=10");
}

TEST_F(OnlineKeysAddressTextTest, AddressesCompareByTheirTextsBuiltFirst) {
  MakeAddress(kAddress, kBlock, 1, 0x7F000001, 5);
  // The copy has its own block with the same contents, so equality has to come from the texts and
  // not from the block addresses.
  MakeAddress(kCopy, kCopyBlock, 1, 0x7F000001, 5);
  EXPECT_EQ(so::EndpointAddressEquals(kAddress, kCopy), 1u);
  // Both flags were 0 before the comparison; finding them at 1 shows that it brought both texts up
  // to date.
  EXPECT_EQ(ReadU8(kAddress + kTextCurrent), 1u);
  EXPECT_EQ(ReadU8(kCopy + kTextCurrent), 1u);
  EXPECT_EQ(so::EndpointAddressDiffers(kAddress, kCopy), 0u);
  EXPECT_EQ(so::EndpointAddressEquals(kAddress, kAddress), 1u);
  PlantU16(kCopyBlock + 2, 6);
  // Without this the comparison would use the copy's old text, still ending in port=5, and report
  // the two as equal.
  PlantU8(kCopy + kTextCurrent, 0);
  EXPECT_EQ(so::EndpointAddressEquals(kAddress, kCopy), 0u);
  EXPECT_EQ(so::EndpointAddressDiffers(kAddress, kCopy), 1u);
}

TEST_F(OnlineKeysAddressTextTest, ASocketAddressIsDottedThenSeparatorThenPort) {
  PlantU16(kBlock, 2);
  PlantU16(kBlock + 2, 3074);
  PlantU32(kBlock + 4, 0x0A000001);
  so::SocketAddressToText(kBlock, kTexts);
  EXPECT_EQ(ReadString(kTexts), "10.0.0.1:3074");
  PlantU16(kBlock + 2, 0);
  PlantU32(kBlock + 4, 0);
  so::SocketAddressToText(kBlock, kTexts);
  EXPECT_EQ(ReadString(kTexts), "0.0.0.0:0");
  // The longest result, 21 characters plus a terminator, is what a caller's buffer must hold. It
  // also shows that the port is unsigned.
  PlantU16(kBlock + 2, 65535);
  PlantU32(kBlock + 4, 0xFFFFFFFF);
  so::SocketAddressToText(kBlock, kTexts);
  EXPECT_EQ(ReadString(kTexts), "255.255.255.255:65535");
}

class OnlineKeysNetworkRecordTest : public OnlineTest {
 protected:
  static constexpr uint32_t kBuilder = 0x82600000;
  static constexpr uint32_t kRecord = 0x82600200;  // 60 bytes
  static constexpr uint32_t kPeer = 0x82600300;
  // The builder is destroyed unconditionally, and Describe initializes it without destroying an
  // earlier one. Each test here therefore has to call Describe exactly once.
  void TearDown() override {
    fn::TextBuilderDestroy(kBuilder);
    OnlineTest::TearDown();
  }
  std::string Describe(uint8_t kind, uint8_t state, uint32_t peer) {
    fn::TextBuilderInit(kBuilder);
    for (uint32_t b = 0; b < 60; b += 4)
      PlantU32(kRecord + b, 0);
    // The numbers all differ, so a swapped pair of fields shows in the text.
    PlantU32(kRecord, 0xAB);
    PlantU32(kRecord + 4, 1);
    PlantU32(kRecord + 8, 2);
    PlantU32(kRecord + 12, 3);
    PlantU32(kRecord + 16, peer);
    PlantU8(kRecord + 20, kind);
    PlantU8(kRecord + 21, state);
    PlantU32(kRecord + 24, 0xB0);
    PlantU32(kRecord + 44, 0xC0);
    PlantU32(kRecord + 48, 44);
    PlantU32(kRecord + 52, 0xD0);
    PlantU32(kRecord + 56, 0xE0);
    so::AppendNetworkRecordText(kBuilder, kRecord);
    return ReadString(fn::TextBuilderText(kBuilder), 1000);
  }
};

TEST_F(OnlineKeysNetworkRecordTest, FieldsAppearInTheirOrderWithNamesWhereNamed) {
  // The text does not follow the record's offsets: the mark at +56 is printed before the peer at
  // +16. The pending count at +48 is decimal, while words such as link and tag are hexadecimal. A
  // zero peer prints 0x0 with no " at" part.
  const std::string text = Describe(2, 3, 0);
  EXPECT_EQ(text,
            "network record 0xAB counts 1 / 2 / 3 value 0xB0 kind relayed2 state closing3 mark "
            "0xE0 peer 0x0 link 0xC0 tag 0xD0 (44 pending)");
}

TEST_F(OnlineKeysNetworkRecordTest, UnnamedValuesShowTheirNumbersAndAPeerItsText) {
  PlantU16(kPeer, 2);
  PlantU16(kPeer + 2, 3074);
  PlantU32(kPeer + 4, 0x0A000001);
  // A kind or state without a name prints as the bare number. A nonzero peer is followed as a
  // socket-address block, so it must point to readable memory.
  const std::string text = Describe(7, 9, kPeer);
  EXPECT_NE(text.find(" kind 7 state 9 "), std::string::npos) << text;
  EXPECT_NE(text.find(" peer 0x82600300 at 10.0.0.1:3074 link "), std::string::npos) << text;
}

class OnlineKeysSequencedRemovalTest : public OnlineTest {
 protected:
  static constexpr uint32_t kMap = 0x82600000;
  static constexpr uint32_t kObject = 0x82600100;  // a reference-counted object, 28 bytes
  void TearDown() override {
    col::ContainerTreeDestroy(kMap);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineKeysSequencedRemovalTest, TheObjectsNumberIsErasedAndOneReferenceGiven) {
  ASSERT_TRUE(col::ContainerTreeInit(kMap));
  // Three entries hold the same object under different numbers, which shows that the removal goes
  // by the number in the object at +24 and not by the stored pointer.
  for (const uint16_t key : {5, 6, 0xFFFF})
    vdk::guest::At<vdk::be_u32>(st::SequenceMapSubscript(kMap, key)) = kObject;
  fn::RefCountedInit(kObject);
  // With three references the two removals below end at 1. The object lies at a fixed address and
  // not in an allocated block, so its count must not reach zero here.
  PlantU32(kObject + 4, 3);
  PlantU16(kObject + 24, 6);
  so::RemoveSequencedEntries(kMap, kObject);
  EXPECT_EQ(ReadU32(kMap + 4), 2u);
  // A missing key makes the find return the word at the map's start, which serves as the end
  // position. The word at +4 is the entry count, here down from 3 to 2.
  EXPECT_EQ(st::SequenceMapFind(kMap, 6), ReadU32(kMap));
  EXPECT_EQ(ReadU32(kObject + 4), 2u);
  // A number with no entry erases nothing and still releases.
  PlantU16(kObject + 24, 9);
  so::RemoveSequencedEntries(kMap, kObject);
  EXPECT_EQ(ReadU32(kMap + 4), 2u);
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
}

}  // namespace

namespace {

class OnlineKeysIndexedRemovalTest : public OnlineTest {
 protected:
  static constexpr uint32_t kIndex = 0x82600000;  // the key map at +0, the address map at +20
  static constexpr uint32_t kElement = 0x82600100;
  static constexpr uint32_t kKey = 0x82600200;
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(col::ContainerTreeInit(kIndex));
    ASSERT_TRUE(col::ContainerTreeInit(kIndex + 20));
  }
  void TearDown() override {
    col::ContainerTreeDestroy(kIndex);
    col::ContainerTreeDestroy(kIndex + 20);
    OnlineTest::TearDown();
  }
  void PlantAddressBlock(uint32_t at, uint32_t ipv4, uint16_t port) {
    // The staging block is reused for successive entries, so all 128 bytes are cleared to keep one
    // entry's bytes out of the next.
    for (uint32_t b = 0; b < 128; b += 4)
      PlantU32(at + b, 0);
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, ipv4);
  }
  void AddKey(uint32_t key, uint32_t value) {
    PlantU32(kElement, key);
    PlantU32(kElement + 4, value);
    // The strict comparison lets equal keys stand side by side, which the tests need for two
    // entries under key 7.
    col::ContainerTreeInsertEqual(kIndex, kElement, 8, [&](uint32_t element) {
      return key < vdk::guest::At<vdk::be_u32>(element);
    });
  }
  void AddAddress(uint32_t ipv4, uint16_t port, uint32_t key) {
    PlantAddressBlock(kElement, ipv4, port);
    PlantU32(kElement + 128, key);
    // Address entries are ordered by this signed 64-bit key, computed from the block. An element
    // is the 128-byte block followed by its key word at +128, 132 bytes in all.
    const int64_t sought = tavo::online::foundation::AddressBlockKey(kElement);
    col::ContainerTreeInsertEqual(kIndex + 20, kElement, 132, [&](uint32_t element) {
      return sought < tavo::online::foundation::AddressBlockKey(element);
    });
  }
};

TEST_F(OnlineKeysIndexedRemovalTest, AFoundAddressTakesItsKeysEntriesWithIt) {
  AddKey(7, 0x70);
  AddKey(7, 0x71);
  AddKey(9, 0x90);
  AddAddress(0x0A000001, 100, 7);
  AddAddress(0x0A000002, 100, 9);
  PlantAddressBlock(kKey, 0x0A000001, 100);
  // The block leads to key 7 in the address map, and that key then selects both of its entries in
  // the key map: 3 entries drop to 1 there and 2 to 1 here. Key 9 stays in both.
  EXPECT_EQ(so::RemoveIndexedEntry(kIndex, kKey), 1u);
  EXPECT_EQ(ReadU32(kIndex + 4), 1u);       // both entries of key 7 gone
  EXPECT_EQ(ReadU32(kIndex + 20 + 4), 1u);  // the address entry gone
  EXPECT_EQ(so::RemoveIndexedEntry(kIndex, kKey), 0u);
}

TEST_F(OnlineKeysIndexedRemovalTest, AnAbsentKeyChangesNeitherMap) {
  AddKey(7, 0x70);
  AddAddress(0x0A000001, 100, 7);
  // The same IPv4 with port 101 instead of 100 is a different address, so the lookup must fail
  // before either map is touched.
  PlantAddressBlock(kKey, 0x0A000001, 101);
  EXPECT_EQ(so::RemoveIndexedEntry(kIndex, kKey), 0u);
  EXPECT_EQ(ReadU32(kIndex + 4), 1u);
  EXPECT_EQ(ReadU32(kIndex + 20 + 4), 1u);
}

}  // namespace
