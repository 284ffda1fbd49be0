// The framework's hooks into the back end: the per-frame update pumps the stream buffers before
// it fires the due timers, the process hook only pumps, and the shutdown hook stops the mixer
// thread, releases the engine and frees the pump's lock (word 0x8288B0DC), answering 1.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/audio/xaudio2.h>

#include "game/sound_memory_fixture.h"
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/backend_hooks_api.h"
#include "sound/framework/sound_locks_api.h"
#include "sound/playback/output_services_api.h"
#include "sound/playback/sound_timers_api.h"

namespace {

namespace be = tavo::sound::backend;
namespace fw = tavo::sound::framework;
namespace pb = tavo::sound::playback;
namespace xa = vdk::audio::xaudio2;

constexpr uint32_t kPendingList = 0x82C800C0;
constexpr uint32_t kActiveList = 0x82C800C4;
constexpr uint32_t kLockWord = 0x8288B0DC;
constexpr uint32_t kEngineWord = 0x82C80000;
constexpr uint32_t kMasterWord = 0x82C80004;
// A started buffer whose source has ended: a refill keeps it without asking anything.
constexpr uint32_t kBuffer = 0x82650000;

class SoundBackEndHooksTest : public SoundMemoryTest {
 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    PlantU8(kBuffer + 32, 1);  // ended
    PlantU32(kPendingList, kBuffer);
    RegisterDouble(pb::kSoundTimerRunDue, [this]() {
      events_.push_back(ReadU32(kActiveList) == kBuffer ? "timers after the pump" : "timers");
    });
    RegisterDouble(fw::kFreeSoundLock, [this](uint32_t lock) {
      events_.push_back("lock " + std::to_string(lock == 0x82C00010));
    });
  }

  std::vector<std::string> events_;
};

TEST_F(SoundBackEndHooksTest, TheUpdatePumpsTheStreamBuffersThenFiresTheTimers) {
  be::kSoundBackEndUpdateHook();
  EXPECT_EQ(events_, std::vector<std::string>{"timers after the pump"});
  EXPECT_EQ(ReadU32(kPendingList), 0u);
}

TEST_F(SoundBackEndHooksTest, TheProcessHookOnlyPumps) {
  be::SoundBackEndProcessHook();
  EXPECT_EQ(ReadU32(kActiveList), kBuffer);
  EXPECT_TRUE(events_.empty());
}

TEST_F(SoundBackEndHooksTest, ShutdownReleasesTheEngineAndFreesThePumpLock) {
  xa::SetOutputFactory([] { return std::unique_ptr<vdk::audio::AudioSystem>(); });
  xa::SetProcessingThreads(false);
  PlantFloat(0x828377B4, 343.5f);
  PlantU16(0x82650100 + 0, 1);
  PlantU16(0x82650100 + 2, 2);
  PlantU32(0x82650100 + 4, 44100);
  ASSERT_TRUE(be::kCreateAudioEngine(0x82650100));
  PlantU32(kLockWord, 0x82C00010);
  EXPECT_EQ(be::SoundBackEndShutdownHook(), 1u);
  EXPECT_EQ(ReadU32(kEngineWord), 0u);
  EXPECT_EQ(ReadU32(kMasterWord), 0u);
  EXPECT_EQ(xa::EngineCount(), 0u);
  EXPECT_EQ(events_, std::vector<std::string>{"lock 1"});
  // The stop of the output is the same hook.
  events_.clear();
  EXPECT_EQ(pb::SoundOutputStop(), 1u);
  EXPECT_EQ(events_, std::vector<std::string>{"lock 1"});
  xa::SetOutputFactory(nullptr);
  xa::SetProcessingThreads(true);
}

}  // namespace
