// The framework's hooks into the back end: the per-frame update pumps the stream buffers before
// it fires the due timers, the process hook only pumps, and the shutdown hook stops the mixer
// thread, releases the engine and frees the pump's lock (word 0x8288B0DC), answering 1.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/audio/xaudio2.h>

#include "game/sound_memory_fixture.h"
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/backend_hooks_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/output/sound_timers_api.h"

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

  void TearDown() override {
    be::SoundBackendShutdown();  // stops a mixer thread and an engine a failed case left
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    SoundMemoryTest::TearDown();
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
}

// A voice playing on the real mixer thread (list 0x8288B22C, state +4 = 2 playing, slots 0 to 4
// from the table at +0): each slot call is recorded with the engine's life and the thread.
class SoundBackEndMixerHooksTest : public SoundBackEndHooksTest {
 protected:
  static constexpr uint32_t kConfig = 0x82650200;
  static constexpr uint32_t kVoice = 0x82660000;
  static constexpr uint32_t kVoiceTable = 0x82660100;
  static constexpr uint32_t kSlotCode = 0x82100100;
  static constexpr uint32_t kVoiceList = 0x8288B22C;
  static constexpr uint32_t kMixerDoneEvent = 0x82C80404;

  struct SlotCall {
    uint32_t slot;
    bool engine_alive;
    uint32_t thread;  // 1 for the first thread that called, 2 for the next (ids are reused)
  };

  uint32_t ThreadSerial() {
    thread_local uint32_t serial = 0;
    if (serial == 0) serial = ++threads_seen_;
    return serial;
  }

  void SetUp() override {
    SoundBackEndHooksTest::SetUp();
    xa::SetOutputFactory([] { return std::unique_ptr<vdk::audio::AudioSystem>(); });
    xa::SetProcessingThreads(false);
    PlantFloat(0x828377B4, 343.5f);
    for (uint32_t slot = 0; slot < 5; ++slot) {
      PlantU32(kVoiceTable + 4 * slot, kSlotCode + 4 * slot);
      RegisterDouble<uint32_t(uint32_t, uint32_t)>(
          kSlotCode + 4 * slot, [this, slot](uint32_t, uint32_t) -> uint32_t {
            std::lock_guard lock(mu_);
            const bool alive = ReadU32(kEngineWord) != 0 && xa::EngineCount() == 1;
            calls_.push_back({slot, alive, ThreadSerial()});
            updated_.notify_all();
            return 1;
          });
    }
    PlantU32(kVoice + 0, kVoiceTable);
    PlantU32(kVoice + 4, 2);  // playing
    PlantU32(kVoiceList, kVoice);
    be::kSoundOutputDescInit(vdk::GuestPtr<be::SoundBackendConfig>(kConfig));
  }

  bool Open() { return be::kSoundOutputOpen(vdk::GuestPtr<be::SoundBackendConfig>(kConfig)); }

  // Waits (bounded, not timed) until the mixer thread has made `count` slot calls in all.
  void WaitForCalls(size_t count) {
    std::unique_lock lock(mu_);
    ASSERT_TRUE(
        updated_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_.size() >= count; }));
  }

  std::vector<SlotCall> Calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

  std::mutex mu_;
  std::condition_variable updated_;
  std::vector<SlotCall> calls_;
  uint32_t threads_seen_ = 0;
};

// The output shuts down with the voice playing: the mixer thread is stopped and waited for
// before the engine goes, so every slot call meets a live engine and none comes after.
TEST_F(SoundBackEndMixerHooksTest, ShutdownWithAVoicePlayingCallsNoSlotOnceTheEngineIsReleased) {
  ASSERT_TRUE(Open());
  WaitForCalls(3);
  EXPECT_EQ(be::SoundBackEndShutdownHook(), 1u);
  EXPECT_EQ(ReadU32(kMixerDoneEvent), 0u);  // the thread was waited for
  EXPECT_EQ(ReadU32(kEngineWord), 0u);
  EXPECT_EQ(xa::EngineCount(), 0u);
  for (const SlotCall& call : Calls()) {
    EXPECT_EQ(call.slot, 3u);
    EXPECT_TRUE(call.engine_alive);
  }
}

// A second open without a shutdown: the first mixer thread is stopped before the first engine
// is released, so no slot call meets a dying engine and only one mixer thread runs afterwards.
TEST_F(SoundBackEndMixerHooksTest, ASecondOpenStopsTheFirstMixerThreadBeforeItsEngineGoes) {
  ASSERT_TRUE(Open());
  WaitForCalls(3);
  const uint32_t first_thread = Calls()[0].thread;
  ASSERT_TRUE(Open());
  const size_t after_second = Calls().size();
  WaitForCalls(after_second + 10);
  EXPECT_EQ(be::SoundBackEndShutdownHook(), 1u);
  EXPECT_EQ(xa::EngineCount(), 0u);
  const std::vector<SlotCall> calls = Calls();
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_TRUE(calls[i].engine_alive) << i;
    if (i >= after_second) { EXPECT_NE(calls[i].thread, first_thread) << i; }
  }
}

}  // namespace
