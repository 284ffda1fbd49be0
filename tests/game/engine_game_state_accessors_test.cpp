// The game module's one-line accessors, called through their guest entries: the engine state
// block's level name, entry word, view count and columns, the loading-screen and level-transition flags, the audio
// settings' word 0, the letterbox floor and the view cycle's object.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

class GameStateAccessorsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(GameStateAccessorsTest, ReadersAnswerTheEngineStateFields) {
  PlantString(0x82C06221, "LEVEL$2");
  PlantU32(0x82C068E4, 0x00030004);
  PlantU8(0x82C062F4, 3);
  PlantU8(0x82C062F5, 2);

  EXPECT_EQ(game::kGetCurrentLevelName(), 0x82C06221u);
  EXPECT_EQ(game::kGetCurrentEntryNumber(), 0x00030004);
  EXPECT_EQ(game::kGetPlayerViewCount(), 3);
  EXPECT_EQ(game::kGetViewColumns(), 2);
}

TEST_F(GameStateAccessorsTest, EndLoadingScreenClearsTheFlagOnly) {
  PlantU8(0x82875E08, 0x11);
  PlantU8(0x82875E09, 5);
  PlantU8(0x82875E0A, 0x22);

  game::kEndLoadingScreen();

  EXPECT_EQ(ReadU8(0x82875E09), 0u);
  EXPECT_EQ(ReadU8(0x82875E08), 0x11u);
  EXPECT_EQ(ReadU8(0x82875E0A), 0x22u);
}

// The two loading queries read their own flags: the loading screen's at 0x82875E09 (through
// 0x82103488) and the level transition's at 0x82875E0C (through 0x821034C8).
TEST_F(GameStateAccessorsTest, TheLoadingScreenAndTheLevelTransitionAreTwoFlags) {
  const struct {
    uint8_t screen, transition;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {3, 1}};
  for (const auto& c : cases) {
    PlantU8(0x82875E09, c.screen);
    PlantU8(0x82875E0A, 0x77);  // the loading flag between them
    PlantU8(0x82875E0C, c.transition);
    EXPECT_EQ(vdk::guest::Call<uint8_t()>(0x82103488), c.screen);
    EXPECT_EQ(vdk::guest::Call<uint8_t()>(0x821034C8), c.transition);
    EXPECT_EQ(game::kIsLoadingScreenActive(), c.screen);
    EXPECT_EQ(game::kIsLevelTransitionActive(), c.transition);
  }
}

TEST_F(GameStateAccessorsTest, SettingsWordZeroIsStoredUnchangedAndReturned) {
  PlantU32(0x82BF73E4, 0x55);
  for (const uint32_t value : {0u, 0x12345678u, 0xFFFFFFFFu}) {
    EXPECT_EQ(game::kSetAudioSettingsWord0(value), value);
    EXPECT_EQ(ReadU32(0x82BF73E0), value);
  }
  EXPECT_EQ(ReadU32(0x82BF73E4), 0x55u);
}

TEST_F(GameStateAccessorsTest, LetterboxFloorTakesLevelsOneToHundredOnly) {
  struct Case {
    uint32_t level;
    uint32_t floor_after;
  };
  PlantU32(0x82837034, 40);
  for (const Case c : {Case{1, 1}, Case{100, 100}, Case{0, 100}, Case{101, 100},
                       Case{0xFFFFFFFF, 100}, Case{57, 57}}) {
    game::kSetLetterboxFloor(c.level);
    EXPECT_EQ(ReadU32(0x82837034), c.floor_after) << c.level;
  }
}

}  // namespace

namespace {

TEST_F(GameStateAccessorsTest, TheViewCycleObjectReplacesTheWordOnlyWhileAViewCycleRuns) {
  struct Case {
    uint8_t counter;
    uint32_t expected;
  };
  const Case cases[] = {{0, 0x11111111}, {1, 0x82960000}, {0xFF, 0x82960000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.counter));
    PlantU8(0x82876158, c.counter);
    PlantU32(0x82C0682C, 0x82960000);
    PlantU32(0x82941000, 0x11111111);
    tavo::engine::game::kGetViewCycleObject(0x82941000);
    EXPECT_EQ(ReadU32(0x82941000), c.expected);
  }
}

}  // namespace
