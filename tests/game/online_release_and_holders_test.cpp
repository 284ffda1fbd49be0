// Release operations and holders: close-and-delete through the slots, the deleter and owning
// holders, bound callbacks and the release forms.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/classes/class_tables.h"
#include "online/foundation/classes/release_and_holders.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace fw = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
using namespace tavo::test::online_members;

using ReleaseAndHoldersTest = MembersTest;

// The call is given the address of a word that holds the object, not the object itself, so
// kPointer is planted to point at kObject, and the object's first word names the class table whose
// slots are called. The trailing 1 in the recorded delete is the flag passed to the deleting
// destructor.
TEST_F(ReleaseAndHoldersTest, CloseAndDeleteCallsTheCloseThenTheDeletingDestructor) {
  PlantU32(kObject, kTable);
  PlantU32(kPointer, kObject);
  fw::CloseAndDeleteObject(0, kPointer);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"close " + Id(kObject), "delete " + Id(kObject) + " 1"}));
}

TEST_F(ReleaseAndHoldersTest, CloseIfActiveClosesOnlyForAnActiveOwnerAndSkipsANullObject) {
  PlantU32(kObject, kTable);
  PlantU32(kPointer, kObject);
  PlantU32(kOther + 12, 1);  // the owner's state: not 2
  fw::CloseIfActiveAndDelete(kOther, kPointer);
  // With the owner's state at 1 the close is skipped but the object is still deleted, so the state
  // decides about the close and not about the delete.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + Id(kObject) + " 1"}));
  g_calls.clear();
  PlantU32(kOther + 12, 2);
  fw::CloseIfActiveAndDelete(kOther, kPointer);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"close " + Id(kObject), "delete " + Id(kObject) + " 1"}));
  g_calls.clear();
  PlantU32(kPointer, 0);
  for (const uint32_t state : {1u, 2u}) {  // a null object is neither closed nor deleted
    PlantU32(kOther + 12, state);
    fw::CloseIfActiveAndDelete(kOther, kPointer);
    EXPECT_TRUE(g_calls.empty()) << "owner state " << state;
  }
}

TEST_F(ReleaseAndHoldersTest, HoldersDeleteWhatTheyOwnAndBoundCallbacksAdjustTheObject) {
  fw::DeleterHolderInit(kOther, kObject);
  // A deleter holder is two words: the address of the deleter at +0 and the object at +4.
  EXPECT_EQ(ReadU32(kOther), fw::CloseAndDeleteObjectAddress());
  EXPECT_EQ(ReadU32(kOther + 4), kObject);
  // The deleter reached through its address, as its users call it.
  PlantU32(kObject, kTable);
  PlantU32(kPointer, kObject);
  vdk::guest::Call<void(uint32_t, uint32_t)>(ReadU32(kOther), 0u, kPointer);
  // Both the close and the delete, as in the direct call of the first test.
  EXPECT_EQ(g_calls.size(), 2u);
  g_calls.clear();

  fw::OwningHolderInit(kOther);
  EXPECT_EQ(ReadU32(kOther + 4), 0u);
  fw::OwningHolderDestroy(kOther);  // nothing owned: no call
  EXPECT_TRUE(g_calls.empty());
  // The object is planted straight into the holder's second word. Destroying the holder then
  // deletes it without closing it first, unlike the deleter above.
  PlantU32(kOther + 4, kObject);
  fw::OwningHolderDestroy(kOther);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + Id(kObject) + " 1"}));
  EXPECT_EQ(ReadU32(kOther), fw::SmallClassTable(fw::SmallClass::kOwningHolder));

  // A bound callback is a method address followed by an offset that is added to the object before
  // the call: kObject with 0x10 arrives as kObject + 0x10, and the method's answer, 77, is handed
  // back.
  PlantU32(kPointer, Method(1));
  PlantU32(kPointer + 4, 0x10);
  g_answer = 77;
  EXPECT_EQ(fw::InvokeBoundCallback(kPointer, kObject), 77u);
  EXPECT_EQ(g_calls.back(), "close " + Id(kObject + 0x10));
}

TEST_F(ReleaseAndHoldersTest, ReleaseFormsDropOneReference) {
  // The object has to come from the framework allocator because its last release frees it. The
  // count at +4 starts at 1, rises to 3 with the two AddRefs, and then falls to 2, 1 and 0.
  const uint32_t object = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(object);
  fw::RefCountedAddRef(object);
  fw::RefCountedAddRef(object);
  fw::ReleaseFunctor(0, object);
  EXPECT_EQ(ReadU32(object + 4), 2u);
  fw::ReleaseSelf(object);
  EXPECT_EQ(ReadU32(object + 4), 1u);
  fw::ReleaseSelf(object);  // the last reference: the object is freed
}

}  // namespace
