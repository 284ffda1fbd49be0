// The framework's exit steps give back what the framework made on first use: the per-instance
// variables of the upper layers (each out of the registry chain, its block freed, made anew by
// its next use) and, last, the class tables and constant texts; multi-instance mode left after
// the exit steps walks no freed variable.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/image_data_blocks.h"
#include "online/framework_lifetime.h"
#include "online/protocol_types/instances/data_object_registration.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

namespace fd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

constexpr std::array<uint32_t, 3> kSlots{0x8282F000, 0x8282F004, 0x8282F008};
constinit const fd::FrameworkClass kExitClass{"ExitClass", kSlots};
constinit const fd::FrameworkConstantText kExitText{"exit text"};

class OnlineExitBlocksTest : public OnlineTest {
 protected:
  static bool Live(uint32_t address) { return vdk::heap::ProcessHeap()->IsLive(address); }
};

TEST_F(OnlineExitBlocksTest, TheClassTablesAndConstantTextsAreFreedLastAndMadeAgainOnUse) {
  const uint32_t table = kExitClass.Table();
  const uint32_t text = kExitText.Address();
  ASSERT_NE(table, 0u);
  ASSERT_NE(text, 0u);
  EXPECT_EQ(kExitClass.Table(), table);  // once per generation
  tavo::online::RunFrameworkExitSteps();
  EXPECT_FALSE(Live(table));
  EXPECT_FALSE(Live(text));
  // Their next use makes them again, whole.
  const uint32_t again = kExitClass.Table();
  ASSERT_NE(again, 0u);
  EXPECT_TRUE(Live(again));
  for (uint32_t slot = 0; slot < kSlots.size(); ++slot)
    EXPECT_EQ(ReadU32(again + 4 * slot), kSlots[slot]) << slot;
  const uint32_t text_again = kExitText.Address();
  ASSERT_NE(text_again, 0u);
  EXPECT_EQ(ReadString(text_again), "exit text");
  // A second release frees what was made since, once; nothing is freed twice.
  EXPECT_EQ(fd::ReleaseImageDataBlocks(), 2u);
  EXPECT_EQ(fd::ReleaseImageDataBlocks(), 0u);
  EXPECT_FALSE(Live(again));
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
}

TEST_F(OnlineExitBlocksTest, ThePerInstanceVariablesMadeOnFirstUseAreFreedAndLeaveTheChain) {
  const uint32_t setting = ser::InstanceShortSettingVariable();
  const uint32_t head = pt::DataObjectListHeadVariable();
  const uint32_t setup = pt::SetupValueVariable();
  const uint32_t acquired = pt::AcquiredSetupValueVariable();
  for (const uint32_t variable : {setting, head, setup, acquired}) ASSERT_NE(variable, 0u);
  // Multi-instance mode on: each variable gets its per-instance array.
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(2));
  tavo::online::RunFrameworkExitSteps();
  for (const uint32_t variable : {setting, head, setup, acquired})
    EXPECT_FALSE(Live(variable)) << std::hex << variable;
  // Leaving multi-instance mode walks the registry chain: no freed variable is on it.
  EXPECT_TRUE(ser::LeaveMultiInstanceMode());
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
  // A second exit step in the same generation does nothing.
  tavo::online::RunFrameworkExitSteps();
}

TEST_F(OnlineExitBlocksTest, ExitStepsWithNothingMadeFindNoFault) {
  tavo::online::RunFrameworkExitSteps();
  EXPECT_EQ(fd::ReleaseImageDataBlocks(), 0u);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
}

}  // namespace
