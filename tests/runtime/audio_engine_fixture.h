// Guest memory, heaps and the audio layer's entries for the audio engine's tests; an output that
// keeps every mixed frame; a voice callback object whose methods record what they were called
// with, on which thread and whether a guest context was bound.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/audio/xaudio2.h>

#include "support/guest_test.h"

namespace audio_test {

namespace xa = vdk::audio::xaudio2;

// Everything the engine queued for the host, stereo interleaved; drains at 8x real time so a
// processing thread runs passes at a steady pace.
struct Capture {
  // Guards the three fields below: the engine's side appends and polls while a test may be
  // reading.
  std::mutex mu;
  std::vector<float> samples;
  size_t queued = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

class CaptureOutput final : public vdk::audio::AudioSystem {
 public:
  explicit CaptureOutput(std::shared_ptr<Capture> capture) : capture_(std::move(capture)) {}
  std::string_view name() const override { return "capture"; }
  bool Submit(std::span<const float> interleaved) override {
    std::lock_guard lock(capture_->mu);
    capture_->samples.insert(capture_->samples.end(), interleaved.begin(), interleaved.end());
    capture_->queued += interleaved.size_bytes();
    return true;
  }
  size_t queued_bytes() const override {
    std::lock_guard lock(capture_->mu);
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - capture_->last).count();
    // The cast cuts to whole frames before the conversion to bytes (4 per float sample). With a
    // kSampleRate of 48000, 1 ms drains 384 frames, which is 3072 bytes in stereo.
    const size_t drained = static_cast<size_t>(seconds * 8 * kSampleRate) * kChannels * 4;
    // When less than one frame has drained, the time mark stays put, so that quick polls add up
    // instead of each rounding to zero.
    if (drained > 0) {
      // The queue may hold less than the elapsed time would drain; the minimum keeps the unsigned
      // count from wrapping below zero.
      capture_->queued -= std::min(capture_->queued, drained);
      capture_->last = now;
    }
    return capture_->queued;
  }
  void Pause() override {}
  void Resume() override {}

 private:
  // Shared with the fixture, so the samples stay readable after the engine has destroyed its
  // output.
  std::shared_ptr<Capture> capture_;
};

struct CallbackCall {
  uint32_t slot;
  uint32_t object;
  // The second argument register, recorded whatever the method's signature; it means nothing for a
  // method that takes only the object.
  uint32_t argument;
  std::thread::id thread;
  bool guest_context;
};

class AudioEngineTest : public GuestTest {
 protected:
  // One committed block holds everything a test plants, and the planting helpers don't check their
  // index. The gaps below leave room for 12 formats, 16 buffer records and 256 callback objects
  // before one area runs into the next.
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x200000;
  // Word 0 receives the engine, word 1 the mastering voice and word 2 a source voice; a later
  // creation overwrites its word, so the helpers copy the result out at once.
  static constexpr uint32_t kOut = kScratch;             // out-words
  static constexpr uint32_t kFormat = kScratch + 0x100;  // wave formats, 0x40 apart
  static constexpr uint32_t kBuffer = kScratch + 0x400;  // buffer records, 0x40 apart
  static constexpr uint32_t kState = kScratch + 0x800;
  static constexpr uint32_t kMatrix = kScratch + 0x900;
  static constexpr uint32_t kDetails = kScratch + 0x1000;
  static constexpr uint32_t kCallbacks = kScratch + 0x2000;  // callback objects, 0x10 apart
  static constexpr uint32_t kCallbackTable = kScratch + 0x3000;
  static constexpr uint32_t kData = kScratch + 0x10000;  // sample data
  static constexpr uint32_t kCallbackCode = 0x82400000;  // the callback methods' entries

  template <typename Signature, typename... Args>
  auto Call(uint32_t slot, uint32_t object, Args... args) {
    return vdk::guest::CallMethod<Signature>(slot, object, args...);
  }

  void SetUp() override {
    GuestTest::SetUp();
    // Must come before the first Plant call, since the callback table below already lies in this
    // block.
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(16, 1);
    for (const xa::OwnEntry& entry : xa::OwnEntries())
      RegisterRaw(entry.address, entry.function);
    capture_ = std::make_shared<Capture>();
    // The factory holds its own reference to the capture rather than the fixture's address.
    xa::SetOutputFactory([c = capture_] { return std::make_unique<CaptureOutput>(c); });
    xa::SetProcessingThreads(false);
    // The callback methods: slots 0 to 6, each recording its call.
    for (uint32_t slot = 0; slot < 7; ++slot) {
      // Each table word points at its own entry: for slot 3 the word at 0x3800300C holds
      // 0x8240000C.
      PlantU32(kCallbackTable + 4 * slot, kCallbackCode + 4 * slot);
      // r3 carries the object and r4 the first argument after it. The lambda keeps a pointer to
      // the fixture, so no callback may arrive once the fixture is gone.
      RegisterRawDouble(kCallbackCode + 4 * slot, [this, slot](vdk::PPCContext& c, uint8_t*) {
        std::lock_guard lock(calls_mu_);
        calls_.push_back({slot, static_cast<uint32_t>(c.r3.u64), static_cast<uint32_t>(c.r4.u64),
                          std::this_thread::get_id(), vdk::guest::HasCurrentThread()});
      });
    }
  }

  void TearDown() override {
    // The release is a guest call and has to run while guest memory and the registered entries
    // still exist, hence before the base class's tear-down. An engine that was never created
    // leaves engine_ at 0 and is skipped.
    if (engine_ != 0) Call<int32_t(uint32_t)>(xa::slot::kRelease, engine_);
    EXPECT_EQ(xa::EngineCount(), 0u);
    // The factory and the thread switch outlive a single test, so both are put back for the next
    // one.
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    StopCheckingHeaps(/*expect_no_reports=*/false);
    GuestTest::TearDown();
  }

  // An engine and a mastering voice of `channels` (0: the device's six).
  void MakeEngine(uint32_t channels = 2) {
    // Relies on the creation function being the last of the engine's own entries; an entry added
    // after it would be called instead.
    const uint32_t create = xa::OwnEntries().back().address;
    // A failed assertion returns from this helper only: the test goes on with engine_ still 0
    // unless it checks for a fatal failure itself.
    ASSERT_EQ(vdk::guest::Call<int32_t(uint32_t, uint32_t, uint32_t)>(create, kOut, 0u, 0x20u), 0);
    engine_ = ReadU32(kOut);
    MakeMaster(channels);
  }
  void MakeMaster(uint32_t channels = 2) {
    ASSERT_EQ((Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                  xa::slot::kCreateMasteringVoice, engine_, kOut + 4, channels, 0u, 0u, 0u, 0u)),
              0);
    master_ = ReadU32(kOut + 4);
  }

  // A 16-bit PCM format record at kFormat + 0x40 * index.
  uint32_t PlantPcmFormat(uint32_t index, uint32_t channels, uint32_t rate, uint32_t bits = 16) {
    const uint32_t at = kFormat + 0x40 * index;
    PlantU16(at + 0, 1);
    PlantU16(at + 2, static_cast<uint16_t>(channels));
    PlantU32(at + 4, rate);
    // Bytes per second, then bytes per frame: two channels at 48000 Hz and 16 bits give 192000 and
    // 4.
    PlantU32(at + 8, rate * channels * bits / 8);
    PlantU16(at + 12, static_cast<uint16_t>(channels * bits / 8));
    PlantU16(at + 14, static_cast<uint16_t>(bits));
    PlantU16(at + 16, 0);
    return at;
  }

  int32_t CreateSource(uint32_t format, uint32_t callback, uint32_t* voice,
                       float max_ratio = 4.0f) {
    // Cleared first, so that a creation that fails without writing its out-word yields 0 and not
    // the voice of an earlier call.
    PlantU32(kOut + 8, 0);
    const int32_t r =
        Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
            xa::slot::kCreateSourceVoice, engine_, kOut + 8, format, 0u, max_ratio, callback, 0u,
            0u);
    *voice = ReadU32(kOut + 8);
    return r;
  }

  // A callback object at kCallbacks + 0x10 * index using the recording table.
  uint32_t PlantCallback(uint32_t index) {
    // The objects share one table, so a test tells them apart by the recorded object address, not
    // by the slot.
    const uint32_t at = kCallbacks + 0x10 * index;
    PlantU32(at, kCallbackTable);
    return at;
  }

  // A buffer record at kBuffer + 0x40 * index.
  uint32_t PlantBuffer(uint32_t index, uint32_t data, uint32_t bytes, uint32_t flags = 0,
                       uint32_t loop_count = 0, uint32_t context = 0, uint32_t play_begin = 0,
                       uint32_t play_length = 0, uint32_t loop_begin = 0,
                       uint32_t loop_length = 0) {
    // All nine words are rewritten on each call, so reusing an index leaves nothing from the
    // earlier record. Only the address of the sample data is stored; the samples must be planted
    // separately.
    const uint32_t at = kBuffer + 0x40 * index;
    PlantU32(at + 0, flags);
    PlantU32(at + 4, bytes);
    PlantU32(at + 8, data);
    PlantU32(at + 12, play_begin);
    PlantU32(at + 16, play_length);
    PlantU32(at + 20, loop_begin);
    PlantU32(at + 24, loop_length);
    PlantU32(at + 28, loop_count);
    PlantU32(at + 32, context);
    return at;
  }

  int32_t Submit(uint32_t voice, uint32_t buffer) {
    return Call<int32_t(uint32_t, uint32_t, uint32_t)>(xa::slot::kSubmitSourceBuffer, voice, buffer,
                                                       0u);
  }
  int32_t Start(uint32_t voice) {
    return Call<int32_t(uint32_t, uint32_t, uint32_t)>(xa::slot::kStart, voice, 0u, 0u);
  }
  int32_t Stop(uint32_t voice) {
    return Call<int32_t(uint32_t, uint32_t, uint32_t)>(xa::slot::kStop, voice, 0u, 0u);
  }
  void Destroy(uint32_t voice) { Call<void(uint32_t)>(xa::slot::kDestroyVoice, voice); }
  int32_t SetVolume(uint32_t voice, float volume) {
    return Call<int32_t(uint32_t, float, uint32_t)>(xa::slot::kSetVolume, voice, volume, 0u);
  }
  int32_t SetRatio(uint32_t voice, float ratio) {
    return Call<int32_t(uint32_t, float, uint32_t)>(xa::slot::kSetFrequencyRatio, voice, ratio, 0u);
  }
  int32_t SetMatrix(uint32_t voice, uint32_t src, uint32_t dst, std::vector<float> levels) {
    // The matrix takes src * dst levels, so one source channel to two outputs needs two floats. A
    // shorter list would leave levels from an earlier call in the rest.
    for (size_t i = 0; i < levels.size(); ++i)
      PlantFloat(kMatrix + 4 * static_cast<uint32_t>(i), levels[i]);
    // The destination is the mastering voice, so MakeEngine must have run before.
    return Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        xa::slot::kSetOutputMatrix, voice, master_, src, dst, kMatrix, 0u);
  }
  struct State {
    uint32_t context, queued;
    uint64_t played;
  };
  State GetState(uint32_t voice) {
    // Clears all 16 bytes, so a field the engine leaves unwritten reads as zero rather than as the
    // last state fetched.
    for (uint32_t i = 0; i < 16; i += 4)
      PlantU32(kState + i, 0);
    Call<void(uint32_t, uint32_t, uint32_t)>(xa::slot::kGetState, voice, kState, 0u);
    return {ReadU32(kState), ReadU32(kState + 4), ReadU64(kState + 8)};
  }

  // Samples of a tone: value(i) for frames 0..frames-1 of `channels`, big-endian 16-bit.
  template <typename F>
  void PlantSamples(uint32_t at, uint32_t frames, uint32_t channels, F value) {
    // Channels are interleaved: in stereo, frame 3 of channel 1 lies 2 * (3 * 2 + 1) = 14 bytes
    // in. A negative integer keeps its two's-complement bits, so -2 is stored as 0xFFFE.
    for (uint32_t i = 0; i < frames; ++i) {
      for (uint32_t c = 0; c < channels; ++c)
        PlantU16(at + 2 * (i * channels + c), static_cast<uint16_t>(value(i, c)));
    }
  }

  // Returns a copy made under the lock, so a test can walk it while further frames are still being
  // appended.
  std::vector<float> Captured() {
    std::lock_guard lock(capture_->mu);
    return capture_->samples;
  }
  std::vector<CallbackCall> Calls() {
    std::lock_guard lock(calls_mu_);
    return calls_;
  }
  // Lets a test drop the calls of its set-up and look only at those of the next step.
  void ClearCalls() {
    std::lock_guard lock(calls_mu_);
    calls_.clear();
  }

  uint32_t engine_ = 0;
  uint32_t master_ = 0;
  std::shared_ptr<Capture> capture_;
  std::mutex calls_mu_;
  std::vector<CallbackCall> calls_;
};

}  // namespace audio_test
