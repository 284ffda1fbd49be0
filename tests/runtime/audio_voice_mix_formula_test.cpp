// A source voice's mix against the per-frame formula, bit for bit: each output frame interpolates
// s0 + (s1 - s0) * t between the frames around the cursor (t the 32-bit fraction as a float times
// 2^-32; the frame after a segment's last is the loop start or silence; at unit step inside the
// segment the frame itself), and adds, per output channel, 0 + x0 * g0 + x1 * g1 + ... (g the
// matrix level times the volume) to what the channel holds. A table of layouts, rates, ratios,
// loops, levels and volumes, each under the four rounding modes.
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/audio/voice_mixer.h>

namespace {

namespace au = vdk::audio;

constexpr uint32_t kDataAt = 64;  // the buffer's guest address within the test's memory

struct Case {
  const char* what;
  uint32_t channels;
  uint32_t out_channels;
  uint32_t rate;
  float ratio;
  uint32_t frames;
  uint32_t loop_count;
  uint32_t loop_begin;
  uint32_t loop_length;
  float volume;
  uint32_t passes;
};

int16_t SampleValue(uint32_t i) {
  // Full-scale ends, runs of zeros (the sign of zero matters under the directed modes), noise.
  if (i % 97 < 6) return 0;
  if (i % 89 == 0) return -32768;
  if (i % 83 == 0) return 32767;
  return static_cast<int16_t>((i * 2654435761u) >> 16);
}

float Level(uint32_t d, uint32_t s) {
  static constexpr float kLevels[] = {0.5f, -0.0f, 1.0f, -0.75f, 0.0f, 0.3333f, 2.5f, 0.1f};
  return kLevels[(d * 3 + s * 5) % 8];
}

// The formula: what `passes` passes of 256 frames add to zeroed frames.
std::vector<float> Formula(const Case& c, const std::vector<uint8_t>& memory, uint64_t step) {
  const uint32_t ch = c.channels, oc = c.out_channels;
  auto sample = [&](uint32_t frame, uint32_t channel) {
    const uint8_t* p = memory.data() + kDataAt + 2 * (size_t{frame} * ch + channel);
    return static_cast<float>(static_cast<int16_t>((p[0] << 8) | p[1])) * (1.0f / 32768.0f);
  };
  std::vector<float> gains(size_t{oc} * ch);
  for (uint32_t d = 0; d < oc; ++d) {
    for (uint32_t s = 0; s < ch; ++s)
      gains[d * ch + s] = Level(d, s) * c.volume;
  }
  const uint32_t loop_end = c.loop_length == 0 ? c.frames : c.loop_begin + c.loop_length;
  uint32_t cursor = 0, loops = c.loop_count;
  uint64_t frac = 0;
  bool alive = true;
  std::vector<float> out(size_t{c.passes} * au::kPassFrames * oc, 0.0f);
  for (uint32_t f = 0; f < c.passes * au::kPassFrames && alive; ++f) {
    const uint32_t end = loops > 0 ? loop_end : c.frames;
    const bool inside = cursor + 1 < end;
    const float t = static_cast<float>(static_cast<uint32_t>(frac)) * (1.0f / 4294967296.0f);
    float x[au::kMaxChannels];
    for (uint32_t s = 0; s < ch; ++s) {
      const float s0 = sample(cursor, s);
      const float s1 = inside ? sample(cursor + 1, s) : loops > 0 ? sample(c.loop_begin, s) : 0.0f;
      x[s] = step == (uint64_t{1} << 32) && frac == 0 && inside ? s0 : s0 + (s1 - s0) * t;
    }
    for (uint32_t d = 0; d < oc; ++d) {
      float sum = 0.0f;
      for (uint32_t s = 0; s < ch; ++s)
        sum += x[s] * gains[d * ch + s];
      out[size_t{f} * oc + d] += sum;
    }
    for (frac += step; frac >= (uint64_t{1} << 32) && alive; frac -= uint64_t{1} << 32) {
      if (cursor + 1 < (loops > 0 ? loop_end : c.frames)) {
        ++cursor;
      } else if (loops > 0) {
        if (loops != au::kLoopInfinite) --loops;
        cursor = c.loop_begin;
      } else {
        alive = false;
      }
    }
  }
  return out;
}

std::vector<float> Mixed(const Case& c, const std::vector<uint8_t>& memory, uint64_t* step) {
  au::SourceVoice voice({c.channels, c.rate, 2 * c.channels}, 8.0f, c.out_channels);
  std::vector<float> levels(size_t{c.out_channels} * c.channels);
  for (uint32_t d = 0; d < c.out_channels; ++d) {
    for (uint32_t s = 0; s < c.channels; ++s)
      levels[d * c.channels + s] = Level(d, s);
  }
  EXPECT_EQ(voice.SetOutputMatrix(c.channels, c.out_channels, levels.data()), au::kResultOk);
  EXPECT_EQ(voice.SetVolume(c.volume), au::kResultOk);
  EXPECT_EQ(voice.SetFrequencyRatio(c.ratio), au::kResultOk);
  // The voice's step, as the formula takes it: rate x ratio / 48000 in 32.32 fixed point.
  const double frames_per_frame = static_cast<double>(c.rate) * c.ratio / au::kOutputRate;
  *step = static_cast<uint64_t>(std::llround(frames_per_frame * 4294967296.0));
  au::SourceBuffer b;
  b.audio_bytes = c.frames * 2 * c.channels;
  b.data = kDataAt;
  b.loop_count = c.loop_count;
  b.loop_begin = c.loop_begin;
  b.loop_length = c.loop_length;
  EXPECT_EQ(voice.Submit(b), au::kResultOk);
  voice.Start();
  std::vector<float> out;
  std::vector<au::VoiceEvent> events;
  for (uint32_t p = 0; p < c.passes; ++p) {
    std::vector<float> pass(size_t{au::kPassFrames} * c.out_channels, 0.0f);
    voice.Mix(memory.data(), pass.data(), au::kPassFrames, &events);
    out.insert(out.end(), pass.begin(), pass.end());
  }
  return out;
}

TEST(VoiceMixFormula, EveryLayoutRateAndLoopMixesAsTheFormulaBitForBit) {
  const Case cases[] = {
      {"stereo to six at 48 kHz, looping", 2, 6, 48000, 1.0f, 1000, 255, 0, 0, 0.6f, 3},
      {"stereo to six from 44.1 kHz", 2, 6, 44100, 1.0f, 1000, 255, 0, 0, 0.6f, 3},
      {"stereo to six, a loop inside, twice", 2, 6, 44100, 1.0f, 700, 2, 123, 211, 1.0f, 3},
      {"stereo to six at 48 kHz, ends", 2, 6, 48000, 1.0f, 301, 0, 0, 0, 2.0f, 2},
      {"mono to six at 22.05 kHz x 1.37", 1, 6, 22050, 1.37f, 400, 255, 17, 0, 0.8f, 3},
      {"mono to six at 48 kHz, a short loop", 1, 6, 48000, 1.0f, 600, 255, 590, 7, 1.0f, 2},
      {"mono to stereo at 48 kHz x 0.73", 1, 2, 48000, 0.73f, 500, 255, 0, 0, -1.25f, 3},
      {"mono to stereo at 48 kHz", 1, 2, 48000, 1.0f, 900, 1, 0, 450, 0.5f, 3},
      {"stereo to stereo at 32 kHz x 1.1", 2, 2, 32000, 1.1f, 800, 255, 5, 300, 3.7f, 3},
      {"stereo to stereo at 96 kHz", 2, 2, 96000, 1.0f, 2000, 255, 0, 0, 0.25f, 3},
      {"six to six at 200 kHz", 6, 6, 200000, 1.0f, 3000, 255, 0, 0, 1.0f, 2},
      {"six to six at 48 kHz", 6, 6, 48000, 1.0f, 300, 0, 0, 0, 0.9f, 2},
      {"three to stereo at 44.1 kHz", 3, 2, 44100, 1.0f, 500, 255, 0, 0, 0.7f, 2},
      {"stereo to four at 48 kHz", 2, 4, 48000, 1.0f, 500, 255, 0, 0, 0.7f, 2},
      {"stereo to six, silent volume", 2, 6, 44100, 1.0f, 500, 255, 0, 0, 0.0f, 2},
  };
  const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  for (const Case& c : cases) {
    std::vector<uint8_t> memory(kDataAt + size_t{c.frames} * 2 * c.channels);
    for (uint32_t i = 0; i < c.frames * c.channels; ++i) {
      const uint16_t v = static_cast<uint16_t>(SampleValue(i));
      memory[kDataAt + 2 * i] = static_cast<uint8_t>(v >> 8);
      memory[kDataAt + 2 * i + 1] = static_cast<uint8_t>(v);
    }
    for (int mode : modes) {
      SCOPED_TRACE(testing::Message() << c.what << ", rounding mode " << mode);
      ASSERT_EQ(std::fesetround(mode), 0);
      uint64_t step = 0;
      const std::vector<float> got = Mixed(c, memory, &step);
      const std::vector<float> want = Formula(c, memory, step);
      std::fesetround(FE_TONEAREST);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]))
            << "frame " << i / c.out_channels << " channel " << i % c.out_channels << ": "
            << got[i] << " against " << want[i];
      }
    }
  }
}

}  // namespace
