// The speaker level laws against their formulas in single precision (centre 0.5, slope 2, the
// image's 0.0 and 1.0), interleaving round trips, and the curve lookups at and beyond their ends.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/sound_backend_voice_fixture.h"

namespace {

namespace sb = tavo::sound::backend;
using SoundBackendSpeakerLevelsTest = tavo::test::SoundBackendVoiceTest;

constexpr uint32_t kOut = 0x82628000;  // five floats
const sb::SpeakerLevelOutputs kOutputs{
    vdk::GuestPtr<vdk::be_f32>(kOut), vdk::GuestPtr<vdk::be_f32>(kOut + 4),
    vdk::GuestPtr<vdk::be_f32>(kOut + 8), vdk::GuestPtr<vdk::be_f32>(kOut + 12),
    vdk::GuestPtr<vdk::be_f32>(kOut + 16)};

struct Five {
  float fl, fr, c, rl, rr;
};

Five Balance(float pan) {
  if (pan > 0.5f) return {2.0f * (1.0f - pan), 1.0f, 0.0f, 0.0f, 0.0f};
  return {1.0f, pan * 2.0f, 0.0f, 0.0f, 0.0f};
}
Five Quad(float pan, float fader) {
  Five v = Balance(pan);
  v.rl = v.fl;
  v.rr = v.fr;
  const float k = (1.0f - fader) * 2.0f;
  if (fader > 0.5f) {
    v.rl = v.rl * k;
    v.rr = v.rr * k;
  } else {
    v.fl = (v.fl * fader) * 2.0f;
    v.fr = (v.fr * fader) * 2.0f;
  }
  return v;
}
Five Collapsed(float pan) {
  Five v = Balance(pan);
  const float m = (v.fl + v.fr) * 0.5f;
  v.fl = v.fr = m;
  return v;
}

class SoundBackendLevelLawsTest : public SoundBackendSpeakerLevelsTest {
 protected:
  void ExpectLevels(const Five& want, const char* what, float pan, float fader) {
    const float got[5] = {ReadFloat(kOut), ReadFloat(kOut + 4), ReadFloat(kOut + 8),
                          ReadFloat(kOut + 12), ReadFloat(kOut + 16)};
    const float wanted[5] = {want.fl, want.fr, want.c, want.rl, want.rr};
    for (int i = 0; i < 5; ++i) {
      if (std::isnan(wanted[i]))
        EXPECT_TRUE(std::isnan(got[i])) << what << " " << pan << " " << fader << " " << i;
      else
        EXPECT_EQ(got[i], wanted[i]) << what << " " << pan << " " << fader << " " << i;
    }
  }
};

TEST_F(SoundBackendLevelLawsTest, TheThreeLawsFollowTheirFormulas) {
  const float values[] = {0.0f, 0.1f, 0.25f, 0.4999f, 0.5f, 0.5001f, 0.75f, 1.0f, 1.5f, -0.5f};
  for (const float pan : values) {
    for (uint32_t i = 0; i < 5; ++i)
      PlantFloat(kOut + 4 * i, 9.0f);
    sb::StereoBalanceLevels(0, 0, pan, kOutputs);
    ExpectLevels(Balance(pan), "balance", pan, 0);
    sb::CollapsedBalanceLevels(0, 0, pan, kOutputs);
    ExpectLevels(Collapsed(pan), "collapsed", pan, 0);
    for (const float fader : values) {
      sb::QuadPanLevels(0, 0, pan, fader, kOutputs);
      ExpectLevels(Quad(pan, fader), "quad", pan, fader);
    }
  }
}

TEST_F(SoundBackendLevelLawsTest, CentreValuesAndNaN) {
  sb::StereoBalanceLevels(0, 0, 0.5f, kOutputs);
  EXPECT_EQ(ReadFloat(kOut), 1.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 0.5f * 2.0f);
  // Fader at the centre: the rears keep the balance, the fronts are scaled by centre x slope.
  sb::QuadPanLevels(0, 0, 0.25f, 0.5f, kOutputs);
  EXPECT_EQ(ReadFloat(kOut + 12), 1.0f);
  EXPECT_EQ(ReadFloat(kOut + 16), 0.5f);
  EXPECT_EQ(ReadFloat(kOut), 1.0f * 0.5f * 2.0f);
  // A NaN pan is not above the centre: the left front stays at one.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  sb::StereoBalanceLevels(0, 0, nan, kOutputs);
  EXPECT_EQ(ReadFloat(kOut), 1.0f);
  EXPECT_TRUE(std::isnan(ReadFloat(kOut + 4)));
}

// The centre the laws compare with and average by is the image's word at 0x820056A8, not a
// value of their own: a planted 0.25 moves the balance's turning point and halves the mean.
TEST_F(SoundBackendLevelLawsTest, TheCentreIsTheImagesWord) {
  PlantFloat(kCentreWord, 0.25f);
  sb::StereoBalanceLevels(0, 0, 0.3f, kOutputs);  // above 0.25: the left front is lowered
  EXPECT_EQ(ReadFloat(kOut), 2.0f * (1.0f - 0.3f));
  EXPECT_EQ(ReadFloat(kOut + 4), 1.0f);
  sb::CollapsedBalanceLevels(0, 0, 0.3f, kOutputs);
  EXPECT_EQ(ReadFloat(kOut), (2.0f * (1.0f - 0.3f) + 1.0f) * 0.25f);
  sb::QuadPanLevels(0, 0, 0.0f, 0.3f, kOutputs);  // fader above 0.25: the rears are scaled
  EXPECT_EQ(ReadFloat(kOut), 1.0f);
  EXPECT_EQ(ReadFloat(kOut + 12), 1.0f * ((1.0f - 0.3f) * 2.0f));
}

// ---- Interleaving

constexpr uint32_t kChannelBuffers = 0x82629000;  // the array of channel addresses
constexpr uint32_t kChannelData = 0x8262A000;     // channel k at + 0x400 k
constexpr uint32_t kInterleaved = 0x8262C000;

TEST_F(SoundBackendSpeakerLevelsTest, InterleaveAndDeinterleaveAreInverseForEachLayout) {
  struct Case {
    uint32_t channels, size, frames;
  };
  const Case cases[] = {{2, 2, 3}, {1, 2, 5}, {6, 2, 4}, {3, 4, 7}, {2, 1, 9}, {4, 3, 2}};
  for (const Case& c : cases) {
    for (uint32_t k = 0; k < c.channels; ++k) {
      PlantU32(kChannelBuffers + 4 * k, kChannelData + 0x400 * k);
      for (uint32_t b = 0; b < c.size * c.frames; ++b)
        PlantU8(kChannelData + 0x400 * k + b, static_cast<uint8_t>(16 * k + b + 1));
    }
    for (uint32_t b = 0; b < 0x400; ++b)
      PlantU8(kInterleaved + b, 0);
    sb::InterleaveChannels(c.channels, c.size, c.frames, kChannelBuffers, kInterleaved);
    for (uint32_t f = 0; f < c.frames; ++f)
      for (uint32_t k = 0; k < c.channels; ++k)
        for (uint32_t b = 0; b < c.size; ++b)
          ASSERT_EQ(ReadU8(kInterleaved + (f * c.channels + k) * c.size + b),
                    static_cast<uint8_t>(16 * k + f * c.size + b + 1));
    EXPECT_EQ(ReadU8(kInterleaved + c.channels * c.size * c.frames), 0);  // nothing past the end
    for (uint32_t k = 0; k < c.channels; ++k)
      for (uint32_t b = 0; b < c.size * c.frames; ++b)
        PlantU8(kChannelData + 0x400 * k + b, 0);
    sb::DeinterleaveChannels(c.channels, c.size, c.frames, kInterleaved, kChannelBuffers);
    for (uint32_t k = 0; k < c.channels; ++k)
      for (uint32_t b = 0; b < c.size * c.frames; ++b)
        ASSERT_EQ(ReadU8(kChannelData + 0x400 * k + b), static_cast<uint8_t>(16 * k + b + 1));
  }
}

TEST_F(SoundBackendSpeakerLevelsTest, InterleavingStereoSamplesGivesLeftRightPairs) {
  PlantU32(kChannelBuffers, kChannelData);
  PlantU32(kChannelBuffers + 4, kChannelData + 0x400);
  for (uint32_t f = 0; f < 3; ++f) {
    PlantU16(kChannelData + 2 * f, static_cast<uint16_t>(0x1000 + f));
    PlantU16(kChannelData + 0x400 + 2 * f, static_cast<uint16_t>(0x2000 + f));
  }
  sb::InterleaveChannels(2, 2, 3, kChannelBuffers, kInterleaved);
  const uint16_t want[6] = {0x1000, 0x2000, 0x1001, 0x2001, 0x1002, 0x2002};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ReadU16(kInterleaved + 2 * i), want[i]);
  // No frames or no channels: nothing is copied (the array is not even read).
  PlantU32(kChannelBuffers, 0);
  sb::InterleaveChannels(2, 2, 0, kChannelBuffers, kInterleaved);
  sb::InterleaveChannels(0, 2, 3, kChannelBuffers, kInterleaved);
  sb::DeinterleaveChannels(0, 2, 3, kInterleaved, kChannelBuffers);
  EXPECT_EQ(ReadU16(kInterleaved), 0x1000);
}

// Counts whose interleaved range exceeds the 4 GiB address space, or zero-byte samples with
// counts near 2^32 (about 2^64 empty copies), return at once without writing anything.
TEST_F(SoundBackendSpeakerLevelsTest, HugeCountsReturnAtOnceWithoutWriting) {
  PlantU32(kChannelBuffers, kChannelData);
  PlantU32(kChannelBuffers + 4, kChannelData + 0x400);
  PlantU16(kChannelData, 0x1234);
  PlantU16(kInterleaved, 0xBEEF);
  struct Case {
    uint32_t channels, size, frames;
  };
  const Case cases[] = {{0xFFFFFFFF, 0, 0xFFFFFFFF},
                        {2, 2, 0x40000001},
                        {0x80000000, 4, 2},
                        {0xFFFFFFFF, 0xFFFFFFFF, 1},
                        {2, 0x80000001, 1}};
  for (const Case& c : cases) {
    sb::InterleaveChannels(c.channels, c.size, c.frames, kChannelBuffers, kInterleaved);
    sb::DeinterleaveChannels(c.channels, c.size, c.frames, kInterleaved, kChannelBuffers);
    EXPECT_EQ(ReadU16(kInterleaved), 0xBEEF) << c.channels << " " << c.size << " " << c.frames;
    EXPECT_EQ(ReadU16(kChannelData), 0x1234) << c.channels << " " << c.size << " " << c.frames;
  }
  // Exactly the address space is still walked: one frame of 2 x 2 bytes, as before.
  sb::InterleaveChannels(2, 2, 1, kChannelBuffers, kInterleaved);
  EXPECT_EQ(ReadU16(kInterleaved), 0x1234);
}

// ---- Curves: x in [0, 1] picks entry x x 127 of 128

TEST_F(SoundBackendSpeakerLevelsTest, CurveAFollowsItsInputAndHoldsItsEndsBeyondThem) {
  const float first = sb::CurveLookupA(0.0f), last = sb::CurveLookupA(1.0f);
  EXPECT_EQ(sb::CurveLookupA(1.0001f), last);
  EXPECT_EQ(sb::CurveLookupA(1e30f), last);
  EXPECT_EQ(sb::CurveLookupA(std::numeric_limits<float>::infinity()), last);
  EXPECT_EQ(sb::CurveLookupA(-0.0001f), first);
  EXPECT_EQ(sb::CurveLookupA(-std::numeric_limits<float>::infinity()), first);
  // NaN passes both tests and truncates to the most negative value: entry 0.
  EXPECT_EQ(sb::CurveLookupA(std::numeric_limits<float>::quiet_NaN()), first);
  float previous = first;
  for (int i = 1; i <= 127; ++i) {  // a rising curve: entry i at i / 127
    const float x = static_cast<float>(i) / 127.0f;
    const float value = sb::CurveLookupA(x);
    EXPECT_GE(value, previous) << i;
    previous = value;
  }
  EXPECT_LT(first, last);
}

TEST_F(SoundBackendSpeakerLevelsTest, CurveBComparesItsTruncatedIndexWithTheEnds) {
  const float first = sb::CurveLookupB(0.0f), last = sb::CurveLookupB(1.0f);
  // Index 0 and 1 come from the table; an index of 2 or more is above 1.0: the last entry.
  EXPECT_EQ(sb::CurveLookupB(0.5f / 127.0f), first);
  EXPECT_EQ(sb::CurveLookupB(0.5f), last);
  EXPECT_EQ(sb::CurveLookupB(1e30f), last);  // saturates to INT32_MAX
  EXPECT_EQ(sb::CurveLookupB(-1.0f), first);
  EXPECT_EQ(sb::CurveLookupB(std::numeric_limits<float>::quiet_NaN()), first);
  // Index 1 is the table's second entry, not the last (1.0 x the scale is not above 1.0 ...
  // only an index of 2 or more is).
  EXPECT_NE(sb::CurveLookupB(1.5f / 127.0f), last);
  EXPECT_LE(first, sb::CurveLookupB(1.5f / 127.0f));
}

TEST_F(SoundBackendSpeakerLevelsTest, FixedAnswers) {
  EXPECT_EQ(sb::SoundAnswerOne(), 1u);
  sb::SoundBackendNoOpB();
}

}  // namespace
