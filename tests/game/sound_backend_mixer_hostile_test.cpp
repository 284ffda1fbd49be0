// The mixer against a voice list that loops (each voice is handled at most once a pass and the
// pass ends), a voice built before the mixer thread's start (the list's lock is initialised for
// it, not entered zeroed) and a second start while the thread runs (the running thread and the
// lock held by another thread are left alone).
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/objects_critical_section.h>

#include "game/sound_backend_mixer_fixture.h"
#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_voices_api.h"

namespace {

namespace be = tavo::sound::backend;
using tavo::test::MixerVoiceTest;

constexpr uint32_t kPlaying = 2, kStopped = 32;
constexpr uint32_t kLockState = 0x82C80408;  // 2 once the list's lock is initialised
constexpr uint32_t kDoneEvent = 0x82C80404;
constexpr int kRunaway = 1000;  // slot calls after which a test breaks a runaway batch itself

class SoundBackendMixerHostileTest : public MixerVoiceTest {
 protected:
  void SetUp() override {
    MixerVoiceTest::SetUp();
    // An update that sees a voice far too often breaks the batch links, so that a pass caught in
    // a loop ends and the test can report it.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSlotCode + 12,
                                                 [this](uint32_t voice, uint32_t) -> uint32_t {
                                                   if (++updates_[voice] == kRunaway) {
                                                     for (uint32_t v : made_)
                                                       PlantU32(v + 44, 0);
                                                   }
                                                   return 1;
                                                 });
    RegisterDouble<void(uint32_t)>(kSlotCode + 4, [this](uint32_t voice) { ++disposed_[voice]; });
  }
  uint32_t Make(uint32_t i, uint32_t state) {
    const uint32_t voice = MakeVoice(i);
    PlantU32(voice + 4, state);
    made_.push_back(voice);
    return voice;
  }
  std::vector<uint32_t> made_;
  std::map<uint32_t, int> updates_;
  std::map<uint32_t, int> disposed_;
};

TEST_F(SoundBackendMixerHostileTest, ALoopInTheListHandlesEachVoiceOncePerPass) {
  // b -> a -> b: two Playing voices.
  const uint32_t a = Make(0, kPlaying);
  const uint32_t b = Make(1, kPlaying);
  PlantU32(a + 40, b);
  be::kSoundMixerProcessVoices();
  EXPECT_EQ(updates_[a], 1);
  EXPECT_EQ(updates_[b], 1);
  for (uint32_t v : made_)
    EXPECT_EQ(ReadU32(v + 44), 0u) << "batch links are let go after the pass";
  be::kSoundMixerProcessVoices();
  EXPECT_EQ(updates_[a], 2) << "and the next pass again";
}

TEST_F(SoundBackendMixerHostileTest, ALoopThroughADisposedVoiceDisposesItOnce) {
  // c -> b -> a -> c, b Stopped and released.
  const uint32_t a = Make(0, kPlaying);
  const uint32_t b = Make(1, kStopped);
  const uint32_t c = Make(2, kPlaying);
  PlantU32(a + 40, c);
  PlantU8(b + 13, 1);
  be::kSoundMixerProcessVoices();
  EXPECT_EQ(disposed_[b], 1);
  EXPECT_EQ(updates_[a], 1);
  EXPECT_EQ(updates_[c], 1);
  EXPECT_EQ(ReadU32(kListHead), c);
  EXPECT_EQ(ReadU32(c + 40), a) << "b unlinked";
}

TEST_F(SoundBackendMixerHostileTest, ALoopOfIdleVoicesEndsThePass) {
  const uint32_t a = Make(0, kStopped);
  const uint32_t b = Make(1, 0x40);  // a value outside the machine
  PlantU32(a + 40, b);
  be::kSoundMixerProcessVoices();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(ReadU32(a + 44), 0u);
  EXPECT_EQ(ReadU32(b + 44), 0u);
  EXPECT_EQ(State(b), 0x40u);
}

// The lock is zeroed as guest data is before any start: entering it so would wait for ever.
TEST_F(SoundBackendMixerHostileTest, AVoiceBuiltBeforeTheMixerStartsInitialisesTheLock) {
  PlantBytes(kListLock, std::vector<uint8_t>(28, 0));
  PlantU8(kLockState, 0);
  auto game = vdk::runtime::GuestThread::Create(memory());
  ASSERT_NE(game, nullptr);
  std::promise<uint32_t> built;
  std::future<uint32_t> result = built.get_future();
  std::thread builder([&] {
    game->Bind();
    built.set_value(MakeVoice(0));
    vdk::runtime::GuestThread::Unbind();
  });
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // The builder waits on the zeroed lock: leave it there, the test has failed.
    game.release();
    builder.detach();
    FAIL() << "the voice's construction waited on an uninitialised lock";
  }
  builder.join();
  thread().Bind();
  EXPECT_EQ(List(), std::vector<uint32_t>{result.get()});
  EXPECT_EQ(ReadU8(kLockState), 2);
  EXPECT_EQ(ReadU32(kListLock + 16), 0xFFFFFFFFu) << "initialised and free";
}

TEST_F(SoundBackendMixerHostileTest, ASecondStartLeavesTheRunningThreadAndTheLockAlone) {
  be::kMixerThreadStart(0);
  const uint32_t event = ReadU32(kDoneEvent);
  ASSERT_NE(event, 0u);
  // Another thread holds the list's lock while the back end is started again.
  vdk::kernel::EnterCriticalSection(kListLock);
  const uint32_t owner = ReadU32(kListLock + 24);
  ASSERT_NE(owner, 0u);
  be::kMixerThreadStart(0);
  // (The lock count may grow meanwhile: the running thread waits for the lock.)
  EXPECT_EQ(ReadU32(kListLock + 24), owner) << "the held lock is not initialised again";
  EXPECT_EQ(ReadU32(kListLock + 20), 1u) << "one entry";
  EXPECT_EQ(ReadU32(kDoneEvent), event) << "no second thread";
  vdk::kernel::LeaveCriticalSection(kListLock);
  be::MixerThreadStop();
  EXPECT_EQ(ReadU32(kDoneEvent), 0u);
  // After the stop a start runs a thread again.
  be::kMixerThreadStart(0);
  EXPECT_NE(ReadU32(kDoneEvent), 0u);
  be::MixerThreadStop();
}

}  // namespace
