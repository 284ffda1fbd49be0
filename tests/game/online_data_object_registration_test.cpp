// Data-object registration and usage counts: the per-instance list (newest first, once per
// object), first acquisitions running the set-up slot once and copying the set-up value, release
// emptying the list, a looping list ending its walk, and two instances keeping lists of their
// own. The built-in blocks' lengths and places.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/online_methods.h"
#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/instances/data_object_registration.h"
#include "online/protocol_types/instances/data_objects.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"

namespace data_object_registration_test {

namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

// The test's class of data objects: slot 0 the base's deleting destructor, slot 1 a double.
constexpr uint32_t kSetUp = tavo::online::MethodRun(51, tavo::online::MethodGroup::kSmallMembers)
                                .Address(63);
constexpr uint32_t kTable = 0x82640000;
constexpr uint32_t kObjects = 0x82641000;  // 20-byte objects, 0x20 apart
constexpr uint32_t kWord = 0, kRegistered = 4, kNext = 8, kFlag = 12;  // after the table

class DataObjectRegistrationTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kTable, ReadU32(pt::DataObjectBaseTable()));
    PlantU32(kTable + 4, kSetUp);
    RegisterDouble<void(uint32_t)>(kSetUp, [this](uint32_t object) { set_ups_.push_back(object); });
  }
  uint32_t MakeObject(uint32_t index, uint8_t flag = 1) {
    const uint32_t object = kObjects + 0x20 * index;
    pt::ConstructDataObjectBase(object, flag);
    PlantU32(object, kTable);
    return object;
  }
  uint32_t Field(uint32_t object, uint32_t field) const {
    return field == kRegistered || field == kFlag ? ReadU8(object + 4 + field)
                                                  : ReadU32(object + 4 + field);
  }
  uint32_t Head() const { return pt::GetPerInstanceValue(pt::DataObjectListHeadVariable()); }

  std::vector<uint32_t> set_ups_;
};

TEST_F(DataObjectRegistrationTest, ObjectsAreListedOnceNewestFirst) {
  const uint32_t a = MakeObject(0), b = MakeObject(1);
  pt::RegisterDataObject(a);
  pt::RegisterDataObject(b);
  pt::RegisterDataObject(a);
  EXPECT_EQ(Head(), b);
  EXPECT_EQ(Field(b, kNext), a);
  EXPECT_EQ(Field(a, kNext), 0u);
  EXPECT_EQ(Field(a, kRegistered), 1u);
  pt::AcquireAllDataObjects();
  EXPECT_EQ(set_ups_, (std::vector<uint32_t>{b, a}));
}

TEST_F(DataObjectRegistrationTest, OnlyTheFirstAcquisitionRunsTheSetUpAndCopiesTheValue) {
  const uint32_t a = MakeObject(0, 1), b = MakeObject(1, 0);
  pt::RegisterDataObject(a);
  pt::RegisterDataObject(b);
  EXPECT_EQ(pt::GetPerInstanceValue(pt::SetupValueVariable()), 2u);
  pt::AcquireAllDataObjects();
  pt::StoreCurrentWordValue(pt::SetupValueVariable(), 5);
  pt::AcquireAllDataObjects();
  EXPECT_EQ(set_ups_.size(), 2u);
  EXPECT_EQ(Field(a, kWord), 2u);
  EXPECT_EQ(Field(b, kWord), 2u);
  // The copy happened at a's first acquisition only, when the set-up value was 2.
  EXPECT_EQ(pt::GetPerInstanceValue(pt::AcquiredSetupValueVariable()), 2u);
  pt::ResetInstanceWordA();
  EXPECT_EQ(pt::GetPerInstanceValue(pt::SetupValueVariable()), 2u);
}

TEST_F(DataObjectRegistrationTest, ReleaseTakesAUseBackAndEmptiesTheList) {
  const uint32_t a = MakeObject(0), b = MakeObject(1);
  pt::RegisterDataObject(a);
  pt::RegisterDataObject(b);
  pt::AcquireAllDataObjects();
  pt::ReleaseAllDataObjects();
  EXPECT_EQ(Head(), 0u);
  for (uint32_t object : {a, b}) {
    EXPECT_EQ(Field(object, kWord), 0u);
    EXPECT_EQ(Field(object, kRegistered), 0u);
    EXPECT_EQ(Field(object, kNext), 0u);
  }
  pt::AcquireAllDataObjects();
  EXPECT_EQ(set_ups_.size(), 2u);
  // Registered again, the next first acquisition runs the set-up again.
  pt::RegisterDataObject(a);
  pt::AcquireAllDataObjects();
  EXPECT_EQ(set_ups_.size(), 3u);
  EXPECT_EQ(pt::DropDataObjectUse(a), 0u);
  pt::ClearDataObjectLink(a);
  EXPECT_EQ(Field(a, kRegistered), 0u);
}

TEST_F(DataObjectRegistrationTest, ALoopingListEndsItsWalks) {
  const uint32_t a = MakeObject(0), b = MakeObject(1);
  pt::RegisterDataObject(a);
  pt::RegisterDataObject(b);
  PlantU32(a + 4 + kNext, b);  // a's link back to b: a loop of two
  pt::AcquireAllDataObjects();
  EXPECT_EQ(Field(a, kWord), 1u);
  EXPECT_EQ(Field(b, kWord), 1u);
  pt::UnregisterAllDataObjects();
  EXPECT_EQ(Head(), 0u);
  EXPECT_EQ(Field(a, kNext), 0u);
}

TEST_F(DataObjectRegistrationTest, EachInstanceKeepsAListOfItsOwn) {
  ser::SetFrameworkInstanceCount(2);
  const uint32_t a = MakeObject(0), b = MakeObject(1);
  ser::SetCurrentInstance(1);
  pt::RegisterDataObject(b);
  EXPECT_EQ(Head(), b);
  ser::SetCurrentInstance(0);
  EXPECT_EQ(Head(), 0u);
  pt::RegisterDataObject(a);
  pt::AcquireAllDataObjects();
  EXPECT_EQ(set_ups_, (std::vector<uint32_t>{a}));
  ser::SetCurrentInstance(1);
  EXPECT_EQ(Head(), b);
  pt::ReleaseAllDataObjects();
  ser::SetCurrentInstance(0);
  EXPECT_EQ(Head(), a);
  ser::LeaveMultiInstanceMode();
}

TEST_F(DataObjectRegistrationTest, TheBuiltInBlocksLieBackToBack) {
  const uint32_t a = pt::BuiltinBlockA();
  ASSERT_NE(a, 0u);
  EXPECT_EQ(pt::BuiltinBlockB(), a + 1296);
  EXPECT_EQ(ReadU8(a + 1295), 0u);
  EXPECT_NE(ReadU8(a + 1294), 0u);
  EXPECT_EQ(ReadU8(a + 1296 + 495), 0u);
  EXPECT_NE(ReadU8(a + 1296 + 494), 0u);
  const uint32_t p = pt::ProtocolDataBlock();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(ReadU8(p + 2743), 0u);
  EXPECT_NE(ReadU8(p + 2742), 0u);
}

}  // namespace data_object_registration_test
