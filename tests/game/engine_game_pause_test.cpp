// Pausing and resuming the game: the pause flag, the saved transform stamp, the game clock and the
// nested sound pause; the second pause-state byte and the engine mode byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/game_api.h"
#include "frontend/menus/menus_api.h"
#include "sound/api/sound_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// Checks pausing through two kinds of evidence: guest memory read back after each call, and
// doubles for the clock and sound routines that log their names in call order. A pause sets the
// flag and copies the transform stamp aside; a resume clears the flag and writes the stamp back.
// The flag and the stamp have one place each and do not nest, while sound pauses are counted.
constexpr uint32_t kEngineModeByte = 0x82C06220;  // engine state block +0
constexpr uint32_t kPauseFlag = 0x82C068E8;       // +0x6C8
constexpr uint32_t kSecondPauseByte = 0x82C068EA;  // +0x6CA
constexpr uint32_t kSavedStamp = 0x82875E00;
constexpr uint32_t kTransformStamp = 0x82CA6588;

class EnginePhasesPauseTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(tavo::frontend::menus::kPauseGameClock,
                   [this] { calls.push_back("clock pause"); });
    RegisterDouble(tavo::frontend::menus::kResumeGameClock,
                   [this] { calls.push_back("clock resume"); });
    RegisterDouble(tavo::sound::api::kPushSoundPause, [this] {
      calls.push_back("sound push");
      ++sound_pauses;
    });
    RegisterDouble(tavo::sound::api::kPopSoundPause, [this] {
      calls.push_back("sound pop");
      --sound_pauses;
    });
  }

  std::vector<std::string> calls;
  // Pushes minus pops, so 0 means that every sound pause was released.
  int sound_pauses = 0;
};

TEST_F(EnginePhasesPauseTest, ResumePutsBackTheStampOfThePause) {
  PlantU8(kPauseFlag, 0);
  PlantU32(kTransformStamp, 41);
  game::kPauseGame();
  EXPECT_EQ(ReadU8(kPauseFlag), 1u);
  EXPECT_EQ(ReadU32(kSavedStamp), 41u);
  EXPECT_EQ(game::kIsGamePaused(), 1u);
  PlantU32(kTransformStamp, 44);  // the scene updated while paused
  game::kResumeGame();
  EXPECT_EQ(ReadU8(kPauseFlag), 0u);
  EXPECT_EQ(ReadU32(kTransformStamp), 41u);
  // The clock is called before the sound in both directions; the resume does not mirror the order
  // of the pause.
  EXPECT_EQ(calls, (std::vector<std::string>{"clock pause", "sound push", "clock resume",
                                             "sound pop"}));
  EXPECT_EQ(sound_pauses, 0);
}

// The first resume already clears the flag, yet the sound stays paused until the second: the count
// goes 2, 1, 0. The stamp 7 of the first pause is lost, since the second overwrites it with 9.
TEST_F(EnginePhasesPauseTest, TwoPausesNeedTwoResumesForTheSound) {
  PlantU32(kTransformStamp, 7);
  game::kPauseGame();
  PlantU32(kTransformStamp, 9);
  game::kPauseGame();  // saves the stamp again
  EXPECT_EQ(ReadU32(kSavedStamp), 9u);
  EXPECT_EQ(sound_pauses, 2);
  game::kResumeGame();
  EXPECT_EQ(ReadU8(kPauseFlag), 0u);
  EXPECT_EQ(sound_pauses, 1);
  game::kResumeGame();
  EXPECT_EQ(sound_pauses, 0);
  EXPECT_EQ(ReadU32(kTransformStamp), 9u);
}

TEST_F(EnginePhasesPauseTest, TheSmallBytes) {
  // 0x80 and 0xFF would expose a getter that sign-extends the byte or reduces it to 0 or 1.
  for (uint8_t value : {0, 1, 0x80, 0xFF}) {
    PlantU8(kPauseFlag, value);
    EXPECT_EQ(game::kIsGamePaused(), value);
    PlantU8(kEngineModeByte, value);
    EXPECT_EQ(game::kGetEngineModeByte(), value);
  }
  // Only the low byte of the argument is stored, so 0x1203 leaves 3.
  game::kSetSecondPauseState(0x1203);
  EXPECT_EQ(ReadU8(kSecondPauseByte), 3u);
  EXPECT_EQ(game::kGetSecondPauseState(), 3u);
  // Non-zero neighbours make a store wider than one byte visible, as writing 0 would wipe one of
  // them.
  PlantU8(kSecondPauseByte - 1, 0x5A);
  PlantU8(kSecondPauseByte + 1, 0x5B);
  game::kSetSecondPauseState(0);
  EXPECT_EQ(ReadU8(kSecondPauseByte), 0u);
  EXPECT_EQ(ReadU8(kSecondPauseByte - 1), 0x5Au);
  EXPECT_EQ(ReadU8(kSecondPauseByte + 1), 0x5Bu);
}

}  // namespace
