// SoundEndToEnd: the sound engine, started by the game's own start call, playing through the
// mixer thread and the audio library layer into SDL's disk driver (SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILE in the test's own folder, 32-bit float stereo at 48 kHz as the layer opens
// its device). The fixture loads a 1 kHz mono tone (16-bit PCM at 48,000 Hz) as a wave, waits on
// the file's size (never a fixed sleep), finds the tone in the file by correlation and measures
// its gain on each side by least squares; the teardown gives back the locks the engine keeps for
// the whole run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/sound_backend_end_to_end_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/framework/sound_locks_api.h"
#include "sound/streams/file_cache_records.h"

namespace tavo::sound::end_to_end_test {

namespace fs = std::filesystem;
namespace api = tavo::sound::api;

constexpr uint32_t kRate = 48000;
constexpr uint32_t kToneHz = 1000;
constexpr uint32_t kToneFrames = kRate / 2;  // half a second
constexpr double kToneAmplitude = 0.5;
constexpr float kPlayerLevelDb = -6.0f;
// Output frames of silence wanted in the file after the tone.
constexpr uint32_t kTailFrames = kRate / 4;
constexpr size_t kFrameBytes = 2 * sizeof(float);

// A folder of the test's own for the driver's file, removed afterwards.
class TestFolder {
 public:
  TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("tavo_sound_e2e_" + std::to_string(::getpid()) + "_" + info->name());
    fs::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class SoundEndToEnd : public SoundBackendEndToEndTest {
 protected:
  void SetUp() override {
    // SDL reads the driver's settings when its audio starts (the first mastering voice).
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output_file_.c_str(), 1);
    SoundBackendEndToEndTest::SetUp();
    // The layer's own output and processing thread, as the game runs it.
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
  }

  void TearDown() override {
    // The sound file cache's lock is made once at start-up and kept for the whole run: give it
    // back so that the block count sees only the test's own blocks.
    if (output_started_) ShutDownOutput();
    if (const uint32_t lock = *streams::kSoundFileCacheLock; lock != 0) {
      framework::kFreeSoundLock(lock);
      *streams::kSoundFileCacheLock = 0;
    }
    SoundBackendEndToEndTest::TearDown();
  }

  uint64_t FileBytes() const {
    std::error_code error;
    const auto size = fs::file_size(output_file_, error);
    return error ? 0 : size;
  }
  std::vector<float> ReadOutput() const {
    std::ifstream in(output_file_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  // A mono 16-bit wave of the tone at 48,000 Hz, read from the bank stream.
  uint32_t LoadToneWave(const std::vector<int16_t>& samples) {
    pb::test::BankBytes format;
    format.U16(kPcmCodec).U16(1).U32(kRate).U32(kRate * 2).U16(2).U16(4);
    format.bytes.resize(52, 0);
    pb::test::StoredWave record;
    record.id = 0x0000000100000077;
    record.data_offset = 0;
    record.data_size = static_cast<uint32_t>(samples.size() * 2);
    record.sample_word = 0;
    record.level_bits = 0;  // 0 dB
    record.format = format.bytes;
    pb::test::BankBytes out = pb::test::WaveRecord(record);
    for (int16_t s : samples)
      out.U16(static_cast<uint16_t>(s));
    SetStreamBytes(out.bytes);
    const uint32_t wave = pb::kSoundLoadedWaveCreate();
    if (wave == 0) return 0;
    pb::kSoundWaveLoadSamples(wave, streams::test::kStream);
    waves_.push_back(wave);
    return wave;
  }

  TestFolder folder_;
  std::string output_file_ = (folder_.path() / "output.raw").string();
};

inline std::vector<int16_t> ToneSamples() {
  std::vector<int16_t> samples(kToneFrames);
  for (uint32_t i = 0; i < kToneFrames; ++i) {
    const double v = kToneAmplitude * std::sin(2 * std::numbers::pi * kToneHz * i / kRate);
    samples[i] = static_cast<int16_t>(std::lround(v * 32767.0));
  }
  return samples;
}

// The frame where the tone starts: the first frame above a threshold, refined by the best
// correlation with the tone's first 2,000 frames within a period around it.
inline size_t FindToneStart(const std::vector<float>& stereo, const std::vector<int16_t>& tone) {
  const size_t frames = stereo.size() / 2;
  size_t first = 0;
  while (first < frames && std::fabs(stereo[2 * first]) + std::fabs(stereo[2 * first + 1]) < 1e-3)
    ++first;
  if (first == frames) return frames;
  constexpr size_t kWindow = 2000;
  const size_t period = kRate / kToneHz;
  size_t best = first;
  double best_score = -1e300;
  for (size_t at = first > period ? first - period : 0; at <= first + period; ++at) {
    if (at + kWindow > frames) break;
    double score = 0;
    for (size_t i = 0; i < kWindow; ++i)
      score += (stereo[2 * (at + i)] + stereo[2 * (at + i) + 1]) * tone[i];
    if (score > best_score) {
      best_score = score;
      best = at;
    }
  }
  return best;
}

// The gain of one side over the tone, by least squares against the tone's samples.
inline double SideGain(const std::vector<float>& stereo, size_t start,
                       const std::vector<int16_t>& tone, int side) {
  double dot = 0, norm = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    const double r = tone[i] / 32768.0;
    dot += stereo[2 * (start + i) + side] * r;
    norm += r * r;
  }
  return dot / norm;
}

inline double Energy(const std::vector<float>& stereo, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to && i < stereo.size(); ++i)
    sum += stereo[i] * stereo[i];
  return sum;
}

// Blocks of 480 frames (10 ms): the first block from `from` whose energy is below the silence
// bound (`silent` true) or above it (false); the frame count when there is none.
inline size_t FirstBlock(const std::vector<float>& stereo, size_t from, bool silent) {
  constexpr size_t kBlock = 480;
  const size_t frames = stereo.size() / 2;
  for (size_t at = from; at + kBlock <= frames; at += kBlock) {
    if ((Energy(stereo, at, at + kBlock) < 1e-6) == silent) return at;
  }
  return frames;
}

}  // namespace tavo::sound::end_to_end_test
