// The game's listener calls (0x82146B58 create, 0x82146B80 destroy, 0x82146BB8 callback table)
// over the real registry of game-driven listeners (tree at 0x82887C3C, the engine's copy of the
// table at 0x82887BF8, the last id word 0x828377C0).
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "game/sound_memory_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/playback/listeners/game_listeners_api.h"

namespace {

namespace api = tavo::sound::api;
namespace pb = tavo::sound::playback;

constexpr uint32_t kEngineTable = 0x82887BF8;
constexpr uint32_t kRegistryCount = 0x82887C3C + 8;
constexpr uint32_t kLastId = 0x828377C0;
constexpr uint32_t kGameTable = 0x82640000;
constexpr uint32_t kFrameCallback = 0x82100800;

class SoundListenerCallsTest : public SoundMemoryTest {
 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    PlantU32(kLastId, 40);
    // The game's frame callbacks (words 13 to 16) answer nothing filled.
    RegisterDouble<uint32_t(int32_t, uint32_t)>(kFrameCallback,
                                                [this](int32_t, uint32_t) { return 0u; });
    for (uint32_t i = 0; i < 17; ++i)
      PlantU32(kGameTable + 4 * i, i >= 13 ? kFrameCallback : i + 1);
    PlantU32(kGameTable + 48, 0xDEAD);
  }
  // The registries built on first use listed their teardown at exit: run it while their memory
  // is still there.
  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    SoundMemoryTest::TearDown();
  }

  uint32_t exit_routines_ = 0;
};

TEST_F(SoundListenerCallsTest, IdsFollowTheCounterAndAreNeverGivenAgain) {
  EXPECT_EQ(api::kSetSoundListenerRecord(kGameTable), 1u);
  const int32_t first = api::kCreateSoundListener();
  const int32_t second = api::kCreateSoundListener();
  EXPECT_EQ(first, 41);
  EXPECT_EQ(second, 42);
  EXPECT_EQ(ReadU32(kRegistryCount), 2u);
  api::kDestroySoundListener(first);
  EXPECT_EQ(ReadU32(kRegistryCount), 1u);
  EXPECT_EQ(api::kCreateSoundListener(), 43);  // the freed id is not reused
  api::kDestroySoundListener(first);           // twice: nothing
  api::kDestroySoundListener(999);             // never made: nothing
  EXPECT_EQ(ReadU32(kRegistryCount), 2u);
  api::kDestroySoundListener(second);
  api::kDestroySoundListener(43);
  EXPECT_EQ(ReadU32(kRegistryCount), 0u);
}

TEST_F(SoundListenerCallsTest, TheTableIsCopiedExceptItsThirteenthWordAndANullTableChangesNothing) {
  pb::kGetSoundGameListenerRegistry();  // made: the engine's copy cleared
  EXPECT_EQ(api::kSetSoundListenerRecord(kGameTable), 1u);
  for (uint32_t i = 0; i < 17; ++i) {
    EXPECT_EQ(ReadU32(kEngineTable + 4 * i), i == 12 ? 0u : ReadU32(kGameTable + 4 * i)) << i;
  }
  EXPECT_EQ(api::kSetSoundListenerRecord(0), 0u);
  EXPECT_EQ(ReadU32(kEngineTable), 1u);
}

}  // namespace
