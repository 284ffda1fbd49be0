// The tagged base and the small classes beside it: tables, fields, code names, bound calls, the
// second owning holder and the deleting destructors.
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/objects/tagged_objects.h"
#include "online/online_methods.h"

namespace {

namespace fw = tavo::online::foundation;
namespace core = tavo::online::core_runtime;

// Exercises small guest-memory classes by planting words at fixed addresses, calling the
// foundation functions on them and reading the fields back. The objects that carry a table keep it
// in word 0, and slot 0 of that table holds the deleting destructor, which takes the object and a
// flag word. Planting 0xDEAD over word 0 lets a test see a class put its own table back. Where a
// call goes out through guest memory, a host double registered at kMethod records the arguments,
// so the tests can check who was called, with what and how often.
constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kSource = 0x82600040;
constexpr uint32_t kTable = 0x82610000;  // a test class's table
constexpr uint32_t kMethod = tavo::online::MethodBlockOf(42).Address(760);

class TaggedObjectsTest : public OnlineTest {};

TEST_F(TaggedObjectsTest, TaggedObjectStoresItsTableAndTag) {
  EXPECT_EQ(fw::TaggedObjectInit(kObject, 0x1234), kObject);
  EXPECT_EQ(ReadU32(kObject), fw::TaggedObjectTable());
  EXPECT_EQ(ReadU32(kObject + 4), 0x1234u);
  PlantU32(kObject, 0xDEAD);  // a derived class's table
  fw::TaggedObjectReset(kObject);
  EXPECT_EQ(ReadU32(kObject), fw::TaggedObjectTable());
  EXPECT_EQ(ReadU32(kObject + 4), 0x1234u);
}

TEST_F(TaggedObjectsTest, CodeNamesAreNineDistinctTextsTheNinthForEveryOtherCode) {
  // A set drops repeated texts, so eight entries after codes 1 to 8 prove that no two codes share
  // a name.
  std::set<std::string> names;
  for (uint32_t code = 1; code <= 8; ++code) {
    const uint32_t text = fw::CodeName(code);
    ASSERT_NE(text, 0u);
    names.insert(ReadString(text));
  }
  EXPECT_EQ(names.size(), 8u);
  const std::string other = ReadString(fw::CodeName(0));
  EXPECT_EQ(names.count(other), 0u);
  // 0, 9 and 0xFFFFFFFF lie on both sides of the range 1 to 8; equal addresses show that they
  // share one text, not just equal characters.
  EXPECT_EQ(fw::CodeName(9), fw::CodeName(0));
  EXPECT_EQ(fw::CodeName(0xFFFFFFFF), fw::CodeName(0));
}

TEST_F(TaggedObjectsTest, FlaggedValueInitCopyAndAssign) {
  // Dirty memory first: the zeros read below must then come from the init. The 24 bytes span the
  // table at +0, a byte at +4, a word at +8 and a 64-bit value at +16.
  for (uint32_t i = 0; i < 24; ++i)
    PlantU8(kObject + i, 0xEE);
  EXPECT_EQ(fw::FlaggedValueInit(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), fw::FlaggedValueTable());
  EXPECT_EQ(ReadU8(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  EXPECT_EQ(ReadU64(kObject + 16), 0u);

  // The source gets a word 0 that is no real table, so an assignment or copy that took over word 0
  // would show up as 0xAAAA.
  PlantU32(kSource, 0xAAAA);
  PlantU8(kSource + 4, 1);
  PlantU32(kSource + 8, 77);
  PlantU64(kSource + 16, 0x0102030405060708);
  EXPECT_EQ(fw::FlaggedValueAssign(kObject, kSource), kObject);
  EXPECT_EQ(ReadU32(kObject), fw::FlaggedValueTable());  // the table is not touched
  EXPECT_EQ(ReadU8(kObject + 4), 1u);
  EXPECT_EQ(ReadU32(kObject + 8), 77u);
  EXPECT_EQ(ReadU64(kObject + 16), 0x0102030405060708u);

  const auto before = ReadBytes(kObject, 24);
  fw::FlaggedValueAssign(kObject, kObject);
  EXPECT_EQ(ReadBytes(kObject, 24), before);

  // The target here was never initialised, so the copying init has to install the table itself and
  // cannot take it from the source.
  fw::FlaggedValueCopyInit(kObject + 64, kSource);
  EXPECT_EQ(ReadU32(kObject + 64), fw::FlaggedValueTable());
  EXPECT_EQ(ReadU64(kObject + 64 + 16), 0x0102030405060708u);
}

TEST_F(TaggedObjectsTest, ZeroWordAndTableOnlyObjectsInstallTheirTables) {
  // A nonzero word beforehand proves that the init writes the zero at +4.
  PlantU32(kObject + 4, 5);
  EXPECT_EQ(fw::ZeroWordObjectInit(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), fw::ZeroWordObjectTable());
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  fw::TableOnlyObjectInit(kSource);
  EXPECT_EQ(ReadU32(kSource), fw::TableOnlyObjectTable());
  EXPECT_NE(fw::TableOnlyObjectTable(), fw::ZeroWordObjectTable());
}

TEST_F(TaggedObjectsTest, ABoundCallPassesTheAdjustedObjectAndItsArgument) {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethod, [&](uint32_t self, uint32_t argument) {
    calls.emplace_back(self, argument);
    return 0x55u;
  });
  // The fields after the table are the object, the method's address, the adjustment and the
  // argument. Invoking adds the adjustment to the object, so the double sees 0x82700000 + 8 =
  // 0x82700008 with 42, and its result 0x55 comes back to the caller.
  EXPECT_EQ(fw::BoundCallInit(kObject, 0x82700000, kMethod, 8, 42), kObject);
  EXPECT_EQ(ReadU32(kObject), fw::BoundCallTable());
  EXPECT_EQ(ReadU32(kObject + 4), 0x82700000u);
  EXPECT_EQ(ReadU32(kObject + 8), kMethod);
  EXPECT_EQ(ReadU32(kObject + 12), 8u);
  EXPECT_EQ(ReadU32(kObject + 16), 42u);
  EXPECT_EQ(fw::BoundCallInvoke(kObject), 0x55u);
  // The sum wraps at 32 bits.
  fw::BoundCallInit(kObject, 0xFFFFFFFC, kMethod, 8, 1);
  fw::BoundCallInvoke(kObject);
  // In the second call 0xFFFFFFFC + 8 is 0x100000004, of which the low 32 bits, 4, reach the
  // method.
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0x82700008, 42}, {4, 1}}));
}

class OwningHolderBTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethod, [this](uint32_t object, uint32_t flags) {
      deleted_.emplace_back(object, flags);
      return object;
    });
    PlantU32(kTable, kMethod);
    PlantU32(kOwnedA, kTable);
    PlantU32(kOwnedB, kTable);
  }
  static constexpr uint32_t kOwnedA = 0x82620000;
  static constexpr uint32_t kOwnedB = 0x82620010;
  std::vector<std::pair<uint32_t, uint32_t>> deleted_;
};

TEST_F(OwningHolderBTest, ResetDeletesTheOldObjectBeforeOwningTheNew) {
  EXPECT_EQ(fw::OwningHolderBInit(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), fw::OwningHolderBTable());
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  fw::OwningHolderBReset(kObject, 0);  // empty: nothing to delete
  EXPECT_TRUE(deleted_.empty());
  fw::OwningHolderBReset(kObject, kOwnedA);
  EXPECT_TRUE(deleted_.empty());
  fw::OwningHolderBReset(kObject, kOwnedB);
  // Flag 1 asks the deleting destructor to free the object as well as destroy it. Only kOwnedA is
  // listed, since kOwnedB has just become the owned one.
  EXPECT_EQ(deleted_, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwnedA, 1}}));
  // Resetting to 0 is how a holder is emptied: kOwnedB is deleted as the second entry and the word
  // at +4 becomes 0.
  fw::OwningHolderBReset(kObject, 0);
  EXPECT_EQ(deleted_.size(), 2u);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
}

TEST_F(OwningHolderBTest, DestroyDeletesTheOwnedObjectAndKeepsTheWord) {
  fw::OwningHolderBInit(kObject);
  fw::OwningHolderBDestroy(kObject);
  EXPECT_TRUE(deleted_.empty());
  PlantU32(kObject + 4, kOwnedA);
  PlantU32(kObject, 0xDEAD);
  // Unlike a reset to 0, destroying leaves the owned address at +4. A holder that has been
  // destroyed must be initialised again before further use, or the stale word would be taken for
  // an owned object.
  fw::OwningHolderBDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject), fw::OwningHolderBTable());
  EXPECT_EQ(ReadU32(kObject + 4), kOwnedA);
  EXPECT_EQ(deleted_, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwnedA, 1}}));
}

TEST_F(TaggedObjectsTest, HeldReferenceReleaseReleasesThePointedObjectAndKeepsThePointer) {
  fw::RefCountedInit(kObject);
  // A count of 3 drops to 2, so the object stays alive and the test sees the decrement alone.
  PlantU32(kObject + 4, 3);
  PlantU32(kSource, kObject);
  fw::HeldReferenceRelease(kSource);
  EXPECT_EQ(ReadU32(kObject + 4), 2u);
  EXPECT_EQ(ReadU32(kSource), kObject);
}

TEST_F(TaggedObjectsTest, DeletingDestructorsPutTheirTableBackAndFreeOnFlagOne) {
  struct Case {
    const char* name;
    uint32_t (*init)(uint32_t);
    uint32_t (*destroy)(uint32_t, uint32_t);
    uint32_t (*table)();
  };
  const Case cases[] = {
      {"FlaggedValue", fw::FlaggedValueInit, fw::FlaggedValueDeletingDestructor,
       fw::FlaggedValueTable},
      {"ZeroWordObject", fw::ZeroWordObjectInit, fw::ZeroWordObjectDeletingDestructor,
       fw::ZeroWordObjectTable},
      {"OwningHolderB", fw::OwningHolderBInit, fw::OwningHolderBDeletingDestructor,
       fw::OwningHolderBTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Real heap blocks are needed here because flag 1 hands the object back to the framework's
    // allocator; 24 bytes hold the largest of the three classes.
    const uint32_t object = core::FrameworkNew(24, 0, 0);
    ASSERT_NE(object, 0u);
    c.init(object);
    PlantU32(object, 0xDEAD);
    // Flag 0 destroys without freeing, so the block can still be read on the next line and passed
    // to the second call. After flag 1 only the returned address may be compared, not the memory
    // behind it.
    EXPECT_EQ(c.destroy(object, 0), object);
    EXPECT_EQ(ReadU32(object), c.table());
    EXPECT_EQ(c.destroy(object, 1), object);  // freed: the checking heap would see a bad free
  }
  // TaggedObject stands outside the table of cases because its init also takes a tag and does not
  // match the init pointer's type.
  const uint32_t tagged = core::FrameworkNew(8, 0, 0);
  fw::TaggedObjectInit(tagged, 1);
  EXPECT_EQ(fw::TaggedObjectDeletingDestructor(tagged, 1), tagged);
}

TEST_F(TaggedObjectsTest, EachTableHoldsItsOwnDeletingDestructorInSlotZero) {
  struct Case {
    const char* name;
    uint32_t (*table)();
    uint32_t destructor;
  };
  const Case cases[] = {
      {"TaggedObject", fw::TaggedObjectTable, fw::kTaggedObjectDeletingDestructorEntry.kAddress},
      {"FlaggedValue", fw::FlaggedValueTable, fw::kFlaggedValueDeletingDestructorEntry.kAddress},
      {"ZeroWordObject", fw::ZeroWordObjectTable,
       fw::kZeroWordObjectDeletingDestructorEntry.kAddress},
      {"TableOnlyObject", fw::TableOnlyObjectTable,
       fw::kTableOnlyObjectDeletingDestructorEntry.kAddress},
      {"BoundCall", fw::BoundCallTable, fw::kBoundCallDeletingDestructorEntry.kAddress},
      {"OwningHolderB", fw::OwningHolderBTable, fw::kOwningHolderBDeletingDestructorEntry.kAddress},
  };
  std::set<uint32_t> tables;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t table = c.table();
    ASSERT_NE(table, 0u);
    tables.insert(table);
    EXPECT_EQ(ReadU32(table), c.destructor);
    // Through the slot with flag 0: the table back on an object whose word 0 a derived class
    // overwrote, nothing freed (word 4 zero: an owning holder owns nothing).
    PlantU32(kObject, 0xDEAD);
    PlantU32(kObject + 4, 0);
    // The call goes through the address read from guest memory, so it also proves that the slot's
    // value can be called and leads to the destructor of that class.
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(table), kObject, 0u), kObject);
    EXPECT_EQ(ReadU32(kObject), table);
  }
  // As many distinct tables as cases means that no two classes share one.
  EXPECT_EQ(tables.size(), std::size(cases));
}

}  // namespace
