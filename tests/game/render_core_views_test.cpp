// The view lookups: view ids, the group table and the range checks of every lookup.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "render/core/views/view_records.h"
#include "support/guest_test.h"

namespace {

namespace core = tavo::render::core;

constexpr uint32_t kViewTable = 0x82B7D080;  // 16 group words
constexpr uint32_t kGroupA = 0x82600000;     // 192-byte groups
constexpr uint32_t kGroupB = 0x82600100;
constexpr uint32_t kViewA = 0x82600200;  // 116-byte views
constexpr uint32_t kViewB = 0x82600300;

class RenderCoreViewLookupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kViewTable + 2 * 4, kGroupA);    // group 2
    PlantU32(kViewTable + 15 * 4, kGroupB);   // group 15
    PlantU32(kGroupA + 96 + 5 * 4, kViewA);   // view id 37: group 2, slot 5
    PlantU32(kGroupB + 96 + 15 * 4, kViewB);  // view id 255
    // Words past the table and past a group's 16 view words that an unchecked lookup would take.
    PlantU32(kViewTable + 16 * 4, kGroupA);
    PlantU32(kGroupA + 96 + 16 * 4, kViewB);
  }
};

TEST_F(RenderCoreViewLookupTest, ViewIdsSplitIntoGroupAndSlotTowardZero) {
  EXPECT_EQ(core::ViewGroupOf(37), 2);
  EXPECT_EQ(core::ViewSlotOf(37), 5);
  EXPECT_EQ(core::ViewGroupOf(-1), 0);
  EXPECT_EQ(core::ViewSlotOf(-1), -1);
  EXPECT_EQ(core::ViewGroupOf(-17), -1);
  EXPECT_EQ(core::ViewSlotOf(-17), -1);
}

TEST_F(RenderCoreViewLookupTest, LookupsAnswerOnlyInsideTheTableAndTheGroup) {
  const struct {
    int16_t id;
    uint32_t exists;
  } views[] = {{37, 1}, {255, 1}, {36, 0}, {-1, 0}, {-11, 0}, {256, 0}, {-32768, 0}, {32767, 0}};
  for (const auto& c : views) {
    EXPECT_EQ(core::RenderViewExists(c.id), c.exists) << c.id;
    EXPECT_EQ(core::FindRenderView(c.id).address() != 0, c.exists == 1) << c.id;
  }
  const struct {
    int16_t group;
    uint32_t entry, valid;
  } groups[] = {{2, kGroupA, 1}, {15, kGroupB, 1}, {0, 0, 0}, {16, 0, 0}, {-1, 0, 0}};
  for (const auto& c : groups) {
    EXPECT_EQ(core::kGetRenderViewGroup(c.group), c.entry) << c.group;
    EXPECT_EQ(core::IsRenderViewGroupValid(c.group), c.valid) << c.group;
  }
  EXPECT_EQ(core::GetViewInGroup(2, 5), kViewA);
  EXPECT_EQ(core::GetViewInGroup(15, 15), kViewB);
  EXPECT_EQ(core::GetViewInGroup(2, 16), 0u);
  EXPECT_EQ(core::GetViewInGroup(2, -1), 0u);
  EXPECT_EQ(core::GetViewInGroup(16, 0), 0u);
  EXPECT_EQ(core::GetViewInGroup(3, 0), 0u);
}

}  // namespace
