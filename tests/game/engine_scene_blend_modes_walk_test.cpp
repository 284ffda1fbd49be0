// The model blend modes walked one by one through the per-frame update: a timed blend of one
// target from 0.0 to 1.0 over five frames (a quarter a frame) ends as its mode says: 1 released,
// 2 held at its target, 3 turned back as mode 2, 4 left alone; every other mode byte (0, 5 and
// above) only advances its weights, past the target, and is never blended or ended.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_scene_blend_fixture.h"

namespace tavo::engine::scene::test {
namespace {

class BlendModesWalk : public BlendTest {
 protected:
  void SetUp() override {
    BlendTest::SetUp();
    const uint32_t base_mesh = Mesh({{{1, 2, 3}, {-1, 0, 0.5f}}, {}, 0});
    const uint32_t target_mesh = Mesh({{{5, 6, 7}, {3, 4, -0.5f}}, {}, 0});
    owner_ = Owner({Model({base_mesh}), Model({target_mesh})});
  }
  // Base 1 toward target 2 (counted from 1) over 8 units: with the frame step of 2, a quarter a
  // frame.
  int16_t Timed(uint8_t mode) {
    return kSpawnFromTemplateTimed(N(owner_), 1, Indexes({2}), 1, 8, Weights({0.0f}),
                                   Weights({1.0f}), mode, 9);
  }
  float At(uint32_t offset) const { return ReadFloat(SlotAt(0) + offset); }

  uint32_t owner_ = 0;
};

enum class End { kReleased, kHeld, kTurned, kLeftAlone, kAdvancedOnly };

struct ModeRow {
  uint8_t mode;
  End end;
};

constexpr ModeRow kModes[] = {
    {0, End::kAdvancedOnly}, {1, End::kReleased},     {2, End::kHeld},
    {3, End::kTurned},       {4, End::kLeftAlone},    {5, End::kAdvancedOnly},
    {6, End::kAdvancedOnly}, {7, End::kAdvancedOnly}, {0x80, End::kAdvancedOnly},
    {0xFF, End::kAdvancedOnly},
};

TEST_F(BlendModesWalk, EveryModeByteEndsAsItsRowSays) {
  for (const ModeRow& row : kModes) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    ASSERT_EQ(Timed(row.mode), 0);
    const uint32_t working = Working(0);
    const uint32_t mesh = LevelOf(working, 0);
    changed_.clear();
    for (int frame = 0; frame < 5; ++frame) kUpdateModelBlends();

    switch (row.end) {
      case End::kReleased:
        EXPECT_TRUE(SlotIsEmpty(0));
        EXPECT_EQ(KeyValue(owner_, 9), -1);
        break;
      case End::kHeld:
        EXPECT_EQ(ReadU8(SlotAt(0) + 30), 2);
        EXPECT_EQ(ReadU32(SlotAt(0) + 32), 0u);  // no longer advanced
        EXPECT_EQ(At(120), 1.0f);
        EXPECT_EQ(Position(mesh, 0, 0), 5.0f);  // the target's positions
        break;
      case End::kTurned:
        EXPECT_EQ(ReadU8(SlotAt(0) + 30), 2);
        EXPECT_EQ(At(40), 1.0f);
        EXPECT_EQ(At(80), 0.0f);
        EXPECT_EQ(At(120), 1.0f);
        break;
      case End::kLeftAlone:
        EXPECT_EQ(ReadU8(SlotAt(0) + 30), 4);
        EXPECT_EQ(At(120), 0.0f);
        EXPECT_TRUE(changed_.empty());
        break;
      case End::kAdvancedOnly:
        EXPECT_EQ(ReadU8(SlotAt(0)), 1);               // still used
        EXPECT_EQ(ReadU8(SlotAt(0) + 30), row.mode);   // mode kept
        EXPECT_EQ(ReadU32(SlotAt(0) + 32), 8u);        // duration kept
        EXPECT_EQ(At(120), 1.25f);                     // five quarters, past the target
        EXPECT_TRUE(changed_.empty());                 // never blended
        EXPECT_EQ(Position(mesh, 0, 0), 1.0f);         // the base's copy unchanged
        break;
    }
    kStopModelBlend(N(owner_), 9);
  }
}

}  // namespace
}  // namespace tavo::engine::scene::test
