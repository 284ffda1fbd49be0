// The audio engine with its processing thread: callbacks on a guest context of that thread, in
// order; voices created, started, stopped and destroyed from the test's guest thread while the
// thread mixes; no callback of a voice after its DestroyVoice returned.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio_engine_fixture.h"
#include "support/ui_test_support.h"

namespace {

using audio_test::AudioEngineTest;
using audio_test::CallbackCall;
using namespace std::chrono_literals;
namespace xa = vdk::audio::xaudio2;

int16_t ToneOf(uint32_t i, uint32_t) {
  return static_cast<int16_t>(i * 100);
}

class AudioEngineThreadTest : public AudioEngineTest {
 protected:
  void SetUp() override {
    AudioEngineTest::SetUp();
    vdk::audio::xaudio2::SetProcessingThreads(true);
  }

  // Waits (at most 10 s) until pred holds over the calls seen.
  template <typename Pred>
  bool WaitForCalls(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      if (pred(Calls())) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // Waits (at most 10 s) until pred holds.
  template <typename Pred>
  static bool WaitUntil(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!pred() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(100us);
    return pred();
  }

  // Callback object n (1 to 7) whose pass start runs `pass_start`; its other methods record as
  // usual. A mono voice with it plays a looping 64-frame tone; its address goes to *voice.
  void StartVoiceWithPassStart(uint32_t n, std::function<void()> pass_start, uint32_t* voice,
                               uint32_t* callback) {
    const uint32_t table = kCallbackTable + 0x100 * n;
    const uint32_t code = kCallbackCode + 0x100 * n;
    RegisterRawDouble(code, [f = std::move(pass_start)](vdk::PPCContext&, uint8_t*) { f(); });
    PlantU32(table, code);
    for (uint32_t slot = 1; slot < 7; ++slot)
      PlantU32(table + 4 * slot, kCallbackCode + 4 * slot);
    *callback = kCallbacks + 0x700 + 0x100 * n;
    PlantU32(*callback, table);
    ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), *callback, voice), 0);
    PlantSamples(kData, 64, 1, ToneOf);
    ASSERT_EQ(Submit(*voice, PlantBuffer(0, kData, 128, 0, 255)), 0);
    ASSERT_EQ(Start(*voice), 0);
  }
};

TEST_F(AudioEngineThreadTest, CallbacksRunInOrderOnAGuestContextOfTheProcessingThread) {
  MakeEngine(0);
  const uint32_t cb = PlantCallback(0);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), cb, &v), 0);
  PlantSamples(kData, 1000, 1, [](uint32_t i, uint32_t) { return static_cast<int16_t>(i); });
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 1000, 0, 0, 0x1234)), 0);
  ASSERT_EQ(Submit(v, PlantBuffer(1, kData + 1000, 1000, vdk::audio::kEndOfStream, 0, 0x5678)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(WaitForCalls([](const std::vector<CallbackCall>& calls) {
    for (const auto& c : calls)
      if (c.slot == 2) return true;
    return false;
  }));
  const std::vector<CallbackCall> calls = Calls();
  std::vector<uint32_t> events;  // buffer and stream callbacks with their contexts
  int open_passes = 0;
  for (const CallbackCall& c : calls) {
    EXPECT_NE(c.thread, std::this_thread::get_id());
    EXPECT_TRUE(c.guest_context);
    EXPECT_EQ(c.object, cb);
    if (c.slot == 0) {
      EXPECT_EQ(open_passes, 0) << "a pass starts before the last one ended";
      ++open_passes;
    } else if (c.slot == 1) {
      EXPECT_EQ(open_passes, 1);
      --open_passes;
    } else {
      EXPECT_EQ(open_passes, 1) << "buffer callbacks come inside a pass";
      events.push_back(c.slot);
      events.push_back(c.slot == 2 ? 0 : c.argument);
    }
  }
  const std::vector<uint32_t> want = {3, 0x1234, 4, 0x1234, 3, 0x5678, 4, 0x5678, 2, 0};
  EXPECT_EQ(events, want);
  EXPECT_EQ(calls.front().slot, 0u);
  // The pass that ends the stream and later passes: no buffers queued.
  EXPECT_EQ(GetState(v).queued, 0u);
  EXPECT_EQ(GetState(v).played, 1000u);
}

TEST_F(AudioEngineThreadTest, VoicesComeAndGoWhileTheThreadMixes) {
  MakeEngine(0);
  PlantSamples(kData, 512, 2,
               [](uint32_t i, uint32_t c) { return static_cast<int16_t>(i * 3 + c); });
  // Sixteen looping voices keep the mix busy.
  std::vector<uint32_t> background;
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t v = 0;
    ASSERT_EQ(CreateSource(PlantPcmFormat(0, 2, 44100), 0, &v), 0);
    ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 2048, 0, 255)), 0);
    ASSERT_EQ(Start(v), 0);
    background.push_back(v);
  }
  // Voices with callbacks made, started, stopped and destroyed again and again; the calls each
  // callback object had when DestroyVoice returned are all it ever gets.
  constexpr uint32_t kRounds = 200;
  std::vector<size_t> calls_at_destroy(kRounds);
  for (uint32_t round = 0; round < kRounds; ++round) {
    const uint32_t cb = PlantCallback(round);
    uint32_t v = 0;
    ASSERT_EQ(CreateSource(PlantPcmFormat(1, 2, 48000), cb, &v), 0);
    ASSERT_EQ(Submit(v, PlantBuffer(1, kData, 2048, 0, round % 2 == 0 ? 255 : 0, round + 1)), 0);
    ASSERT_EQ(Start(v), 0);
    if (round % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (round % 4 == 1) {
      ASSERT_EQ(Stop(v), 0);
    }
    const auto state = GetState(v);
    EXPECT_LE(state.queued, 1u);
    Destroy(v);
    size_t count = 0;
    for (const CallbackCall& c : Calls())
      count += c.object == cb ? 1 : 0;
    calls_at_destroy[round] = count;
  }
  std::this_thread::sleep_for(30ms);  // passes after the last destroy
  std::vector<size_t> final_counts(kRounds, 0);
  for (const CallbackCall& c : Calls()) {
    if (c.object >= kCallbacks && c.object < kCallbacks + 0x10 * kRounds) {
      ++final_counts[(c.object - kCallbacks) / 0x10];
    }
  }
  for (uint32_t round = 0; round < kRounds; ++round)
    EXPECT_EQ(final_counts[round], calls_at_destroy[round]) << "round " << round;
  // The thread kept mixing: output grew and the looping voices still play.
  EXPECT_FALSE(Captured().empty());
  for (uint32_t v : background) {
    EXPECT_EQ(GetState(v).queued, 1u);
    Destroy(v);
  }
}

TEST_F(AudioEngineThreadTest, DestroyVoiceWaitsForThePassInProgress) {
  MakeEngine(2);
  // A voice whose first pass start takes a while.
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  uint32_t v = 0;
  uint32_t cb = 0;
  auto slow_start = [&] {
    if (entered.exchange(true)) return;
    std::this_thread::sleep_for(50ms);
    left = true;
  };
  ASSERT_NO_FATAL_FAILURE(StartVoiceWithPassStart(1, slow_start, &v, &cb));
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
  Destroy(v);
  EXPECT_TRUE(left) << "DestroyVoice returned while the voice's pass was running";
  // The pass ended with the voice's pass-end callback, before DestroyVoice returned.
  size_t ends = 0;
  for (const CallbackCall& c : Calls())
    ends += c.object == cb && c.slot == 1 ? 1 : 0;
  EXPECT_EQ(ends, 1u);
  // The slow callback must be over before its flags go out of scope.
  WaitUntil([&] { return left.load(); });
}

TEST_F(AudioEngineThreadTest, AMasterMadeAgainFromACallbackLeavesOneProcessingThread) {
  MakeEngine(2);
  // The first pass start destroys the mastering voice and makes another; every pass start is
  // recorded with its thread.
  std::mutex mu;
  std::vector<std::thread::id> pass_threads;
  std::atomic<int32_t> remade{1};
  auto remake_start = [&] {
    bool first = false;
    {
      std::lock_guard lock(mu);
      first = pass_threads.empty();
      pass_threads.push_back(std::this_thread::get_id());
    }
    if (!first) return;
    Destroy(master_);
    remade = Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        xa::slot::kCreateMasteringVoice, engine_, kOut + 4, 2u, 0u, 0u, 0u, 0u);
  };
  uint32_t v = 0;
  uint32_t cb = 0;
  ASSERT_NO_FATAL_FAILURE(StartVoiceWithPassStart(2, remake_start, &v, &cb));
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mu);
    return pass_threads.size() >= 64;
  }));
  EXPECT_EQ(remade.load(), 0);
  master_ = ReadU32(kOut + 4);
  std::vector<std::thread::id> threads;
  {
    std::lock_guard lock(mu);
    threads = pass_threads;
  }
  // Every pass after the first ran on the new thread, none on the one the callback stopped.
  for (size_t i = 1; i < threads.size(); ++i) {
    EXPECT_NE(threads[i], threads[0]) << "pass " << i;
    EXPECT_EQ(threads[i], threads[1]) << "pass " << i;
  }
  Destroy(v);
}

TEST_F(AudioEngineThreadTest, StopProcessingEndsThePasses) {
  MakeEngine(2);
  const uint32_t cb = PlantCallback(0);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), cb, &v), 0);
  PlantSamples(kData, 64, 1, ToneOf);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 128, 0, 255)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(
      WaitForCalls([](const std::vector<CallbackCall>& calls) { return calls.size() > 8; }));
  vdk::audio::xaudio2::StopProcessing();
  const size_t calls = Calls().size();
  const size_t frames = Captured().size();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Calls().size(), calls);
  EXPECT_EQ(Captured().size(), frames);
  // The engine stays usable from guest threads and is released as usual.
  EXPECT_EQ(GetState(v).queued, 1u);
  EXPECT_TRUE(vdk::audio::xaudio2::RunPass(engine_));
}

TEST_F(AudioEngineThreadTest, StopProcessingWaitsForAThreadItsOwnCallbackReleased) {
  MakeEngine(2);
  // The first pass start releases the engine, then takes a while before its pass ends.
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  const uint32_t engine = engine_;
  auto release_start = [&, engine] {
    if (entered.exchange(true)) return;
    Call<int32_t(uint32_t)>(xa::slot::kRelease, engine);
    std::this_thread::sleep_for(50ms);
    left = true;
  };
  uint32_t v = 0;
  uint32_t cb = 0;
  ASSERT_NO_FATAL_FAILURE(StartVoiceWithPassStart(3, release_start, &v, &cb));
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
  engine_ = 0;  // released by the callback
  xa::StopProcessing();
  EXPECT_TRUE(left) << "StopProcessing returned while a detached thread's pass was running";
  EXPECT_EQ(xa::EngineCount(), 0u);
  WaitUntil([&] { return left.load(); });
}

TEST_F(AudioEngineThreadTest, PlaysThroughSdlsDummyDriver) {
  tavo::test::UseDummySdlDrivers();
  vdk::audio::xaudio2::SetOutputFactory(nullptr);  // the default: SDL's audio device
  MakeEngine(0);
  const uint32_t cb = PlantCallback(0);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 2, 32000), cb, &v), 0);
  PlantSamples(kData, 3200, 2, [](uint32_t i, uint32_t) { return static_cast<int16_t>(i * 7); });
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 4 * 3200, vdk::audio::kEndOfStream, 0, 0x99)), 0);
  ASSERT_EQ(Start(v), 0);
  // A tenth of a second of sound plays out in real time.
  ASSERT_TRUE(WaitForCalls([](const std::vector<CallbackCall>& calls) {
    for (const auto& c : calls) {
      if (c.slot == 4 && c.argument == 0x99) return true;
    }
    return false;
  }));
  EXPECT_EQ(GetState(v).played, 3200u);
  EXPECT_TRUE(Captured().empty());  // nothing went to the capture
}

}  // namespace
