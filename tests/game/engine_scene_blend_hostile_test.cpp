// Model blends fed forged data: counts, indexes and keys outside the table and the lists, slot
// fields past their arrays, a looping node tree. Nothing may be written outside the records, and
// every walk ends. Layouts in engine_scene_blend_fixture.h (SceneNode: +8 first child, +20 next
// sibling).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_scene_blend_fixture.h"

namespace tavo::engine::scene::test {
namespace {

class BlendHostile : public BlendTest {
 protected:
  void SetUp() override {
    BlendTest::SetUp();
    base_ = Model({Mesh({{{1, 2, 3}, {4, 5, 6}}, {}, 0})});
    target_ = Model({Mesh({{{3, 2, 1}, {6, 5, 4}}, {}, 0})});
    owner_ = Owner({base_, target_});
  }
  bool TableIsEmpty() const {
    for (uint32_t s = 0; s < 50; ++s)
      if (!SlotIsEmpty(s)) return false;
    return true;
  }

  uint32_t base_ = 0, target_ = 0, owner_ = 0;
};

TEST_F(BlendHostile, CountsAndIndexesOutsideTheListsAreRefused) {
  const struct {
    int16_t base;
    std::vector<int16_t> targets;
    uint8_t count;
  } cases[] = {
      {0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 11},  // more targets than a slot holds
      {0, {1}, 255},
      {-1, {1}, 1},
      {2, {1}, 1},  // past the template list
      {0, {2}, 1},
      {0, {-7}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kSpawnFromTemplate(N(owner_), c.base, Indexes(c.targets), c.count, Weights({0.5f}), 3, 2),
              -1)
        << c.base << " " << int{c.count};
    EXPECT_TRUE(TableIsEmpty());
  }
  EXPECT_EQ(kGetBlendSlotModel(50), 0u);
  EXPECT_EQ(kGetBlendSlotModel(0xFFFF), 0u);
  kBlendSlotWhenDrawn(50);
  kBlendSlotWhenDrawn(0xFFFF);
  EXPECT_TRUE(TableIsEmpty());
}

// A key list naming a slot outside the table counts as no registration.
TEST_F(BlendHostile, AKeyListSlotOutsideTheTableIsNotRegistered) {
  const vdk::GuestPtr<objects::KeyValueList> list(KeyList(owner_));
  objects::kSetKeyValue(list, 9, 60);
  PlantU8(SlotAt(60), 1);  // where a slot 60 would lie, past the table: a byte that reads as used
  EXPECT_EQ(kStopModelBlend(N(owner_), 9), -1);
  EXPECT_EQ(kSpawnFromTemplate(N(owner_), 0, Indexes({1}), 1, Weights({0.5f}), 9, 2), 0);
  EXPECT_EQ(KeyValue(owner_, 9), 0);
  EXPECT_EQ(ReadU8(SlotAt(60)), 1);
}

// A slot whose target count was forged past ten: every reader stops at the slot's ten targets.
TEST_F(BlendHostile, AForgedTargetCountReadsTenTargets) {
  ASSERT_EQ(kSpawnFromTemplate(N(owner_), 0, Indexes({1}), 1, Weights({0.5f}), 4, 2), 0);
  const uint32_t s = SlotAt(0);
  PlantU8(s + 38, 200);
  for (uint32_t i = 0; i < 10; ++i) {
    PlantU16(s + 10 + 2 * i, 1);
    PlantFloat(s + 40 + 4 * i, 0.0f);
    PlantFloat(s + 80 + 4 * i, 1.0f);
    PlantFloat(s + 120 + 4 * i, 0.0f);
  }
  PlantU32(s + 32, 20);
  const std::vector<uint8_t> next = SlotBytes(1);
  kUpdateModelBlends();
  EXPECT_EQ(ReadFloat(s + 120 + 4 * 9), 0.1f);  // 2 x (1.0 / 20)
  EXPECT_EQ(SlotBytes(1), next);
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 4), 1);
  const uint32_t tables = Allocate(4 * 12);
  const uint32_t weights = Allocate(4 * 12);
  PlantU32(tables + 40, 0x5E5E5E5E);
  PlantU32(weights + 40, 0x5E5E5E5E);
  EXPECT_EQ(kGetBlendTargets(tables, weights, 20, N(owner_), LevelOf(base_, 0)), 10u);
  EXPECT_EQ(ReadU32(tables + 40), 0x5E5E5E5Eu);
  EXPECT_EQ(ReadU32(weights + 40), 0x5E5E5E5Eu);
  EXPECT_EQ(ReadU32(tables + 36), ReadU32(target_));
}

// A node linked as its own first child, and two siblings naming each other: the replacement
// walk ends, and still finds the node that shows the old model.
TEST_F(BlendHostile, ReplaceNodeModelEndsOnLoopingLinks) {
  const uint32_t top = NewNode();
  const uint32_t a = NewNode();
  const uint32_t b = NewNode();
  PlantU32(top + 8, a);
  PlantU32(a + 8, a);
  PlantU32(a + 20, b);
  PlantU32(b + 20, a);
  EXPECT_EQ(kReplaceNodeModel(N(top), 0x12340000, base_), 0);
  PlantU32(b + 4, 0x12340000);
  EXPECT_EQ(kReplaceNodeModel(N(top), 0x12340000, base_), 1);
  EXPECT_EQ(ReadU32(b + 4), base_);
  EXPECT_EQ(ReadU32(b), 8u);
}

}  // namespace
}  // namespace tavo::engine::scene::test
