// Releases and deleting destructors: object arrays, sized blocks, the destructor shapes, the
// owning holders and the classes that give up a counted reference.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/classes/dual_base_object.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/objects/tagged_objects.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/memory/counted_reference_holders.h"
#include "online/strings/memory/owning_holders.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace found = tavo::online::foundation;
namespace str = tavo::online::strings;

// Builds guest objects word by word, gives them to the release functions and deleting destructors,
// and then asks the process heap which blocks are still allocated. Destructors run with flags 0,
// which tears the object down but leaves its block, or with flags 1, which also releases the
// block. After flags 0 the test still owns the block and gives it back itself or through a second
// call. TearDown follows each test and expects that no release named a category other than its
// allocation's.
class OnlineMemoryDeletionTest : public OnlineTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(core::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  // A framework pointer lies 4 bytes past the start of its heap block, hence the subtraction.
  // Blocks from vdk::crt::OperatorNew have no such offset and must be asked about directly.
  bool Live(uint32_t pointer) { return vdk::heap::ProcessHeap()->IsLive(pointer - 4); }
  // A reference-counted object (FrameworkNew) with `count` references.
  uint32_t NewCounted(uint32_t count) {
    // The count at +4 is overwritten after RefCountedInit, so the order matters. The caller then
    // has `count` references to account for.
    const uint32_t object = core::FrameworkNew(8, 0, 0);
    found::RefCountedInit(object);
    PlantU32(object + 4, count);
    return object;
  }
  // Goes through the table in the object's first word, so that word must hold a table before the
  // call. This checks the table entry as well as the function behind it.
  uint32_t CallSlot0(uint32_t object, uint32_t flags) {
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, flags);
  }
};

TEST_F(OnlineMemoryDeletionTest, ObjectArraysAndSizedBlocksGoBackWithTheirCategories) {
  // 28 bytes: one word for the count and three elements of 8 bytes.
  const uint32_t array = core::FrameworkNewArray(4 + 3 * 8, 0, 0);
  PlantU32(array, 3);
  str::ObjectArrayFree(array);  // the count word's address: the array minus 4
  EXPECT_FALSE(Live(array));
  str::ObjectArrayFree(0);

  const uint32_t block = core::FrameworkAllocate(4 + 10, core::AllocationCategory::kSized);
  // The release takes the address of the data, 4 past the framework pointer, so the heap block
  // starts 8 bytes before the argument.
  str::SizedBlockFree(block + 4);
  EXPECT_FALSE(Live(block));
  str::SizedBlockFree(0);  // nothing
}

TEST_F(OnlineMemoryDeletionTest, TheShapesDestroyInPlaceOnFlagZeroAndReleaseOnFlagOne) {
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    const uint32_t twelve = core::FrameworkNew(48, 0, 0);
    // Nonzero patterns from 0x11111111 up to 0xCCCCCCCC, so a zero read later can only come from
    // the destructor's clearing.
    for (uint32_t i = 0; i < 12; ++i)
      PlantU32(twelve + 4 * i, 0x11111111u * (i + 1));
    // The address is returned even when the block has gone back; with flags 1 it may be compared
    // but no longer read.
    EXPECT_EQ(str::DeleteClearingTwelveWords(twelve, flags), twelve);
    EXPECT_EQ(Live(twelve), flags == 0);
    if (flags == 0) {
      for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(ReadU32(twelve + 4 * i), 0u) << i;
      core::FrameworkDelete(twelve);
    }
    const uint32_t pooled = core::FrameworkAllocate(20, core::AllocationCategory::kPoolChunk);
    EXPECT_EQ(str::DeletePoolCodeObject(pooled, flags), pooled);
    EXPECT_EQ(Live(pooled), flags == 0);
    // The category has to be named here: FrameworkDelete releases as category 3, which would be
    // refused for a pool chunk and make TearDown fail.
    if (flags == 0) core::FrameworkRelease(pooled, core::AllocationCategory::kPoolChunk);
  }
}

TEST_F(OnlineMemoryDeletionTest, TheListHolderClearsItsListAndGoesBackToOperatorDelete) {
  const uint32_t holder = vdk::crt::OperatorNew(20);
  // The elements are planted memory, not heap blocks, so clearing the list must only unlink them.
  constexpr uint32_t kFirst = 0x82610000;
  constexpr uint32_t kSecond = 0x82610020;
  // The list at +4 {head, tail, end, count}; the elements' links in their words 3 and 4.
  PlantU32(holder + 4, kFirst);
  PlantU32(holder + 8, kSecond);
  PlantU32(holder + 12, 0);
  PlantU32(holder + 16, 2);
  // The word at +8 is the next link and the one at +12 the previous link; 0 ends the list on both
  // sides.
  PlantU32(kFirst + 8, kSecond);
  PlantU32(kFirst + 12, 0);
  PlantU32(kSecond + 8, 0);
  PlantU32(kSecond + 12, kFirst);
  EXPECT_EQ(str::IntrusiveListHolderDelete(holder, 0), holder);
  EXPECT_EQ(ReadU32(holder + 4), 0u);
  EXPECT_EQ(ReadU32(holder + 16), 0u);
  EXPECT_EQ(ReadU32(kFirst + 8), 0u);
  EXPECT_EQ(ReadU32(kSecond + 12), 0u);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(holder));
  // The second call meets a list that is already empty and only has the holder left to release.
  str::IntrusiveListHolderDelete(holder, 1);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(holder));
}

TEST_F(OnlineMemoryDeletionTest, TheCipherHolderDeletesWhatItOwns) {
  const uint32_t owned = core::FrameworkNew(4, 0, 0);
  found::TableOnlyObjectInit(owned);
  const uint32_t holder = core::FrameworkNew(8, 0, 0);
  PlantU32(holder, str::CipherHolderTable());
  PlantU32(holder + 4, owned);
  EXPECT_EQ(CallSlot0(holder, 1), holder);
  EXPECT_FALSE(Live(owned));
  EXPECT_FALSE(Live(holder));

  // Without an owned object only the holder goes.
  const uint32_t empty = core::FrameworkNew(8, 0, 0);
  PlantU32(empty, str::CipherHolderTable());
  PlantU32(empty + 4, 0);
  EXPECT_EQ(str::CipherHolderDelete(empty, 1), empty);
  EXPECT_FALSE(Live(empty));
}

TEST_F(OnlineMemoryDeletionTest, TheThreeMemberOwnerStartsWithItsDefaultMembers) {
  DrivenCounter counter;
  // The value needs more than 32 bits, so the stamp shows the cut: 0x123456789 is stored as
  // 0x23456789. It is set before TripleOwnerInit, which takes the stamp.
  counter.SetFrameworkTime(0x123456789ull);
  const uint32_t owner = core::FrameworkNew(16, 0, 0);
  EXPECT_EQ(str::TripleOwnerInit(owner), owner);
  EXPECT_EQ(ReadU32(owner), found::LoggerTable());
  // Both addresses are read now because the owner's words are gone once it is deleted.
  const uint32_t first = ReadU32(owner + 4);
  const uint32_t second = ReadU32(owner + 8);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(ReadU32(owner + 12), 0u);
  EXPECT_EQ(ReadU32(first), str::TripleOwnerFirstMemberTable());
  EXPECT_EQ(ReadU32(second), str::TripleOwnerStampedMemberTable());
  EXPECT_EQ(ReadU32(second + 4), 0u);
  EXPECT_EQ(ReadU32(second + 8), 0u);
  EXPECT_EQ(ReadU32(second + 12), 0x23456789u);  // the time's low 32 bits
  // The owner's deleting destructor deletes both members and itself.
  CallSlot0(owner, 1);
  EXPECT_FALSE(Live(first));
  EXPECT_FALSE(Live(second));
  EXPECT_FALSE(Live(owner));
}

TEST_F(OnlineMemoryDeletionTest, AThreeMemberOwnerWhoseSecondMemberFailsKeepsTheFirst) {
  // Tables and the allocator first, so that the next two heap requests are the members.
  found::LoggerTable();
  str::TripleOwnerFirstMemberTable();
  str::TripleOwnerStampedMemberTable();
  const uint32_t owner = core::FrameworkNew(16, 0, 0);
  // The count starts here, after the owner's own allocation: request 1 is the first member,
  // request 2 the stamped one, which fails.
  vdk::heap::ProcessHeap()->FailNthAllocation(2);
  str::TripleOwnerInit(owner);
  EXPECT_NE(ReadU32(owner + 4), 0u);
  EXPECT_EQ(ReadU32(owner + 8), 0u);
  EXPECT_EQ(ReadU32(owner + 12), 0u);
  // The destructor must cope with an owner whose second and third members are 0.
  CallSlot0(owner, 1);
}

TEST_F(OnlineMemoryDeletionTest, AMessageStreamGivesUpItsBuffer) {
  struct Case {
    uint32_t holders;
    bool survives;
  };
  // With one holder the stream has the last reference and the buffer goes; with two the count
  // falls to 1 and the test gives up the other.
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.holders);
    const uint32_t buffer = NewCounted(c.holders);
    const uint32_t stream = core::FrameworkNew(12, 0, 0);
    // The stream gets no table, so its destructor is called directly and not through slot 0.
    PlantU32(stream, 0);
    PlantU32(stream + 4, buffer);
    PlantU32(stream + 8, 5);
    EXPECT_EQ(str::MessageStreamDelete(stream, 0), stream);
    // The cleared word keeps the second delete below from releasing the same reference again.
    EXPECT_EQ(ReadU32(stream + 4), 0u);
    EXPECT_TRUE(Live(stream));
    EXPECT_EQ(Live(buffer), c.survives);
    if (c.survives) {
      EXPECT_EQ(ReadU32(buffer + 4), 1u);
      found::RefCountedReleaseCall(buffer);
    }
    str::MessageStreamDelete(stream, 1);  // no buffer any more: only the stream goes
    EXPECT_FALSE(Live(stream));
  }
}

TEST_F(OnlineMemoryDeletionTest, TheCountedReferenceBaseReleasesItsHeldReference) {
  // One reference passes to the object and one stays with the test, so the count can still be read
  // after the object is deleted.
  const uint32_t held = NewCounted(2);
  const uint32_t object = core::FrameworkNew(12, 0, 0);
  EXPECT_EQ(str::OwnedReferenceBaseInit(object, held), object);
  EXPECT_EQ(ReadU32(object), str::OwnedReferenceBaseTable());
  EXPECT_EQ(ReadU32(object + 4), 1u);
  EXPECT_EQ(ReadU32(held + 4), 2u);  // held as it was, no reference added
  // The last Release of the object deletes it (slot 0, flags 1) and gives the reference up.
  found::RefCountedReleaseCall(object);
  EXPECT_FALSE(Live(object));
  EXPECT_EQ(ReadU32(held + 4), 1u);

  // With flags 0 and no held reference: destroyed in place, nothing released.
  const uint32_t bare = core::FrameworkNew(12, 0, 0);
  str::OwnedReferenceBaseInit(bare, 0);
  EXPECT_EQ(str::OwnedReferenceBaseDelete(bare, 0), bare);
  EXPECT_EQ(ReadU32(bare + 4), 0u);  // count 0
  EXPECT_TRUE(Live(bare));
  core::FrameworkDelete(bare);
  found::RefCountedReleaseCall(held);
  EXPECT_FALSE(Live(held));
}

TEST_F(OnlineMemoryDeletionTest, TheLastReleaseOfADualBaseObjectDeletesTheWholeObject) {
  const uint32_t object = core::FrameworkNew(16, 0, 0);
  found::DualBaseObjectInit(object);
  EXPECT_EQ(ReadU32(object + 12), 1u);
  // The second base starts at +8 with its count at +12. The release is given that inner address,
  // yet the block can only go back from the object's start, 8 bytes lower.
  found::RefCountedReleaseCall(object + 8);
  EXPECT_FALSE(Live(object));
}

}  // namespace
