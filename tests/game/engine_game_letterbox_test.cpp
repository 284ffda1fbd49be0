// The cinematic letterbox: start and stop requests on the rate (0x82876194) and the rectangle
// (0x82BF73D0), the floor (0x82837034), and the step that moves the level by 0.1 x smoothed frame
// milliseconds x rate (the engine state block's +0xB4) and hands the band to the views.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kRate = 0x82876194;
constexpr uint32_t kRect = 0x82BF73D0;  // x, y, width, height
constexpr uint32_t kFloor = 0x82837034;
constexpr uint32_t kFrameMs = 0x82C062D4;

struct ViewCall {
  uint32_t view, size, position;
  int32_t x, y, width, height;  // the rectangle when the views were given it
  bool operator==(const ViewCall&) const = default;
};

class EngineNodesLetterboxTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821109F8, [this](uint32_t view, uint32_t size, uint32_t position) {
          calls_.push_back({view, size, position, S(kRect), S(kRect + 4), S(kRect + 8),
                            S(kRect + 12)});
        });
  }
  int32_t S(uint32_t a) const { return static_cast<int32_t>(ReadU32(a)); }
  void PlantRect(int32_t y, int32_t height) {
    PlantU32(kRect, 0);
    PlantU32(kRect + 4, static_cast<uint32_t>(y));
    PlantU32(kRect + 8, 100);
    PlantU32(kRect + 12, static_cast<uint32_t>(height));
  }
  void Plant(int32_t rate, int32_t height, int32_t floor, uint32_t ms) {
    PlantU32(kRate, static_cast<uint32_t>(rate));
    PlantRect(0, height);
    PlantU32(kFloor, static_cast<uint32_t>(floor));
    PlantU32(kFrameMs, ms);
  }
  std::vector<ViewCall> calls_;
};

TEST_F(EngineNodesLetterboxTest, StepsTable) {
  struct Case {
    int32_t rate, height, floor;
    uint32_t ms;
    int32_t height_after, bar_after, rate_after;
  };
  const Case cases[] = {
      {1, 100, 40, 33, 96, 2, 1},      // 100 - 3.3 = 96.7, truncated
      {1, 96, 40, 33, 92, 4, 1},       // 92.7
      {5, 100, 40, 40, 80, 10, 5},     // 100 - 20
      {1, 41, 40, 33, 40, 30, 1},      // 37.7 stops at the floor
      {100, 10, 5, 50, 5, 47, 100},    // far below zero: the floor
      {1, 100, 100, 20, 100, 0, 1},    // floor 100: no bars
      {1, 60, 40, 0, 60, 20, 1},       // no time: no move
      {-1, 96, 40, 33, 99, 0, -1},     // 99.3
      {-1, 99, 40, 33, 100, 0, 0},     // 102.3 stops at 100; the letterbox is over
      {-1, 40, 40, 100, 50, 25, -1},   // 40 + 10
      {1, 30, 40, 0, 40, 30, 1},       // a level below the floor comes up to it
      {1, 100, 1, 20, 98, 1, 1},       // bar (100-98)/2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.height << " " << c.floor << " "
                                    << c.ms);
    calls_.clear();
    Plant(c.rate, c.height, c.floor, c.ms);
    game::kLetterboxStep();
    EXPECT_EQ(S(kRect + 12), c.height_after);
    EXPECT_EQ(S(kRect + 4), c.bar_after);
    EXPECT_EQ(S(kRate), c.rate_after);
    EXPECT_EQ(calls_, (std::vector<ViewCall>{
                          {0, kRect + 8, kRect, 0, c.bar_after, 100, c.height_after}}));
  }
}

TEST_F(EngineNodesLetterboxTest, NoStepWithoutALetterbox) {
  Plant(0, 70, 40, 33);
  game::kLetterboxStep();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(S(kRect + 12), 70);
}

TEST_F(EngineNodesLetterboxTest, FloorsZeroAndAboveHundredAreIgnoredHundredRemovesTheBars) {
  struct Case {
    uint32_t floor;
    int32_t settled_height, settled_bar;
  };
  for (const Case c : {Case{0, 40, 30}, Case{101, 40, 30}, Case{100, 100, 0}}) {
    SCOPED_TRACE(c.floor);
    PlantU32(kFloor, 40);
    PlantU32(kRate, 0);
    game::kSetLetterboxFloor(c.floor);
    game::kStartLetterbox(1);
    PlantU32(kFrameMs, 50);
    for (int i = 0; i < 30; ++i) game::kLetterboxStep();
    EXPECT_EQ(S(kRect + 12), c.settled_height);
    EXPECT_EQ(S(kRect + 4), c.settled_bar);
    EXPECT_EQ(S(kRate), 1);
  }
}

TEST_F(EngineNodesLetterboxTest, StartRequests) {
  struct Case {
    int32_t rate_before;
    uint32_t request;
    int32_t rate_after;
    bool rect_reset;
  };
  const Case cases[] = {
      {0, 1, 1, true},     {1, 1, 1, false},  // a second start at rate 1 changes nothing
      {0, 3, 3, true},     {3, 3, 3, true},   // another rate restarts from the full picture
      {1, 7, 1, false},    {-1, 1, 1, true},  // a start while moving out restarts
      {-1, 0xFFFFFFFF, -1, true},
      {1, 0, -1, false},   {0, 0, 0, false},  // a stop: only rate 1 turns to moving out
      {-1, 0, -1, false},  {4, 0, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate_before << " " << c.request);
    PlantU32(kRate, static_cast<uint32_t>(c.rate_before));
    PlantRect(13, 74);
    PlantU32(kRect, 7);
    game::kStartLetterbox(c.request);
    EXPECT_EQ(S(kRate), c.rate_after);
    if (c.rect_reset) {
      EXPECT_EQ(S(kRect), 0);
      EXPECT_EQ(S(kRect + 4), 0);
      EXPECT_EQ(S(kRect + 8), 100);
      EXPECT_EQ(S(kRect + 12), 100);
    } else {
      EXPECT_EQ(S(kRect), 7);
      EXPECT_EQ(S(kRect + 4), 13);
      EXPECT_EQ(S(kRect + 12), 74);
    }
  }
}

// In and out at rate 1 with 33 ms frames and floor 70: the level falls 100, 96, 92, ..., 72,
// 70; the stop makes it rise 73, 76, ..., 100, then the rate is 0.
TEST_F(EngineNodesLetterboxTest, ACompleteCutScene) {
  PlantU32(kRate, 0);
  PlantU32(kFloor, 70);
  PlantU32(kFrameMs, 33);
  game::kStartLetterbox(1);
  std::vector<int32_t> levels;
  for (int i = 0; i < 9; ++i) {
    game::kLetterboxStep();
    levels.push_back(S(kRect + 12));
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{96, 92, 88, 84, 80, 76, 72, 70, 70}));
  game::kStartLetterbox(0);
  EXPECT_EQ(S(kRate), -1);
  levels.clear();
  for (int i = 0; i < 12 && S(kRate) != 0; ++i) {
    game::kLetterboxStep();
    levels.push_back(S(kRect + 12));
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{73, 76, 79, 82, 85, 88, 91, 94, 97, 100}));
  EXPECT_EQ(S(kRate), 0);
  EXPECT_EQ(S(kRect + 4), 0);
}

}  // namespace
