// MixerVoiceTest: the image words of the voice states and the floats the voices read planted,
// the voice list's lock initialised, the source voice's method table planted with recording
// doubles of slots 0 to 4, and doubles of the wave buffer's holder count and flag byte. Voices
// are built in a scratch area of guest memory (or on the checking heap when a case frees them).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <vdkruntime/kernel/objects_critical_section.h>

#include "game/sound_alloc_fixture.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/wave_buffer_api.h"

namespace tavo::test {

class MixerVoiceTest : public SoundAllocTest {
 public:
  // The image's words and floats, as the image holds them.
  static constexpr uint32_t kStateWords = 0x8200DD98;  // 1, 2, 4, 8, 16, 32
  static constexpr uint32_t kOneFloat = 0x82005388;
  static constexpr uint32_t kZeroFloat = 0x82005390;
  static constexpr uint32_t kCentreFloat = 0x820056A8;
  static constexpr uint32_t kLevelFloor = 0x8200A43C;
  static constexpr float kFloorValue = -96.0f;
  // The voice list and its lock.
  static constexpr uint32_t kListHead = 0x8288B22C;
  static constexpr uint32_t kListLock = 0x8288B20C;
  // The method tables.
  static constexpr uint32_t kBaseTable = 0x8200C380;
  static constexpr uint32_t kSourceTable = 0x8200C398;
  // Where the doubles of the source voice's slots 0 to 4 live.
  static constexpr uint32_t kSlotCode = 0x82100400;
  // Scratch voices (stride 0x80) and the buffer they play.
  static constexpr uint32_t kVoices = 0x82640000;
  static constexpr uint32_t kVoiceStride = 0x80;
  static constexpr uint32_t kBuffer = 0x82648000;

  struct SlotCall {
    int slot;
    uint32_t voice;
    bool list_locked;  // the voice list's lock was held during the call
  };

 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    for (uint32_t i = 0; i < 6; ++i)
      PlantU32(kStateWords + 4 * i, 1u << i);
    PlantFloat(kOneFloat, 1.0f);
    PlantFloat(kZeroFloat, 0.0f);
    PlantFloat(kCentreFloat, 0.5f);
    PlantFloat(kLevelFloor, kFloorValue);
    PlantU32(kListHead, 0);
    vdk::kernel::InitializeCriticalSection(kListLock);
    for (uint32_t slot = 0; slot < 5; ++slot)
      PlantU32(kSourceTable + 4 * slot, kSlotCode + 4 * slot);

    namespace be = tavo::sound::backend;
    RegisterDouble(be::kSoundWaveBufferAddRef, [this](uint32_t buffer) {
      EXPECT_EQ(buffer, kBuffer);
      ++buffer_holds_;
    });
    RegisterDouble(be::kSoundWaveBufferRelease, [this](uint32_t buffer) {
      EXPECT_EQ(buffer, kBuffer);
      --buffer_holds_;
    });
    RegisterDouble(be::kSoundWaveBufferGetFlag, [this](uint32_t) -> uint8_t { return flag_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSlotCode, [this](uint32_t voice, uint32_t) {
      Record(0, voice);
      return voice;
    });
    RegisterDouble<void(uint32_t)>(kSlotCode + 4, [this](uint32_t voice) { Record(1, voice); });
    RegisterDouble<uint32_t(uint32_t)>(kSlotCode + 8, [this](uint32_t voice) -> uint32_t {
      Record(2, voice);
      return start_result_;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kSlotCode + 12, [this](uint32_t voice, uint32_t force) -> uint32_t {
          EXPECT_EQ(force, 0u) << "the mixer's updates are not forced";
          Record(3, voice);
          return update_result_;
        });
    RegisterDouble<void(uint32_t)>(kSlotCode + 16, [this](uint32_t voice) { Record(4, voice); });
  }

  // A source voice built by its constructor at scratch place i.
  uint32_t MakeVoice(uint32_t i) {
    return tavo::sound::backend::kSoundSourceVoiceConstruct(kVoices + kVoiceStride * i, kBuffer);
  }
  vdk::GuestPtr<tavo::sound::backend::SoundSourceVoice> At(uint32_t voice) {
    return vdk::GuestPtr<tavo::sound::backend::SoundSourceVoice>(voice);
  }
  // Read as the mixer thread writes it (atomically), while that thread may be changing it.
  uint32_t State(uint32_t voice) {
    return tavo::sound::backend::VoiceStateLoad(
        vdk::GuestPtr<tavo::sound::backend::SoundMixerVoice>(voice));
  }

  // The addresses on the list, head first.
  std::vector<uint32_t> List() {
    std::vector<uint32_t> voices;
    for (uint32_t v = ReadU32(kListHead); v != 0 && voices.size() < 1000; v = ReadU32(v + 40))
      voices.push_back(v);
    return voices;
  }

  std::vector<SlotCall> Calls() {
    std::lock_guard<std::mutex> lock(calls_lock_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> lock(calls_lock_);
    calls_.clear();
  }

  uint32_t start_result_ = 1;
  uint32_t update_result_ = 1;
  uint8_t flag_ = 0;
  std::atomic<int> buffer_holds_{0};

 private:
  void Record(int slot, uint32_t voice) {
    // The owning thread's id, read as the lock's own code writes it (atomically).
    const bool locked =
        std::atomic_ref<uint32_t>(
            *reinterpret_cast<uint32_t*>(vdk::guest::Base() + kListLock + 24))
            .load(std::memory_order_acquire) != 0;
    std::lock_guard<std::mutex> lock(calls_lock_);
    calls_.push_back({slot, voice, locked});
  }

  std::mutex calls_lock_;
  std::vector<SlotCall> calls_;
};

}  // namespace tavo::test
