// One-step members: appends to array and list members, name lookups in the first or second
// member, removals by id and by key, and the bit mask's index list.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/classes/class_member_lookups.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace collections = tavo::online::collections;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

// Three scratch areas a page apart: container heads, staged elements passed by address, and name
// texts with their string objects.
constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kWord = 0x82601000;
constexpr uint32_t kTexts = 0x82602000;

class OnlineMembersLookupsTest : public OnlineTest {
 protected:
  // Static, so the ordering predicate in InsertSet can call it while capturing only the value.
  static uint32_t Word(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }
  // The list's first word points at a sentinel node. Nodes link through +0 and carry their element
  // at +8, so the walk ends on returning to the sentinel and an empty list gives an empty vector.
  std::vector<uint32_t> ListWords(uint32_t list, uint32_t size = 4) {
    std::vector<uint32_t> values;
    const uint32_t head = ReadU32(list);
    for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
      values.push_back(size == 2 ? ReadU16(node + 8) : ReadU32(node + 8));
    return values;
  }
  // Stages the value in kWord, overwriting what was there, and inserts it by address. Equal values
  // are kept as separate elements, which the removal tests rely on.
  void InsertSet(uint32_t set, uint32_t value) {
    PlantU32(kWord, value);
    collections::ContainerTreeInsertEqual(set, kWord, 4,
                                          [value](uint32_t e) { return value < Word(e); });
  }
  // Slot n spans 0x40 bytes, the text at +0 and its string object at +0x30, so a text must fit in
  // 48 bytes with its terminator. Slot 2 has its text at 0x82602080 and returns 0x826020B0.
  uint32_t Name(uint32_t n, const std::string& text) {
    PlantString(kTexts + n * 0x40, text);
    strings::DuplicateString(kTexts + n * 0x40 + 0x30, kTexts + n * 0x40);
    return kTexts + n * 0x40 + 0x30;
  }
};

TEST_F(OnlineMembersLookupsTest, ValuesAreAppendedToTheArrayAndTheListMembers) {
  // Begin, end and capacity end all zero: an array without storage, so the first append has to
  // allocate.
  PlantU32(kObject + 4, 0);
  PlantU32(kObject + 8, 0);
  PlantU32(kObject + 12, 0);
  EXPECT_TRUE(so::ValueListAdd(kObject, 9));
  const uint32_t first = ReadU32(kObject + 4);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(ReadU32(kObject + 8), first + 4);  // exactly one element
  EXPECT_GE(ReadU32(kObject + 12), first + 4);
  EXPECT_EQ(ReadU32(first), 9u);

  ASSERT_TRUE(collections::ContainerListInit(kObject + 0x44));
  // The call takes the owning object; its list sits 4 bytes in, at kObject + 0x44.
  EXPECT_TRUE(so::AppendToList(kObject + 0x40, 1));
  EXPECT_TRUE(so::AppendToList(kObject + 0x40, 2));
  EXPECT_EQ(ListWords(kObject + 0x44), (std::vector<uint32_t>{1, 2}));
}

TEST_F(OnlineMembersLookupsTest, NamesAreFoundInTheFirstOrSecondMember) {
  ASSERT_TRUE(collections::ContainerTreeInit(kObject));
  ASSERT_TRUE(collections::ContainerTreeInit(kObject + 0x44));
  collections::NameMapInsert(kObject, Name(0, "one"), 0x111);
  collections::NameMapInsert(kObject + 0x44, Name(1, "two"), 0x222);
  // The key is a fresh string object in its own slot, so a hit depends on the text and not on the
  // address.
  EXPECT_EQ(so::FindByName(kObject, Name(2, "one")), 0x111u);
  EXPECT_EQ(so::FindByName(kObject, Name(3, "two")), 0u);
  EXPECT_EQ(so::FindByNameInSecondMember(kObject + 0x40, Name(4, "two")), 0x222u);
  collections::NameMapDestroy(kObject);
  collections::NameMapDestroy(kObject + 0x44);
}

TEST_F(OnlineMembersLookupsTest, ARemovalByIdTakesTheMatchingSetElementsAndTheEntry) {
  ASSERT_TRUE(collections::ContainerTreeInit(kObject));      // u16 id -> value
  ASSERT_TRUE(collections::ContainerTreeInit(kObject + 8));  // values
  PlantU16(kWord + 0x20, 4);
  PlantU32(kWord + 0x24, 0x40);
  // The tree is still empty, so its head node serves as the insertion point and no ordered search
  // is needed.
  collections::ContainerTreeInsertAt(kObject, ReadU32(kObject), true, kWord + 0x20, 8);
  for (uint32_t value : {0x30u, 0x40u, 0x40u, 0x50u}) InsertSet(kObject + 8, value);
  EXPECT_FALSE(so::RemoveById(kObject, 5));
  EXPECT_TRUE(so::RemoveById(kObject, 4));
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  // Id 4 maps to 0x40, which occurs twice among the four values, leaving 0x30 and 0x50.
  EXPECT_EQ(ReadU32(kObject + 12), 2u);
  collections::ContainerTreeDestroy(kObject);
  collections::ContainerTreeDestroy(kObject + 8);
}

TEST_F(OnlineMembersLookupsTest, EraseKeyCountOneIsTrueOnlyForASingleOccurrence) {
  ASSERT_TRUE(collections::ContainerTreeInit(kObject));
  for (uint32_t value : {1u, 2u, 2u, 3u}) InsertSet(kObject, value);
  EXPECT_FALSE(so::EraseKeyCountOne(kObject, 9));
  EXPECT_FALSE(so::EraseKeyCountOne(kObject, 2));  // both removed
  EXPECT_EQ(ReadU32(kObject + 4), 2u);
  EXPECT_TRUE(so::EraseKeyCountOne(kObject, 3));
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  collections::ContainerTreeDestroy(kObject);
}

TEST_F(OnlineMembersLookupsTest, TheBitMaskBecomesAnAscendingIndexList) {
  ASSERT_TRUE(collections::ContainerListInit(kObject));
  struct Case {
    uint32_t mask;
    std::vector<uint32_t> indexes;
  };
  // The list is not cleared between cases, so the empty mask after {0, 31} shows that old indexes
  // are replaced. 0x16 is binary 10110, hence 1, 2 and 4.
  for (const Case& c : {Case{0x80000001, {0, 31}}, Case{0, {}}, Case{0x16, {1, 2, 4}},
                        Case{0xFFFFFFFF, {}}}) {
    so::BitMaskToIndexList(c.mask, kObject);
    std::vector<uint32_t> expected = c.indexes;
    // The full mask's row is left empty in the table and gets its indexes 0 to 31 here.
    if (c.mask == 0xFFFFFFFF)
      for (uint32_t bit = 0; bit < 32; ++bit) expected.push_back(bit);
    EXPECT_EQ(ListWords(kObject, 2), expected) << std::hex << c.mask;
    EXPECT_EQ(ReadU32(kObject + 4), expected.size());
  }
  collections::ContainerListDestroy(kObject);
}

TEST_F(OnlineMembersLookupsTest, ASocketAddressBecomesAStringAndABuilderText) {
  // Family 2, port 0x1234, address bytes 10.0.0.1 in memory order.
  PlantU16(kWord, 2);
  PlantU16(kWord + 2, 0x1234);
  PlantBytes(kWord + 4, std::vector<uint8_t>{10, 0, 0, 1});
  PlantString(kTexts, "old");
  // The target already owns a string, so the conversion has to replace a live value.
  strings::DuplicateString(kObject, kTexts);
  so::SocketAddressToString(kObject, kWord);
  // Port 0x1234 is printed in decimal as 4660.
  EXPECT_EQ(ReadString(ReadU32(kObject)), "10.0.0.1:4660");
  strings::StringDestroy(kObject);

  const uint32_t builder = kObject + 0x100;
  tavo::online::foundation::TextBuilderInit(builder);
  EXPECT_EQ(so::TextBuilderAppendSocketAddress(builder, kWord), builder);
  EXPECT_EQ(ReadString(tavo::online::foundation::TextBuilderText(builder)), "10.0.0.1:4660");
  tavo::online::foundation::TextBuilderDestroy(builder);
}

}  // namespace
