// The UI sounds: plays in their categories, silent sounds, the table bound once, the front end's
// entry and exit brackets with the sound pause, and the volume rows' parameter values.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/frame/ui_sounds_api.h"
#include "frontend_ui_draw_recorder.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

constexpr uint32_t kSoundTable = 0x82B6A030;       // eleven sound objects
constexpr uint32_t kSoundsBound = 0x82B6A05C;
constexpr uint32_t kSoundCategories = 0x82B6A060;  // sounds 5, 6, 7, the others
constexpr uint32_t kSoundIds = 0x82B6A3F4;
constexpr uint32_t kParameterNames = 0x82B6A420;   // row 0, row 2, row 1's three

constexpr uint32_t Object(uint32_t sound) { return 0x40000000u + 0x100u * sound; }
constexpr uint32_t Name(uint32_t i) { return 0x82C97000u + 0x20u * i; }

class FrontendUiSoundsTest : public tavo::test::UiDrawRecorderTest {
 protected:
  void SetUp() override {
    UiDrawRecorderTest::SetUp();
    InstallRegisteredFunctions();
    InstallDrawRecorder();
    for (uint32_t i = 0; i < 11; ++i) PlantU32(kSoundTable + 4 * i, Object(i));
    PlantU32(kSoundsBound, 1);
    PlantU32(kSoundCategories + 0, 15);
    PlantU32(kSoundCategories + 4, 16);
    PlantU32(kSoundCategories + 8, 17);
    PlantU32(kSoundCategories + 12, 20);
    for (uint32_t i = 0; i < 5; ++i) PlantU32(kParameterNames + 4 * i, Name(i));
  }
  // The (object, category) pairs of the sounds played.
  std::vector<std::pair<uint32_t, uint32_t>> Played() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const UiDrawCall& c : ui_.Of(UiCall::kSound)) out.emplace_back(c.word, c.word2);
    return out;
  }
  std::vector<std::pair<uint32_t, uint32_t>> Parameters() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const UiDrawCall& c : ui_.Of(UiCall::kSoundParameter)) out.emplace_back(c.word, c.word2);
    return out;
  }
  using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
};

TEST_F(FrontendUiSoundsTest, EachSoundPlaysItsObjectInItsCategory) {
  for (uint32_t i = 0; i < 11; ++i) ui::PlayUiSound(i);
  EXPECT_EQ(Played(), (Pairs{{Object(0), 20}, {Object(1), 20}, {Object(2), 20}, {Object(3), 20},
                             {Object(4), 20}, {Object(5), 15}, {Object(6), 16}, {Object(7), 17},
                             {Object(8), 20}, {Object(9), 20}, {Object(10), 20}}));
}

TEST_F(FrontendUiSoundsTest, NumbersAboveTenAndUnboundSoundsAreSilent) {
  PlantU32(kSoundTable + 4 * 4, 0);
  for (const uint32_t sound : {11u, 0xFFFFFFFFu, 0x80000000u, 4u}) ui::PlayUiSound(sound);
  EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(FrontendUiSoundsTest, BindingLooksTheIdsUpOnceAndPlaysTheEntrySoundsEachTime) {
  // Unbound: every id is looked up (the sound engine knows none of them), so the table is
  // cleared, and the entry sounds are silent.
  PlantU32(kSoundsBound, 0);
  for (uint32_t i = 0; i < 11; ++i) PlantU32(kSoundIds + 4 * i, 0x7000 + i);
  ui::BindUiSounds(1);
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(ReadU32(kSoundTable + 4 * i), 0u) << i;
  EXPECT_EQ(ReadU32(kSoundsBound), 1u);
  EXPECT_EQ(ui_.Kinds(), (std::vector<UiCall>{UiCall::kSoundPause}));
  // Bound: the table is kept as it is; 3 and 8 play; no pause without the flag.
  ui_.Clear();
  PlantU32(kSoundTable + 12, Object(3));
  PlantU32(kSoundTable + 32, Object(8));
  ui::BindUiSounds(0);
  EXPECT_EQ(Played(), (Pairs{{Object(3), 20}, {Object(8), 20}}));
  EXPECT_EQ(ui_.Count(UiCall::kSoundPause), 0u);
  EXPECT_EQ(ui::GetUiSoundIds(), kSoundIds);
  EXPECT_EQ(ui::GetUiSoundCount(), 11u);
}

TEST_F(FrontendUiSoundsTest, LeavingPlaysOneAndNineThenResumesOnlyWithTheFlag) {
  ui::LeaveFrontEndSounds(1);
  EXPECT_EQ(ui_.Kinds(), (std::vector<UiCall>{UiCall::kSound, UiCall::kSound,
                                              UiCall::kSoundResume}));
  EXPECT_EQ(Played(), (Pairs{{Object(1), 20}, {Object(9), 20}}));
  ui_.Clear();
  ui::LeaveFrontEndSounds(2);
  EXPECT_EQ(ui_.Count(UiCall::kSoundResume), 0u);
}

struct VolumeCase {
  int32_t row;
  uint32_t level, maximum;
  std::vector<std::pair<uint32_t, uint32_t>> parameters;
  uint32_t sound;
};

TEST_F(FrontendUiSoundsTest, VolumeRowsSetTheirParametersAndPlayTheirSound) {
  const std::vector<VolumeCase> cases = {
      {0, 0, 10, {{Name(0), 0}}, 6},
      {0, 5, 10, {{Name(0), 63}}, 6},
      {0, 10, 10, {{Name(0), 127}}, 6},
      {2, 3, 10, {{Name(1), 38}}, 5},
      {1, 7, 10, {{Name(2), 88}, {Name(3), 88}, {Name(4), 88}}, 7},
      {3, 7, 10, {{Name(2), 88}}, 7},   // any other row is row 1 with its first name
      {-1, 1, 10, {{Name(2), 12}}, 7},
      {0, 4, 0, {{Name(0), 0}}, 6},     // no division by a maximum of 0
      {0, 0, 0, {{Name(0), 127}}, 6},   // the level is the maximum
  };
  for (const VolumeCase& c : cases) {
    ui_.Clear();
    ui::ApplyVolumeRowLevel(c.row, c.level, c.maximum);
    EXPECT_EQ(Parameters(), c.parameters) << c.row << " " << c.level;
    ASSERT_EQ(ui_.Count(UiCall::kSound), 1u);
    EXPECT_EQ(ui_.Of(UiCall::kSound)[0].word, Object(c.sound));
  }
}

}  // namespace
