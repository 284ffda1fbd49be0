// Per-instance values as a thread reads them: the sixteen kind-settings records and their
// defaults, the element of a thread's instance, the framework's 16-bit setting, and the
// settings-entry variable's destructor.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/objects/global_registry.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace fw = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

constexpr uint32_t kVariable = 0x82600000;  // a settings-entry variable (192 bytes)
constexpr uint32_t kDefaults = 0x82600100;  // an 88-byte entry

class OnlineInstancesValuesTest : public OnlineTest {
 protected:
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineInstancesValuesTest, SixteenKindsStartWithTheDefaults) {
  uint32_t previous = 0;
  for (uint32_t kind = 0; kind < 16; ++kind) {
    const uint32_t entry = ser::GetPacketKindSettings(kind);
    ASSERT_NE(entry, 0u) << kind;
    EXPECT_NE(entry, previous);
    previous = entry;
    EXPECT_EQ(ReadU8(entry), 0) << kind;           // check seed
    EXPECT_EQ(ReadU32(entry + 4), 0u) << kind;     // transform stage
    EXPECT_EQ(ReadU32(entry + 8), 0u) << kind;     // payload filter
    EXPECT_EQ(ReadU8(entry + 20), 0) << kind;      // the grouping switch
    EXPECT_EQ(ReadU32(entry + 40), 20u) << kind;
    EXPECT_EQ(ReadU32(entry + 44), 1000u) << kind;
    EXPECT_EQ(ReadU32(entry + 48), 5000u) << kind;
    EXPECT_EQ(ReadU32(entry + 52), 8u) << kind;    // sequence window size
    EXPECT_EQ(ReadU32(entry + 64), 50u) << kind;
    EXPECT_EQ(ReadU32(entry + 68), 250u) << kind;
    EXPECT_EQ(ReadU32(entry + 72), 50u) << kind;
    EXPECT_EQ(ReadU8(entry + 77), 1) << kind;
    EXPECT_EQ(ReadU8(entry + 78), 0) << kind;
    EXPECT_EQ(ReadU8(entry + 79), 1) << kind;
    EXPECT_EQ(ReadU32(entry + 80), 0u) << kind;    // high-water mark
    EXPECT_EQ(ReadU32(entry + 84), 0u) << kind;    // low-water mark
  }
  EXPECT_EQ(ser::GetPacketKindSettings(16), 0u);
}

TEST_F(OnlineInstancesValuesTest, AThreadOfAnInstanceReadsItsElement) {
  const uint32_t inline_entry = ser::GetPacketKindSettings(5);
  ASSERT_TRUE(ser::SetCurrentInstance(2) == false);  // single-instance mode
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t record = str::KindSettingsRecordOf(5);
  const uint32_t values = ReadU32(record + 8);
  ASSERT_NE(values, 0u);
  EXPECT_EQ(ser::GetPacketKindSettings(5), inline_entry);  // instance 0
  ASSERT_TRUE(ser::SetCurrentInstance(2));
  EXPECT_EQ(ser::GetPacketKindSettings(5), values + 2 * 88);
  EXPECT_EQ(ReadU32(values + 2 * 88 + 40), 20u);
  // An object naming kind 5 in its second word reads the same entry.
  PlantU32(0x82610004, 5);
  EXPECT_EQ(ser::GetIndexedInstanceEntry(0x82610000), values + 2 * 88);

  // With the switch clear every thread reads the inline entry, whatever it selected.
  str::SetMultiInstanceMode(0);
  EXPECT_EQ(ser::GetPacketKindSettings(5), inline_entry);
  str::SetMultiInstanceMode(1);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(OnlineInstancesValuesTest, TheShortSettingIsKeptPerInstance) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ser::SetInstanceShortSetting(0x1234);
  EXPECT_EQ(ser::GetInstanceShortSetting(), 0x1234u);
  ASSERT_TRUE(ser::SetCurrentInstance(1));
  EXPECT_EQ(ser::GetInstanceShortSetting(), 0u);
  ser::SetInstanceShortSetting(0xBEEF);
  EXPECT_EQ(ser::GetInstanceShortSetting(), 0xBEEFu);
  ASSERT_TRUE(ser::SetCurrentInstance(0));
  EXPECT_EQ(ser::GetInstanceShortSetting(), 0x1234u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(OnlineInstancesValuesTest, DestroyingAVariableUnlinksItAndFreesItsArray) {
  str::KindSettingsFillDefaults(kDefaults);
  for (const uint32_t instances : {1u, 3u}) {
    if (instances > 1) fw::SetGlobalRegistryInstanceCount(instances);
    str::PerInstanceEntryInit(kVariable, kDefaults);
    const uint32_t count = fw::GlobalRegistryCount();
    EXPECT_EQ(ReadU32(kVariable + 8) != 0, instances > 1) << instances;
    PlantU32(kVariable, 0);  // the destructor takes its own class first
    ser::PerInstanceVariableDestroy(kVariable);
    EXPECT_EQ(fw::GlobalRegistryCount(), count - 1) << instances;
    EXPECT_EQ(fw::GlobalRegistryIndexOf(kVariable), 0xFFFFu);
    EXPECT_EQ(ReadU32(kVariable + 8), 0u);  // the array released (category 10) and forgotten
    EXPECT_EQ(ReadU32(kVariable + 16 + 16), str::InstanceSettingsMemberTable());
    EXPECT_EQ(ReadU32(kVariable + 104 + 16), str::InstanceSettingsMemberTable());
  }
  // The deleting form with flags 0 leaves the memory in place.
  str::PerInstanceEntryInit(kVariable, kDefaults);
  EXPECT_EQ(ser::PerInstanceVariableDeletingDestroy(kVariable, 0), kVariable);
  EXPECT_EQ(ReadU32(kVariable + 40 + 16), 20u);
}

}  // namespace
