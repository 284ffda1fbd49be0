// The foundation's table-only classes: each class's own table and slot 0, the flag objects, the
// counted stubs and the value cell, the dual-base object and the float settings.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/classes/class_tables.h"
#include "online/foundation/classes/counted_stubs.h"
#include "online/foundation/classes/dual_base_object.h"
#include "online/foundation/classes/flag_objects.h"
#include "online/foundation/classes/float_settings.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace fw = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
using namespace tavo::test::online_members;

using ClassTablesTest = MembersTest;

// The flag byte at +4 is planted as 1 beforehand, so reading 0 afterwards proves that the init
// wrote it.
TEST_F(ClassTablesTest, FlagObjectsInstallTheirTablesAndAClearFlag) {
  PlantU8(kObject + 4, 1);
  fw::FlagObjectInit(kObject);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kFlagObject));
  EXPECT_EQ(ReadU8(kObject + 4), 0u);
  // The reset moves the same object from its own table back to the base's. The comparison at the
  // end makes sure the two tables differ, without which this step would prove nothing.
  fw::FlagObjectBaseReset(kObject);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kFlagObjectBase));
  PlantU8(kOther + 4, 1);
  fw::FlagRecordInit(kOther);
  EXPECT_EQ(ReadU32(kOther), fw::SmallClassTable(fw::SmallClass::kFlagRecord));
  EXPECT_EQ(ReadU8(kOther + 4), 0u);
  EXPECT_NE(fw::SmallClassTable(fw::SmallClass::kFlagObject),
            fw::SmallClassTable(fw::SmallClass::kFlagObjectBase));
}

// One object is initialised again and again, so each init has to overwrite what the one before it
// left.
TEST_F(ClassTablesTest, CountedStubsAndTheValueCellSetTheirFields) {
  PlantU32(kObject + 4, 0xEE);
  fw::CountedStubWithLimitInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 100u);
  // Turns the limit of 100 at +8 into 0xFFFFFFFF and clears the word after it.
  fw::CountedStubWithIndexInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 8), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kObject + 12), 0u);
  PlantU32(kOther + 4, 5);
  PlantU32(kOther + 8, 6);
  PlantU32(kOther + 12, 7);
  // The copy takes over all three words, the count of 5 included, instead of starting a new count.
  // The table word of kOther is not planted, so the table has to come from the init.
  fw::CountedStubWithIndexCopyInit(kObject, kOther);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kCountedStubWithIndex));
  EXPECT_EQ(ReadU32(kObject + 4), 5u);
  EXPECT_EQ(ReadU32(kObject + 8), 6u);
  EXPECT_EQ(ReadU32(kObject + 12), 7u);
  // Unlike the two stubs, whose count starts at 0, a value cell starts with one reference.
  fw::CountedValueCellInit(kObject, 42);
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  EXPECT_EQ(ReadU32(kObject + 8), 42u);
}

TEST_F(ClassTablesTest, EachSmallClassHasItsOwnTableWhoseSlotZeroFreesTheObject) {
  std::vector<uint32_t> tables;
  for (uint32_t n = 0; n < static_cast<uint32_t>(fw::SmallClass::kCount); ++n) {
    const auto cls = static_cast<fw::SmallClass>(n);
    const uint32_t table = fw::SmallClassTable(cls);
    ASSERT_NE(table, 0u);
    // Compares with the tables of all earlier classes, so any two classes sharing one would fail.
    for (const uint32_t other : tables)
      EXPECT_NE(table, other) << n;
    tables.push_back(table);
    if (cls == fw::SmallClass::kDualBaseInterface) continue;  // deleted through its counted part
    const uint32_t object = core::FrameworkAllocate(32, core::AllocationCategory::kObject);
    PlantU32(object + 4, 0);  // an owning holder owns nothing
    fw::SmallClassReset(object, cls);
    // Slot 0 with flag 0 keeps the storage, with flag 1 frees it (checked by the heap).
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 0u)), object);
    // Readable only because flag 0 left the storage in place; the call after it gives the storage
    // back.
    EXPECT_EQ(ReadU32(object), table);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
  }
}

// The object has two tables: the interface's at +0 and the counted part's at +8, with the count at
// +12.
TEST_F(ClassTablesTest, DualBaseObjectsDieWithTheirLastReference) {
  const uint32_t object = core::FrameworkAllocate(16, core::AllocationCategory::kObject);
  fw::DualBaseObjectInit(object);
  EXPECT_EQ(ReadU32(object), fw::SmallClassTable(fw::SmallClass::kDualBaseInterface));
  EXPECT_EQ(ReadU32(object + 8), fw::DualBaseObjectCountedTable());
  EXPECT_EQ(ReadU32(object + 12), 1u);
  // Reference calls take the address of the counted part, not the object's start. The count goes
  // 1, 2, 1 and then 0.
  fw::RefCountedAddRefCall(object + 8);
  fw::RefCountedReleaseCall(object + 8);
  EXPECT_EQ(ReadU32(object + 12), 1u);
  fw::RefCountedReleaseCall(object + 8);  // frees the whole object: checked by the heap
}

TEST_F(ClassTablesTest, FloatSettingsStartAtTheDefault) {
  fw::FloatSettingInit(kObject, fw::SmallClass::kFloatSettingB);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kFloatSettingB));
  // Set by the init to all ones, apart from the value itself, which is the float at +24.
  EXPECT_EQ(ReadU32(kObject + 12), 0xFFFFFFFFu);
  EXPECT_EQ(ReadFloat(kObject + 24), 0.0f);
  fw::FloatSettingSet(kObject, 2.5f);
  EXPECT_EQ(ReadFloat(kObject + 24), 2.5f);
  EXPECT_EQ(fw::FloatSettingGet(kObject), 2.5f);
}

}  // namespace
