// Fixtures of the back end's voice tests. SoundBackendVoiceTest: counted sound allocation on
// checked heaps, the image words the back end reads (codec words, 0.0, 1.0, the centre 0.5), and a
// recording voice object: a source voice whose method slots are doubles that record each call
// (registers r3 to r10 and f1) and answer a result the case chooses. SoundBackendLayerTest adds the
// audio layer itself: an engine with a six-channel mastering voice at the back end's engine word,
// the 3D state planted as the start-up leaves it, passes run by the test, the output captured.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <vdk/guest/method.h>
#include <vdkruntime/audio/x3daudio.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/crt/memory_string.h>

#include "game/sound_alloc_fixture.h"
#include "sound/backend/backend_api.h"
#include "sound/backend/backend_records.h"

namespace tavo::test {

// One call of a recorded method: the slot, r3..r10 and f1.
struct MethodCall {
  uint32_t slot;
  uint32_t r[8];  // r3 .. r10
  double f1;
};

class SoundBackendVoiceTest : public SoundAllocTest {
 public:
  static constexpr uint32_t kPcmTag = 0x50434D21;   // planted at 0x8200C4D8
  static constexpr uint32_t kXma2Tag = 0x584D4132;  // planted at 0x8200C4E8
  static constexpr uint32_t kRecordingVoice = 0x82620000;
  static constexpr uint32_t kRecordingTable = 0x82620100;
  static constexpr uint32_t kRecordingCode = 0x82400000;  // slot n's double at + 4 n
  static constexpr uint32_t kDesc = 0x82621000;           // a format description
  static constexpr uint32_t kCentreWord = 0x820056A8;     // the pan and fader centre, 0.5

 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    PlantU32(0x8200C4D8, kPcmTag);
    PlantU32(0x8200C4E8, kXma2Tag);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(kCentreWord, 0.5f);
    PlantFloat(0x82005DBC, -1.0f);  // the image's -1.0 (an up component)
    PlantU32(kRecordingVoice, kRecordingTable);
    for (uint32_t slot = 0; slot < 30; ++slot) {
      PlantU32(kRecordingTable + 4 * slot, kRecordingCode + 4 * slot);
      RegisterRawDouble(kRecordingCode + 4 * slot, [this, slot](vdk::PPCContext& c, uint8_t*) {
        MethodCall call{slot, {}, c.f1.f64};
        const vdk::PPCRegister* regs[8] = {&c.r3, &c.r4, &c.r5, &c.r6, &c.r7, &c.r8, &c.r9, &c.r10};
        for (int i = 0; i < 8; ++i)
          call.r[i] = static_cast<uint32_t>(regs[i]->u64);
        if (on_call_) on_call_(call);
        std::lock_guard lock(calls_mu_);
        calls_.push_back(call);
        c.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(ResultOf(slot)));
      });
    }
  }

  int32_t ResultOf(uint32_t slot) {
    auto it = results_.find(slot);
    return it == results_.end() ? 0 : it->second;
  }
  std::vector<MethodCall> Calls() {
    std::lock_guard lock(calls_mu_);
    return calls_;
  }
  std::vector<uint32_t> Slots() {
    std::vector<uint32_t> slots;
    for (const MethodCall& call : Calls())
      slots.push_back(call.slot);
    return slots;
  }
  void ClearCalls() {
    std::lock_guard lock(calls_mu_);
    calls_.clear();
  }

  // A PCM or XMA2 format description at kDesc.
  uint32_t PlantDesc(uint32_t tag, uint32_t channels, uint32_t rate, uint8_t bits,
                     uint16_t block_align) {
    for (uint32_t i = 0; i < 56; i += 4)
      PlantU32(kDesc + i, 0);
    PlantU32(kDesc + 0, tag);
    PlantU32(kDesc + 4, channels);
    PlantU32(kDesc + 8, rate);
    PlantU8(kDesc + 12, bits);
    PlantU16(kDesc + 14, block_align);
    return kDesc;
  }

  std::map<uint32_t, int32_t> results_;  // slot -> result (0 when not set)
  std::function<void(const MethodCall&)> on_call_;

 private:
  std::mutex calls_mu_;
  std::vector<MethodCall> calls_;
};

class SoundBackendLayerTest : public SoundBackendVoiceTest {
 protected:
  static constexpr uint32_t kLayerScratch = 0x38000000;
  static constexpr uint32_t kData = kLayerScratch + 0x10000;  // sample data
  static constexpr uint32_t kOutputChannels = 6;

  void SetUp() override {
    SoundBackendVoiceTest::SetUp();
    namespace xa = vdk::audio::xaudio2;
    Commit(kLayerScratch, 0x100000);
    for (const xa::OwnEntry& entry : xa::OwnEntries())
      RegisterRaw(entry.address, entry.function);
    capture_ = std::make_shared<std::vector<float>>();
    xa::SetOutputFactory([c = capture_] { return std::make_unique<CaptureOutput>(c); });
    xa::SetProcessingThreads(false);
    namespace sb = tavo::sound::backend;
    const uint32_t create = xa::OwnEntries().back().address;
    ASSERT_EQ((vdk::guest::Call<int32_t(uint32_t, uint32_t, uint32_t)>(
                  create, sb::kAudioEngine.address(), 0u, 0x20u)),
              0);
    engine_ = *sb::kAudioEngine;
    ASSERT_EQ((sb::kEngineCreateMasteringVoice(engine_, sb::kMasteringVoice.address(), 0u, 0u, 0u,
                                               0u, 0u)),
              0);
    // The 3D state as the start-up leaves it: six outputs, a 12-float matrix, the handle for
    // mask 0x3F, the listener facing +y with +z up, the flat curve.
    *sb::kMasteringVoiceFor3D = static_cast<uint32_t>(*sb::kMasteringVoice);
    *sb::kOutputChannelCount = kOutputChannels;
    matrix_ = vdk::crt::Malloc(4 * 2 * kOutputChannels);
    *sb::kAudio3DMatrix = matrix_;
    ASSERT_EQ(vdk::audio::X3DAudioInitialize(0x3F, 340.0f, sb::kAudio3DHandle), 0);
    vdk::crt::Memset(sb::kAudio3DListener.address(), 0, 52);
    sb::kAudio3DListener->orient_front.y = 1.0f;
    sb::kAudio3DListener->orient_top.z = 1.0f;
    sb::kFlatDistanceCurvePoints[0].distance = 0.0f;
    sb::kFlatDistanceCurvePoints[0].level = 1.0f;
    sb::kFlatDistanceCurvePoints[1].distance = 1.0f;
    sb::kFlatDistanceCurvePoints[1].level = 1.0f;
    sb::kFlatDistanceCurve->points = sb::kFlatDistanceCurvePoints;
    sb::kFlatDistanceCurve->point_count = 2;
  }

  void TearDown() override {
    namespace xa = vdk::audio::xaudio2;
    namespace sb = tavo::sound::backend;
    if (engine_ != 0) sb::kEngineRelease(engine_);
    *sb::kAudioEngine = 0;
    *sb::kMasteringVoice = 0;
    *sb::kMasteringVoiceFor3D = 0;
    if (matrix_ != 0) vdk::crt::Free(matrix_);
    *sb::kAudio3DMatrix = 0;
    EXPECT_EQ(xa::EngineCount(), 0u);
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    SoundBackendVoiceTest::TearDown();
  }

  void RunPasses(int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(vdk::audio::xaudio2::RunPass(engine_));
  }
  std::vector<float> Captured() const { return *capture_; }

  // A 16-bit PCM format record (18 bytes) at the address.
  uint32_t PlantPcmFormat(uint32_t at, uint16_t channels, uint32_t rate, uint16_t bits = 16,
                          uint16_t block_align = 0) {
    if (block_align == 0) block_align = static_cast<uint16_t>(channels * bits / 8);
    PlantU16(at + 0, 1);
    PlantU16(at + 2, channels);
    PlantU32(at + 4, rate);
    PlantU32(at + 8, rate * block_align);
    PlantU16(at + 12, block_align);
    PlantU16(at + 14, bits);
    PlantU16(at + 16, 0);
    return at;
  }

  uint32_t engine_ = 0;
  uint32_t matrix_ = 0;

 private:
  class CaptureOutput final : public vdk::audio::AudioSystem {
   public:
    explicit CaptureOutput(std::shared_ptr<std::vector<float>> samples)
        : samples_(std::move(samples)) {}
    std::string_view name() const override { return "capture"; }
    bool Submit(std::span<const float> interleaved) override {
      samples_->insert(samples_->end(), interleaved.begin(), interleaved.end());
      return true;
    }
    size_t queued_bytes() const override { return 0; }
    void Pause() override {}
    void Resume() override {}

   private:
    std::shared_ptr<std::vector<float>> samples_;
  };

  std::shared_ptr<std::vector<float>> capture_;
};

}  // namespace tavo::test
