// Small class operations: the locked word list's pop, the purge of empty entries, the address
// pair table's writes, the locked value, the locked object's and string pair's deleting
// destructors, the held string's assignment and the holder's collections emptied.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/collections/named_objects.h"
#include "online/collections/string_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/shared_objects/classes/small_class_operations.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kWord = 0x82601000;
constexpr uint32_t kFirst = 0x82602000;   // address blocks, 0x80 apart
constexpr uint32_t kElements = 0x82603000;  // intrusive list heads, 0x20 apart
constexpr uint32_t kText = 0x82604000;

// The tests lay guest structures out by hand at fixed addresses and read them back word by word. A
// container list is {head, count}; its nodes form a ring through word 0 that ends at the head
// again, and a node's payload starts at +8.
class OnlineMembersSmallClassesTest : public OnlineTest {
 protected:
  // Inserting before the head puts the value at the tail, so values are met in the order they were
  // appended. kWord is scratch that each call overwrites. A failed ASSERT here leaves only this
  // helper, not the calling test.
  void Append(uint32_t list, uint32_t value) {
    PlantU32(kWord, value);
    ASSERT_NE(collections::ContainerListInsert(list, ReadU32(list), kWord, 4), 0u);
  }
  std::vector<uint32_t> Values(uint32_t list) {
    std::vector<uint32_t> values;
    const uint32_t head = ReadU32(list);
    for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
      values.push_back(ReadU32(node + 8));
    EXPECT_EQ(values.size(), ReadU32(list + 4));
    return values;
  }
  // A socket-address block: family 2, port, IPv4 address.
  uint32_t Address(uint32_t n, uint32_t ipv4, uint16_t port) {
    // Blocks are 128 bytes apart, the size one address takes in a pair table element: n = 3 gives
    // 0x82602180. Only the first 8 bytes are written.
    const uint32_t block = kFirst + n * 0x80;
    PlantU16(block, 2);
    PlantU16(block + 2, port);
    PlantU32(block + 4, ipv4);
    return block;
  }
};

TEST_F(OnlineMembersSmallClassesTest, TheWordListPopsFirstInFirstOutAndZeroWhenEmpty) {
  core::CriticalSectionObjectInit(kObject, 0x40000000);
  // The critical section object fills the first 20 bytes, so the list's head is at +20 and its
  // count at +24.
  ASSERT_TRUE(collections::ContainerListInit(kObject + 20));
  EXPECT_EQ(so::LockedWordListPop(kObject), 0u);
  // A pop on the empty list must leave the count at 0 rather than wrap it to 0xFFFFFFFF.
  EXPECT_EQ(ReadU32(kObject + 24), 0u);
  Append(kObject + 20, 5);
  Append(kObject + 20, 6);
  EXPECT_EQ(so::LockedWordListPop(kObject), 5u);
  EXPECT_EQ(so::LockedWordListPop(kObject), 6u);
  EXPECT_EQ(so::LockedWordListPop(kObject), 0u);
  core::CriticalSectionRelease(kObject);
}

TEST_F(OnlineMembersSmallClassesTest, ThePurgeKeepsTheNonEmptyEntriesInOrder) {
  ASSERT_TRUE(collections::ContainerListInit(kObject));
  // Elements begin with an intrusive list {first, last, end, count}.
  for (uint32_t count : {0u, 2u, 0u, 1u, 0u}) {
    // The first three words are 0 in every element, so only the count at +12 tells an empty entry
    // from a kept one. The counts 0, 2, 0, 1, 0 put an empty entry at the front, in the middle and
    // at the end.
    PlantU32(kWord, 0);
    PlantU32(kWord + 4, 0);
    PlantU32(kWord + 8, 0);
    PlantU32(kWord + 12, count);
    ASSERT_NE(collections::ContainerListInsert(kObject, ReadU32(kObject), kWord, 16), 0u);
  }
  so::PurgeEmptyEntries(kObject);
  std::vector<uint32_t> counts;
  const uint32_t head = ReadU32(kObject);
  for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
    counts.push_back(ReadU32(node + 8 + 12));
  EXPECT_EQ(counts, (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(ReadU32(kObject + 4), 2u);
}

TEST_F(OnlineMembersSmallClassesTest, ThePurgeEndsOnAForgedCountOverLoopedLinks) {
  ASSERT_TRUE(collections::ContainerListInit(kObject));
  // A count of 3 makes the entry non-empty, so the purge has to keep it and step over it instead
  // of unlinking it, which is what exposes the loop.
  PlantU32(kWord + 12, 3);
  ASSERT_NE(collections::ContainerListInsert(kObject, ReadU32(kObject), kWord, 16), 0u);
  const uint32_t node = ReadU32(ReadU32(kObject));
  PlantU32(node, node);  // the node's next names itself
  // With the link looped the walk never gets back to the head, and this count is too large to
  // bound it in practice, so neither of the usual end conditions helps.
  PlantU32(kObject + 4, 0xFFFFFFFF);
  so::PurgeEmptyEntries(kObject);  // ends at the node met twice
  // Closes the one-node ring through the head again and restores the true count, leaving a
  // well-formed list behind.
  PlantU32(node, ReadU32(kObject));
  PlantU32(kObject + 4, 1);
}

TEST_F(OnlineMembersSmallClassesTest, TheAddressPairTableAddsRefusesAndReplaces) {
  ASSERT_TRUE(collections::ContainerTreeInit(kObject));
  // The word after the tree's head and count is copied into an element when its pair is written:
  // 0x77 on the add below, 0x88 on the later replacement.
  PlantU32(kObject + 8, 0x77);
  const uint32_t a = Address(0, 0x0A000001, 100);
  const uint32_t b = Address(1, 0x0A000002, 200);
  const uint32_t c = Address(2, 0x0A000003, 300);
  const uint32_t zero = Address(3, 0, 400);
  const uint32_t same = Address(4, 0x0A000001, 100);
  // A second address of 0 is refused, and so is one equal to the first, even with the last
  // argument 1. `same` is a separate block with equal contents, so the comparison is by value and
  // not by pointer.
  EXPECT_EQ(so::AddressPairTableSet(kObject, a, zero, 1), 0u);
  EXPECT_EQ(so::AddressPairTableSet(kObject, a, same, 1), 0u);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(so::AddressPairTableSet(kObject, a, b, 0), 1u);
  // An element is the first address at +0, the second at +128 and the copied word at +256.
  const uint32_t element = ReadU32(ReadU32(kObject)) + 16;  // the root's element
  EXPECT_EQ(ReadU32(element + 4), 0x0A000001u);
  EXPECT_EQ(ReadU32(element + 128 + 4), 0x0A000002u);
  EXPECT_EQ(ReadU32(element + 256), 0x77u);
  PlantU32(kObject + 8, 0x88);
  // With the last argument 0 an existing first address is refused and its element keeps its old
  // pair; with 1, as below, the second address and the word are overwritten in place and the count
  // stays 1.
  EXPECT_EQ(so::AddressPairTableSet(kObject, a, c, 0), 0u);
  EXPECT_EQ(ReadU32(element + 128 + 4), 0x0A000002u);
  EXPECT_EQ(so::AddressPairTableSet(kObject, a, c, 1), 1u);
  EXPECT_EQ(ReadU32(element + 128 + 4), 0x0A000003u);
  EXPECT_EQ(ReadU16(element + 128 + 2), 300u);
  EXPECT_EQ(ReadU32(element + 256), 0x88u);
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  collections::ContainerTreeDestroy(kObject);
}

TEST_F(OnlineMembersSmallClassesTest, TheLockedValueBuildsAndFreesItsLock) {
  // Filled with ones first, so the 0 read back below must have been written by the init.
  PlantU32(kObject, 0xFFFFFFFF);
  EXPECT_EQ(so::LockedValueInit(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), 0u);
  EXPECT_NE(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 12), 0x40000000u);
  so::LockedValueDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
}

TEST_F(OnlineMembersSmallClassesTest, TheGroupAnswersItsOwnAndTheNamedObjectsIdentity) {
  // No group is built at kObject, so the answers depend on the type asked about and not on the
  // object's contents.
  EXPECT_EQ(so::NamedObjectGroupIsKindOf(kObject, so::kNamedObjectGroupType), 1u);
  EXPECT_EQ(so::NamedObjectGroupIsKindOf(kObject, collections::NamedObjectType()), 1u);
  EXPECT_EQ(so::NamedObjectGroupIsKindOf(kObject, collections::TypedNamedObjectGetType(0)), 0u);
}

TEST_F(OnlineMembersSmallClassesTest, TheGroupReleasesEveryMemberThenItsNamedObjectPart) {
  constexpr uint32_t kMemberTable = 0x82605000;
  constexpr uint32_t kRelease =
      tavo::online::MethodRun(47, tavo::online::MethodGroup::kSmallMembers).Address(50);
  // Release is slot 2 of a member's table, hence +8. The members need nothing but this table
  // pointer in their first word.
  PlantU32(kMemberTable + 8, kRelease);
  std::vector<uint32_t> released;
  RegisterDouble<void(uint32_t)>(kRelease, [&](uint32_t member) { released.push_back(member); });
  PlantString(kText, "group");
  strings::DuplicateString(kWord + 0x40, kText);
  const uint32_t group = core::FrameworkNew(32, 0, 0);
  EXPECT_EQ(so::NamedObjectGroupInit(group, kWord + 0x40), group);
  EXPECT_EQ(ReadU32(group), so::NamedObjectGroupTable());
  // Slots 3 and 4 are called through the object's own table, which checks that the init installed
  // the type getter and the kind test there.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(3, group), so::kNamedObjectGroupType);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(4, group,
                                                                 collections::NamedObjectType()),
            1u);
  for (uint32_t member : {kFirst, kFirst + 0x10}) {
    PlantU32(member, kMemberTable);
    Append(group + 24, member);
  }
  // Flag 0 destroys the group but keeps its storage, so the words below can still be read; the
  // test then frees the 32 bytes itself.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, group, 0u), group);
  EXPECT_EQ(released, (std::vector<uint32_t>{kFirst, kFirst + 0x10}));
  EXPECT_EQ(ReadU32(group + 24), 0u);  // the list's head freed
  EXPECT_EQ(ReadU32(group + 4), 0u);   // the named object base destroyed
  core::FrameworkDelete(group);
}

TEST_F(OnlineMembersSmallClassesTest, TheLockedObjectFreesItsSectionAndItselfOnlyWithFlagBitZero) {
  for (uint32_t flags : {0u, 1u}) {
    const uint32_t object = core::FrameworkNew(12, 0, 0);
    PlantU32(object + 8, core::FrameworkAllocate(28, core::AllocationCategory::kCriticalSection));
    EXPECT_EQ(so::LockedObjectDelete(object, flags), object);
    // With flag 1 the object is already freed, so reading +8 or deleting it again would touch
    // released memory.
    if (flags == 0) {
      EXPECT_EQ(ReadU32(object + 8), 0u);
      core::FrameworkDelete(object);
    }
  }
}

TEST_F(OnlineMembersSmallClassesTest, TheStringPairDeleteKeepsThePairWithFlagsZero) {
  const uint32_t pair = vdk::crt::OperatorNew(8);
  collections::StringPairInit(pair);
  EXPECT_EQ(so::StringPairDelete(pair, 0), pair);
  // The first delete ended the pair's strings, so they must be built again before the second
  // delete ends them once more.
  collections::StringPairInit(pair);  // the memory kept: built again, then deleted with it
  EXPECT_EQ(so::StringPairDelete(pair, 1), pair);
}

TEST_F(OnlineMembersSmallClassesTest, TheHeldStringIsAssignedUnlessItHoldsTheSameCharacters) {
  PlantString(kText, "held");
  const uint32_t target = kWord;
  strings::DuplicateString(target, kText);
  // The word at +8 points to a string cell, and that cell in turn points to the characters.
  PlantU32(kObject + 8, target);
  const uint32_t before = ReadU32(target);
  so::SetHeldString(kObject, target);  // the very same characters: nothing changes
  EXPECT_EQ(ReadU32(target), before);
  PlantString(kText + 0x40, "new text");
  strings::DuplicateString(kWord + 0x10, kText + 0x40);
  so::SetHeldString(kObject, kWord + 0x10);
  EXPECT_EQ(ReadString(ReadU32(target)), "new text");
  // Equal text at a different address: the held string owns its own copy and does not share the
  // source's characters.
  EXPECT_NE(ReadU32(target), ReadU32(kWord + 0x10));
  PlantU32(kObject + 8, 0);
  so::SetHeldString(kObject, kWord + 0x10);  // no held string: nothing
}

TEST_F(OnlineMembersSmallClassesTest, TheHolderCollectionsAreEmptiedInPlace) {
  // Three intrusive lists (elements linked through their words 1 and 2) and a map.
  const uint32_t holder = kObject;
  for (uint32_t list : {holder, holder + 16, holder + 40}) {
    // The lists at +0, +16 and +40 get elements at kElements + 0, + 0x20 and + 0x50, which keeps
    // them from overlapping. They are planted memory, not heap blocks.
    const uint32_t element = kElements + (list - holder) * 2;
    PlantU32(list, element);
    // The single element is both first and last, so its two link words are 0 and the count is 1.
    PlantU32(list + 4, element);
    PlantU32(list + 8, 0);
    PlantU32(list + 12, 1);
    PlantU32(element + 4, 0);
    PlantU32(element + 8, 0);
  }
  // The map's head and count take the 8 bytes at +32 and +36, between the second and third lists.
  ASSERT_TRUE(collections::ContainerTreeInit(holder + 32));
  PlantU32(kWord, 5);
  collections::ContainerTreeInsertAt(holder + 32, ReadU32(holder + 32), true, kWord, 4);
  so::ClearHeldCollections(holder);
  for (uint32_t list : {holder, holder + 16, holder + 40}) EXPECT_EQ(ReadU32(list + 12), 0u);
  EXPECT_EQ(ReadU32(holder + 36), 0u);
  EXPECT_NE(ReadU32(holder + 32), 0u);  // the map's head stays
  // Clearing removed the entries but kept the head, so the map still has to be destroyed
  // separately.
  collections::ContainerTreeDestroy(holder + 32);
}

}  // namespace
