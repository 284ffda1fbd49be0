// Method tables of framework classes: built in guest memory, one per generation, reached by
// guest method calls through the function table.
#include <array>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"

namespace {

using tavo::online::MethodGroup;
using tavo::online::MethodRun;
using tavo::online::foundation::FrameworkClass;

// The last two entries of subsystem 54's small-members run: no layer uses them yet.
constexpr uint32_t kFirstMethod = MethodRun(54, MethodGroup::kSmallMembers).Address(62);
constexpr uint32_t kSecondMethod = kFirstMethod + 4;

constexpr std::array<uint32_t, 3> kSlots{kFirstMethod, 0, kSecondMethod};
constinit const FrameworkClass kTestClass{"TestClass", kSlots};

uint32_t Twice(uint32_t self, uint32_t value) {
  return self + 2 * value;
}

class FrameworkClassTest : public OnlineTest {};

TEST_F(FrameworkClassTest, RunsOfTopicGroupsAreDisjointAndInsideTheFrameworkBlock) {
  EXPECT_EQ(tavo::online::MethodBlockOf(42).first, 0x82824000u);
  EXPECT_EQ(tavo::online::MethodBlockOf(43).first, 0x82824000u + 768 * 4);
  EXPECT_EQ(MethodRun(43, MethodGroup::kText).first, 0x82824000u + 768 * 4 + 2 * 64 * 4);
  EXPECT_EQ(tavo::online::MethodBlockOf(54).end(), 0x82824000u + 13 * 768 * 4);
  EXPECT_LE(tavo::online::MethodBlockOf(54).end(), vdk::own::kOnlineFrameworkMethods.end());
}

TEST_F(FrameworkClassTest, TableHoldsTheSlotsInGuestByteOrderAndIsBuiltOnce) {
  const uint32_t table = kTestClass.Table();
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU32(table), kFirstMethod);
  EXPECT_EQ(ReadU32(table + 4), 0u);
  EXPECT_EQ(ReadU32(table + 8), kSecondMethod);
  EXPECT_EQ(kTestClass.Table(), table);
}

TEST_F(FrameworkClassTest, AResetBuildsTheTableAgainInTheNewGeneration) {
  const uint32_t first = kTestClass.Table();
  PlantU32(first, 0xDEADBEEF);  // the old table is the old generation's: never read again
  tavo::online::foundation::ResetFrameworkState();
  const uint32_t second = kTestClass.Table();
  EXPECT_EQ(ReadU32(second), kFirstMethod);
}

TEST_F(FrameworkClassTest, AMethodCallThroughTheObjectsTableReachesTheRegisteredFunction) {
  RegisterTyped<&Twice>(kSecondMethod);
  const uint32_t object = 0x82600000;
  PlantU32(object, kTestClass.Table());
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(2, object, 5u)), object + 10);
}

}  // namespace
