// The per-instance block-set states: five variables of their own classes holding values of their
// own classes, one array element per instance once several instances are configured, and the
// calling thread's instance's value, and their deletion by the exit steps.
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_guest_threads.h"
#include "online/client_proxies/client_proxies_api.h"
#include "online/foundation/objects/global_registry.h"
#include "online/framework_lifetime.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace fw = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

// A data-object variable: class, link, array at +8, current value at +12 (20 bytes each).
constexpr uint32_t kValues = 8, kCurrent = 12, kInitial = 32;

class OnlineDataBlockSetVariablesTest : public OnlineTest {
 protected:
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineDataBlockSetVariablesTest, FiveVariablesOfTheirOwnClasses) {
  std::set<uint32_t> classes;
  for (uint32_t set = 0; set < 5; ++set) {  // A to D, then H
    const uint32_t variable = cp::DataBlockSetStateVariable(set);
    ASSERT_NE(variable, 0u) << set;
    EXPECT_EQ(cp::DataBlockSetStateVariable(set), variable);  // made once
    EXPECT_NE(fw::GlobalRegistryIndexOf(variable), 0xFFFFu) << set;
    classes.insert(ReadU32(variable));
    classes.insert(cp::DataBlockSetTable(set));
    EXPECT_EQ(ReadU32(variable + kValues), 0u);  // one instance: no array
    for (const uint32_t value : {variable + kCurrent, variable + kInitial}) {
      EXPECT_EQ(ReadU32(value), cp::DataBlockSetTable(set)) << set;
      EXPECT_EQ(ReadU32(value + 4), 0u);
      EXPECT_EQ(ReadU8(value + 8), 0u);
      EXPECT_EQ(ReadU32(value + 12), 0u);
      EXPECT_EQ(ReadU8(value + 16), 1u);
    }
    EXPECT_EQ(cp::GetCurrentDataBlockSet(set), variable + kCurrent);
  }
  EXPECT_EQ(classes.size(), 10u);  // every variable and every value has a class of its own
  EXPECT_EQ(cp::DataBlockSetStateVariable(5), 0u);
  EXPECT_EQ(cp::GetCurrentDataBlockSet(5), 0u);
}

TEST_F(OnlineDataBlockSetVariablesTest, EachInstanceHasItsOwnValue) {
  const uint32_t variable = cp::DataBlockSetStateVariable(2);
  ASSERT_NE(variable, 0u);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t values = ReadU32(variable + kValues);
  ASSERT_NE(values, 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(values + 20 * i), cp::DataBlockSetTable(2)) << i;
    EXPECT_EQ(ReadU8(values + 20 * i + 16), 1u) << i;
  }
  uint32_t seen = 0;
  RunOnGuestThread([&] {
    ASSERT_TRUE(ser::SetCurrentInstance(2));
    seen = cp::GetCurrentDataBlockSet(2);
  });
  EXPECT_EQ(seen, values + 40);
  EXPECT_EQ(cp::GetCurrentDataBlockSet(2), variable + kCurrent);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  EXPECT_EQ(ReadU32(variable + kValues), 0u);
  EXPECT_EQ(cp::GetCurrentDataBlockSet(2), variable + kCurrent);
}

TEST_F(OnlineDataBlockSetVariablesTest, BlockSetHIsEnlistedOncePerInstance) {
  const uint32_t variable = cp::DataBlockSetStateVariable(cp::kDataBlockSetH);
  ASSERT_NE(variable, 0u);
  const uint32_t head_variable = pt::DataObjectListHeadVariable();
  ASSERT_NE(head_variable, 0u);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t values = ReadU32(variable + kValues);
  ASSERT_NE(values, 0u);
  // Instance 0's value is the current one, even while the array exists.
  EXPECT_EQ(cp::DataBlockSetOfInstance(cp::kDataBlockSetH, 0), variable + kCurrent);
  EXPECT_EQ(cp::DataBlockSetOfInstance(cp::kDataBlockSetH, 2), values + 40);
  // Twice on one instance: listed once, the list's head the value (its next link 0).
  cp::EnlistCurrentDataBlockSet(cp::kDataBlockSetH);
  cp::EnlistCurrentDataBlockSet(cp::kDataBlockSetH);
  EXPECT_EQ(ReadU8(variable + kCurrent + 8), 1u);
  EXPECT_EQ(ReadU32(variable + kCurrent + 12), 0u);
  EXPECT_EQ(pt::GetPerInstanceValue(head_variable), variable + kCurrent);
  RunOnGuestThread([&] {
    ASSERT_TRUE(ser::SetCurrentInstance(2));
    cp::EnlistCurrentDataBlockSet(cp::kDataBlockSetH);
    EXPECT_EQ(pt::GetPerInstanceValue(head_variable), values + 40);
  });
  EXPECT_EQ(ReadU8(values + 40 + 8), 1u);
  EXPECT_EQ(ReadU8(values + 20 + 8), 0u);  // instance 1 enlisted nothing
  EXPECT_EQ(pt::GetPerInstanceValue(head_variable), variable + kCurrent);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

TEST_F(OnlineDataBlockSetVariablesTest, TheExitStepsDeleteTheVariablesAndALaterUseMakesThemAgain) {
  const uint32_t before = fw::GlobalRegistryCount();
  uint32_t made[4];
  for (uint32_t set = 0; set < 4; ++set)
    made[set] = cp::DataBlockSetStateVariable(set);
  const uint32_t sink_variable = pt::DataBlockSinkVariable();
  ASSERT_NE(sink_variable, 0u);
  EXPECT_EQ(fw::GlobalRegistryCount(), before + 5);

  tavo::online::RunFrameworkExitSteps();
  EXPECT_EQ(fw::GlobalRegistryCount(), before);
  for (uint32_t set = 0; set < 4; ++set)
    EXPECT_EQ(fw::GlobalRegistryIndexOf(made[set]), 0xFFFFu) << set;
  EXPECT_EQ(fw::GlobalRegistryIndexOf(sink_variable), 0xFFFFu);

  // Made again on the next use, in the chain once.
  const uint32_t again = cp::DataBlockSetStateVariable(1);
  ASSERT_NE(again, 0u);
  EXPECT_NE(fw::GlobalRegistryIndexOf(again), 0xFFFFu);
  EXPECT_EQ(cp::GetCurrentDataBlockSet(1), again + kCurrent);
}

}  // namespace
