// The sound player's message handler fed forged commands: any id, any block contents (indices
// far outside the stacks, NaN and infinite values, huge words). Nothing may be written outside
// the player and the block, and the stack counts stay within the stacks.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_player_fixture.h"
#include "sound/playback/player/sound_player_api.h"

namespace {

namespace pb = tavo::sound::playback;

class SoundPlaybackSoundPlayerHostileTest : public SoundPlayerTest {
 protected:
  static constexpr uint32_t kGuard = 0xA5A5A5A5;
  static constexpr uint32_t kGuardBytes = 64;
  static constexpr uint32_t kBlockBytes = 16;  // the largest block a command reads: command 22's

  void PlantGuards() {
    for (uint32_t i = 0; i < kGuardBytes; i += 4) {
      PlantU32(kObject - kGuardBytes + i, kGuard);
      PlantU32(kPlayer + 76 + i, kGuard);
      PlantU32(kBlock - kGuardBytes + i, kGuard);
      PlantU32(kBlock + kBlockBytes + i, kGuard);
    }
  }
  void ExpectGuards() {
    for (uint32_t i = 0; i < kGuardBytes; i += 4) {
      ASSERT_EQ(ReadU32(kObject - kGuardBytes + i), kGuard) << i;
      ASSERT_EQ(ReadU32(kPlayer + 76 + i), kGuard) << i;
      ASSERT_EQ(ReadU32(kBlock - kGuardBytes + i), kGuard) << i;
      ASSERT_EQ(ReadU32(kBlock + kBlockBytes + i), kGuard) << i;
    }
  }
};

uint32_t ForgedWord(std::mt19937& random) {
  static const uint32_t kEdges[] = {0,          1,          2,          3,          4,
                                    0x7FFFFFFF, 0x80000000, 0xFFFFFFFD, 0xFFFFFFFF, 0x7FC00000,
                                    0xFF800000, 0x7F800000, 0x00000001, 0x3F800000};
  if (random() % 2 == 0) return kEdges[random() % std::size(kEdges)];
  return static_cast<uint32_t>(random());
}

TEST_F(SoundPlaybackSoundPlayerHostileTest, ForgedCommandsStayInsideThePlayerAndTheBlock) {
  std::mt19937 random(60);
  for (const uint8_t flags : {uint8_t{0x00}, uint8_t{0x3C}, uint8_t{0xFF}}) {
    SCOPED_TRACE(flags);
    MakePlayer(flags, true);
    PlantGuards();
    for (int i = 0; i < 4000; ++i) {
      const uint32_t message = random() % 4 == 0 ? ForgedWord(random) : random() % 34;
      for (uint32_t offset = 0; offset < kBlockBytes; offset += 4)
        PlantU32(kBlock + offset, ForgedWord(random));
      // A start or a stop may end the held voice; the recording back end checks the voice.
      held_voice_ = ReadU32(kPlayer + 28);
      pb::kSoundPlayerHandleMessage(kPlayer, message, kBlock);
      ASSERT_LE(ReadU16(kPlayer + 56), 3u) << "message " << message;
      ASSERT_LE(ReadU16(kPlayer + 72), 3u) << "message " << message;
      ASSERT_EQ(ReadU16(kPlayer + 74) & ~0x0707u, 0u) << "message " << message;
      ASSERT_EQ(ReadU32(kPlayer + 8), kTemplate);
      ASSERT_EQ(ReadU32(kPlayer + 32), kBackEnd);
      ExpectGuards();
    }
  }
}

}  // namespace
