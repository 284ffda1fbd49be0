// SoundBackendBuffersTest: counted sound allocation, the image words the wave buffer reads, the
// two voice critical sections initialised, the format lookup and release as recording doubles
// (every buffer gets the PCM format planted at kFormat), and the back end's method table planted
// as the image holds it. The voice's own requests are recording doubles too (a voice is a
// zeroed 72-byte block with the buffer at +24 holding one reference), so a case sees exactly
// what the back end asked of its voices.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "game/sound_alloc_fixture.h"
#include "sound/backend/buffer_back_end_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/wave_buffer_api.h"
#include "sound/backend/wave_formats_api.h"
#include "sound/backend/wave_playback_api.h"
#include "support/log_capture.h"

namespace tavo::test {

class SoundBackendBuffersTest : public SoundAllocTest {
 protected:
  static constexpr uint32_t kFormat = 0x82620000;    // 18-byte PCM format: 2 ch, 44100, 16 bits
  static constexpr uint32_t kDesc = 0x82620100;      // a format description (not read)
  static constexpr uint32_t kPcmCodec = 0x50434D31;  // the image's codec words, as planted
  static constexpr uint32_t kXma2Codec = 0x584D4132;
  static constexpr uint32_t kVoiceLock = 0x8288B1A4;
  static constexpr uint32_t kBackEndTable = 0x8200C3B0;

  struct VoiceCall {
    std::string what;
    uint32_t voice;
    uint32_t a = 0;
    uint32_t b = 0;
    bool operator==(const VoiceCall&) const = default;
  };

  void SetUp() override {
    SoundAllocTest::SetUp();
    namespace be = tavo::sound::backend;
    PlantU32(0x8200C4D8, kPcmCodec);
    PlantU32(0x8200C4E8, kXma2Codec);
    PlantPcmFormat(kFormat, 1, 2, 44100, 4, 16);
    vdk::kernel::InitializeCriticalSection(kVoiceLock);
    vdk::kernel::InitializeCriticalSection(0x8288B20C);
    RegisterDouble(be::kSoundFormatLookup,
                   [this](uint32_t owner, vdk::GuestPtr<be::SoundFormatDesc> desc) -> uint32_t {
                     lookups_.push_back({owner, desc.address()});
                     return kFormat;
                   });
    RegisterDouble(be::kSoundFormatRelease, [this](uint32_t owner, uint32_t format) {
      releases_.push_back({owner, format});
    });
    PlantBackEndTable();
    if (RecordsVoices()) RecordVoiceRequests();
  }

  // False: the voices' own operations serve the back end (plant what they read).
  virtual bool RecordsVoices() const { return true; }

  void PlantPcmFormat(uint32_t at, uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align,
                      uint16_t bits) {
    PlantU16(at, tag);
    PlantU16(at + 2, channels);
    PlantU32(at + 4, rate);
    PlantU32(at + 8, rate * align);
    PlantU16(at + 12, align);
    PlantU16(at + 14, bits);
    PlantU16(at + 16, 0);
  }

  // Slot n of the back end's table holds the entry of slot n (slot 0: owns voice, 20: attach).
  void PlantBackEndTable() {
    const uint32_t slots[22] = {0x82161FF0, 0x821628B0, 0x82162788, 0x82162060, 0x82162138,
                                0x82162198, 0x821620D0, 0x821621F8, 0x82162200, 0x82162208,
                                0x82162210, 0x82162238, 0x82162240, 0x82162270, 0x82162278,
                                0x82162280, 0x82162288, 0x82162290, 0x82162298, 0x821622A0,
                                0x82162050, 0x82162700};
    for (uint32_t i = 0; i < 22; ++i)
      PlantU32(kBackEndTable + 4 * i, slots[i]);
  }

  void RecordVoiceRequests() {
    namespace be = tavo::sound::backend;
    RegisterDouble(be::kSoundSourceVoiceConstruct, [this](uint32_t memory, uint32_t buffer) {
      PlantBytes(memory, std::vector<uint8_t>(72, 0));
      PlantU32(memory, 0x8200C398);
      PlantU32(memory + 24, buffer);
      be::kSoundWaveBufferAddRef(buffer);
      Record("construct", memory, buffer);
      return memory;
    });
    RegisterDouble(be::kSoundMixerVoiceStart, [this](uint32_t voice) -> uint32_t {
      Record("start", voice);
      return 1;
    });
    auto plain = [this](const char* what) {
      return [this, what](uint32_t voice) { Record(what, voice); };
    };
    RegisterDouble(be::kSoundMixerVoiceStop, plain("stop"));
    RegisterDouble(be::kSoundMixerVoicePause, plain("pause"));
    RegisterDouble(be::kSoundMixerVoiceResume, plain("resume"));
    RegisterDouble(be::kSoundMixerVoiceIsStopped, [this](uint32_t voice) -> uint32_t {
      Record("stopped?", voice);
      return 1;
    });
    RegisterDouble(be::kWavePlaybackGetSamplesPlayed, [this](uint32_t voice) -> uint32_t {
      Record("query", voice);
      return 0x1234;
    });
    auto callback = [this](const char* what) {
      return [this, what](uint32_t voice, uint32_t function, uint32_t argument) {
        Record(what, voice, function, argument);
      };
    };
    RegisterDouble(be::kSoundMixerVoiceSetFinishedCallback, callback("finished callback"));
    RegisterDouble(be::kSoundMixerVoiceSetSecondCallback, callback("second callback"));
    auto setter = [this](const char* what) {
      return [this, what](uint32_t voice, float value) { Record(what, voice, Bits(value)); };
    };
    auto getter = [this](const char* what, float answer) {
      return [this, what, answer](uint32_t voice) {
        Record(what, voice);
        return answer;
      };
    };
    RegisterDouble(be::kSoundMixerVoiceSetLevel, setter("set level"));
    RegisterDouble(be::kSoundMixerVoiceGetLevel, getter("get level", -6.0f));
    RegisterDouble(be::kSoundMixerVoiceSetRatio, setter("set ratio"));
    RegisterDouble(be::kSoundMixerVoiceGetRatio, getter("get ratio", 1.5f));
    RegisterDouble(be::kSoundSourceVoiceSetAuxA, setter("set aux A"));
    RegisterDouble(be::kSoundSourceVoiceGetAuxA, getter("get aux A", 0.25f));
    RegisterDouble(be::kSoundSourceVoiceSetAuxB, setter("set aux B"));
    RegisterDouble(be::kSoundSourceVoiceGetAuxB, getter("get aux B", 0.75f));
    RegisterDouble(be::kSoundMixerVoiceSetFrozen,
                   [this](uint32_t voice, uint32_t frozen) { Record("frozen", voice, frozen); });
  }

  static uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
  }

  void Record(const char* what, uint32_t voice, uint32_t a = 0, uint32_t b = 0) {
    const std::lock_guard<std::mutex> lock(calls_lock_);
    calls_.push_back({what, voice, a, b});
  }

  // A back end built in guest sound memory with the size and loop byte.
  uint32_t NewBackEnd(uint32_t size, uint8_t loop = 0) {
    const uint32_t memory = tavo::sound::framework::kSoundAlloc(20);
    return tavo::sound::backend::kSoundBufferBackEndConstruct(memory, size, kDesc, loop);
  }

  // Lines of the capture that contain the text (a once-only report shows at most one line: the
  // first report of the process may have come from an earlier case).
  static size_t CountLines(const LogCapture& log, std::string_view text) {
    size_t count = 0;
    for (const std::string& line : log.Lines())
      count += line.find(text) != std::string::npos;
    return count;
  }

  struct Pair {
    uint32_t first;
    uint32_t second;
    bool operator==(const Pair&) const = default;
  };
  std::vector<Pair> lookups_;
  std::vector<Pair> releases_;
  std::mutex calls_lock_;
  std::vector<VoiceCall> calls_;
};

// The same with the voices' own operations and the image words and floats they read.
class SoundBackendRealVoicesTest : public SoundBackendBuffersTest {
 protected:
  static constexpr float kLevelLow = -100.0f;  // the image's float at 0x8200A43C, as planted

  void SetUp() override {
    SoundBackendBuffersTest::SetUp();
    for (uint32_t i = 0; i < 6; ++i)
      PlantU32(0x8200DD98 + 4 * i, 1u << i);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x8200A43C, kLevelLow);
    PlantFloat(0x820056A8, 0.5f);
    PlantU32(0x8288B22C, 0);
  }
  bool RecordsVoices() const override { return false; }
};

}  // namespace tavo::test
