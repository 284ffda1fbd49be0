// The audio engine's objects and mix, pass by pass on the test's thread: method tables of own
// addresses, generated tones against a reference mix worked out here (volume, matrix, frequency
// ratio, loops, end of stream), voice state counts, callbacks in order, and bad input refused.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/own_entries.h>

#include "audio_engine_fixture.h"

namespace {

using audio_test::AudioEngineTest;
namespace xa = vdk::audio::xaudio2;

// Dividing by 32768 maps the 16-bit range onto floats from -1.0 up to just below 1.0, the scale in
// which the expected mixes are worked out.
constexpr float kScale = 1.0f / 32768.0f;
// Frames that one RunPass puts out. A pass adds 512 floats to the stereo capture, so pass n starts
// at float n * 2 * kPass. The buffer lengths below are picked around 256, so a change here shifts
// nearly all the expected counts.
constexpr uint32_t kPass = 256;

// Yields values from -1000 to 999 that differ from frame to frame, so a mix that is off by one
// frame shows up: frame 0 is -1000, frame 1 is -903, frame 21 wraps to -963. The remainder is cast
// to signed before the subtraction, as unsigned arithmetic would wrap below zero.
int16_t ToneA(uint32_t i, uint32_t) {
  return static_cast<int16_t>(static_cast<int32_t>(i * 97 % 2000) - 1000);
}
// The left side is always positive (500 to 560, period 7) and the right always negative (-400 to
// -320, period 5). Swapped or summed channels therefore cannot pass for the right ones.
int16_t ToneB(uint32_t i, uint32_t c) {
  return c == 0 ? static_cast<int16_t>(500 + (i % 7) * 10)
                : static_cast<int16_t>(-400 + static_cast<int32_t>(i % 5) * 20);
}

// Sizes are compared first because the loop indexes both vectors. The tolerance of 1e-6 is about a
// thirtieth of one 16-bit step (3.05e-5), so it absorbs float rounding but not an error of a
// single step. A failed ASSERT here leaves only this helper; the calling test goes on.
void ExpectMix(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_NEAR(got[i], want[i], 1e-6) << "sample " << i << " (frame " << i / 2 << ")";
}

TEST_F(AudioEngineTest, ObjectsStartWithTablesOfOwnAddresses) {
  MakeEngine();
  const auto& block = vdk::own::kAudioMethods;
  // The first word of a guest object is the address of its method table, and slot n is the 4-byte
  // word at table + 4 * n.
  const uint32_t engine_table = ReadU32(engine_);
  for (uint32_t slot : {2u, 4u, 8u, 10u})
    EXPECT_EQ(ReadU32(engine_table + 4 * slot), block.Address(slot));
  // Engine and voice methods share one block of addresses: the engine's slots start at index 0 and
  // the voices' at 16. Slot 12 of a voice is therefore entry 28 of the block.
  const uint32_t master_table = ReadU32(master_);
  EXPECT_EQ(ReadU32(master_table + 4 * 12), block.Address(16 + 12));
  EXPECT_EQ(ReadU32(master_table + 4 * 18), block.Address(16 + 18));
  uint32_t voice = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &voice), 0);
  const uint32_t source_table = ReadU32(voice);
  for (uint32_t slot : {12u, 16u, 18u, 19u, 20u, 21u, 25u, 26u})
    EXPECT_EQ(ReadU32(source_table + 4 * slot), block.Address(16 + slot));
  EXPECT_EQ(ReadU32(voice + 4), engine_);
  // A slot the layer does not serve answers a negative result.
  EXPECT_LT((Call<int32_t(uint32_t)>(11, engine_)), 0);
  EXPECT_LT((Call<int32_t(uint32_t)>(22, voice)), 0);
}

// The details are checked by byte offset as the guest reads them. The numbers must agree with each
// other: block align 12 is six channels of 2 bytes, and the mask 0x3F has six bits set, one for
// each channel. Device index 1 and a null destination are both refused, so index 0 is the one
// device on offer.
TEST_F(AudioEngineTest, DeviceDetailsGiveSixChannelsAt48kHz) {
  MakeEngine();
  ASSERT_EQ((Call<int32_t(uint32_t, uint32_t, uint32_t)>(4, engine_, 0u, kDetails)), 0);
  EXPECT_EQ(ReadU32(kDetails + 1024), 0xFu);
  EXPECT_EQ(ReadU16(kDetails + 1028), 0xFFFE);
  EXPECT_EQ(ReadU16(kDetails + 1030), 6);
  EXPECT_EQ(ReadU32(kDetails + 1032), 48000u);
  EXPECT_EQ(ReadU16(kDetails + 1040), 12);
  EXPECT_EQ(ReadU32(kDetails + 1048), 0x3Fu);
  EXPECT_LT((Call<int32_t(uint32_t, uint32_t, uint32_t)>(4, engine_, 1u, kDetails)), 0);
  EXPECT_LT((Call<int32_t(uint32_t, uint32_t, uint32_t)>(4, engine_, 0u, 0u)), 0);
}

TEST_F(AudioEngineTest, CreateRefusesWhatIsNotPlayed) {
  // The creating function is looked up as the last of the own entries, so this test relies on the
  // order of that list.
  const uint32_t create = xa::OwnEntries().back().address;
  EXPECT_LT((vdk::guest::Call<int32_t(uint32_t, uint32_t, uint32_t)>(create, 0u, 0u, 0u)), 0);
  ASSERT_EQ((vdk::guest::Call<int32_t(uint32_t, uint32_t, uint32_t)>(create, kOut, 0u, 1u)), 0);
  engine_ = ReadU32(kOut);
  uint32_t voice = 0;
  // No mastering voice yet.
  EXPECT_LT(CreateSource(PlantPcmFormat(0, 2, 44100), 0, &voice), 0);
  EXPECT_EQ(voice, 0u);
  MakeMaster(2);
  struct Case {
    const char* what;
    std::function<uint32_t()> format;
    float max_ratio;
  };
  // Each row breaks one thing in a format or ratio that would otherwise do, and plants its record
  // at an index of its own. The format is a function so that planting happens when the row runs.
  // NaN has its own row because it compares false with everything, so a plain "greater than 1024"
  // check would let it by.
  const Case cases[] = {
      {"8-bit PCM", [&] { return PlantPcmFormat(1, 1, 22050, 8); }, 2.0f},
      {"no channels", [&] { return PlantPcmFormat(2, 0, 22050); }, 2.0f},
      {"seven channels", [&] { return PlantPcmFormat(3, 7, 22050); }, 2.0f},
      {"rate below 1000", [&] { return PlantPcmFormat(4, 1, 500); }, 2.0f},
      {"block align not channels x 2",
       [&] {
         const uint32_t f = PlantPcmFormat(5, 2, 44100);
         // Offset 12 holds the block align. Two channels of 2 bytes need 4, so 6 contradicts the
         // rest of the record.
         PlantU16(f + 12, 6);
         return f;
       },
       2.0f},
      {"a format no decoder serves",
       [&] {
         const uint32_t f = PlantPcmFormat(6, 2, 44100);
         PlantU16(f, 0x0002);
         return f;
       },
       2.0f},
      {"ratio above 1024", [&] { return PlantPcmFormat(7, 1, 44100); }, 2048.0f},
      {"ratio not a number", [&] { return PlantPcmFormat(8, 1, 44100); }, std::nanf("")},
  };
  for (const Case& c : cases) {
    voice = 0;
    EXPECT_LT(CreateSource(c.format(), 0, &voice, c.max_ratio), 0) << c.what;
    EXPECT_EQ(voice, 0u) << c.what;
  }
  // A second mastering voice is refused.
  EXPECT_LT((Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                10, engine_, kOut + 12, 0u, 0u, 0u, 0u, 0u)),
            0);
}

// Voice a has 300 frames and ends 44 frames into the second pass, while b has 600 and outlasts
// both passes. The mix is thus checked with two voices, across a pass boundary and after one of
// them has fallen silent.
TEST_F(AudioEngineTest, VolumesAndMatricesMixSampleBySample) {
  MakeEngine(2);
  uint32_t a = 0, b = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &a), 0);
  ASSERT_EQ(CreateSource(PlantPcmFormat(1, 2, 48000), 0, &b), 0);
  const uint32_t data_a = kData, data_b = kData + 0x1000;
  PlantSamples(data_a, 300, 1, ToneA);
  PlantSamples(data_b, 600, 2, ToneB);
  ASSERT_EQ(Submit(a, PlantBuffer(0, data_a, 600, vdk::audio::kEndOfStream)), 0);
  ASSERT_EQ(Submit(b, PlantBuffer(1, data_b, 2400)), 0);
  ASSERT_EQ(SetVolume(a, 0.5f), 0);
  ASSERT_EQ(SetMatrix(a, 1, 2, {0.25f, 0.75f}), 0);
  // A matrix holds one row for each output channel, with one factor for each source channel in it.
  // Here the left output is 1.0 * left + 0.5 * right and the right output is 0.0 * left + 1.0 *
  // right; reading it by columns would swap the 0.5 and the 0.0.
  ASSERT_EQ(SetMatrix(b, 2, 2, {1.0f, 0.5f, 0.0f, 1.0f}), 0);
  // A matrix of the wrong shape is refused and the one set stays.
  EXPECT_LT(SetMatrix(b, 2, 6, std::vector<float>(12, 1.0f)), 0);
  ASSERT_EQ(Start(a), 0);
  ASSERT_EQ(Start(b), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  ASSERT_TRUE(xa::RunPass(engine_));
  std::vector<float> want;
  // Worked for frame 0 in 16-bit units: a gives -1000 * 0.5 = -500 and b gives 500 and -400. Left
  // is 0.25 * -500 + 500 + 0.5 * -400 = 175, and right is 0.75 * -500 - 400 = -775.
  for (uint32_t f = 0; f < 2 * kPass; ++f) {
    const double va = f < 300 ? 0.5 * ToneA(f, 0) * kScale : 0.0;
    const double bl = ToneB(f, 0) * kScale, br = ToneB(f, 1) * kScale;
    want.push_back(static_cast<float>(0.25 * va + bl + 0.5 * br));
    want.push_back(static_cast<float>(0.75 * va + br));
  }
  ExpectMix(Captured(), want);
}

TEST_F(AudioEngineTest, FrequencyRatiosAndRatesResampleLinearly) {
  struct Case {
    const char* what;
    uint32_t rate;
    float ratio;
    // Equals rate / 48000 * ratio, as the output runs at 48 kHz: 32000 / 48000 * 1.5 = 1.0, and
    // 24000 / 48000 * 0.5 = 0.25.
    double step;  // source frames per output frame
  };
  const Case cases[] = {
      {"half speed", 48000, 0.5f, 0.5},
      {"half rate", 24000, 1.0f, 0.5},
      {"double speed", 48000, 2.0f, 2.0},
      {"32 kHz at 1.5", 32000, 1.5f, 1.0},
      {"quarter speed at 24 kHz", 24000, 0.5f, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeEngine(2);
    uint32_t v = 0;
    ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, c.rate), 0, &v), 0);
    PlantSamples(kData, 100, 1, ToneA);
    ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 200, vdk::audio::kEndOfStream)), 0);
    ASSERT_EQ(SetRatio(v, c.ratio), 0);
    ASSERT_EQ(Start(v), 0);
    ASSERT_TRUE(xa::RunPass(engine_));
    std::vector<float> want;
    for (uint32_t f = 0; f < kPass; ++f) {
      const double pos = f * c.step;
      const uint32_t i = static_cast<uint32_t>(pos);
      const double t = pos - i;
      double value = 0.0;
      if (i < 100) {
        const double s0 = ToneA(i, 0) * kScale;
        // After the last frame of an ended stream the interpolation runs toward zero. At step 0.5,
        // output frame 199 sits at position 99.5 and gets half of frame 99.
        const double s1 = i + 1 < 100 ? ToneA(i + 1, 0) * kScale : 0.0;
        value = s0 + (s1 - s0) * t;
      }
      want.push_back(static_cast<float>(value));  // mono to both sides at 1
      want.push_back(static_cast<float>(value));
    }
    ExpectMix(Captured(), want);
    // Source frames moved past in one pass. Half speed passes 128, so the 100-frame buffer is
    // finished and the count stops at 100; a step of 0.25 passes only 64 and leaves the buffer
    // queued.
    const uint64_t passed = static_cast<uint64_t>(kPass * c.step);
    EXPECT_EQ(GetState(v).queued, passed >= 100 ? 0u : 1u);
    EXPECT_EQ(GetState(v).played, std::min<uint64_t>(passed, 100));
    // Each case gets an engine of its own. The capture is emptied as well, because ExpectMix
    // compares its whole length with a single pass.
    Call<int32_t(uint32_t)>(xa::slot::kRelease, engine_);
    engine_ = 0;
    capture_->samples.clear();
  }
}

// At step 0.5 the first pass covers positions 0 to 127.5, so the next position is exactly 128, the
// last frame. That frame must not be dropped or faded to zero at the end of the pass, since a
// buffer queued in between still has to join on to it.
TEST_F(AudioEngineTest, ABufferQueuedWhileTheLastFrameWaitsIsInterpolatedInto) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 24000), 0, &v), 0);
  // 129 frames at half the output rate: the first pass ends on the last frame.
  PlantSamples(kData, 129, 1, ToneA);
  PlantSamples(kData + 0x1000, 200, 1, ToneB);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 258)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  ASSERT_EQ(Submit(v, PlantBuffer(1, kData + 0x1000, 400)), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  const std::vector<float> got = Captured();
  ASSERT_EQ(got.size(), 4u * kPass);
  const float last = ToneA(128, 0) * kScale;
  auto b = [](uint32_t i) { return ToneB(i, 0) * kScale; };
  // In 16-bit units: the last frame is -584 and the new buffer starts 500, 510. The second pass
  // must therefore open with -584, -42, 500, 505.
  const float want[] = {last, last + (b(0) - last) * 0.5f, b(0), b(0) + (b(1) - b(0)) * 0.5f};
  for (uint32_t f = 0; f < std::size(want); ++f)
    EXPECT_FLOAT_EQ(got[2 * kPass + 2 * f], want[f]) << "frame " << f;
}

TEST_F(AudioEngineTest, LoopsRepeatTheirRangeThenTheStreamEnds) {
  struct Case {
    const char* what;
    // The count gives the repeats after the first playing, so 2 means three playings. A length of
    // 0 makes the loop run to the end of the buffer.
    uint32_t loop_count, loop_begin, loop_length;
    std::vector<uint32_t> frames;  // source frames heard, in order
  };
  // Holds frames 0 to 9 three times: the first playing and two repeats.
  std::vector<uint32_t> twice_whole;
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t i = 0; i < 10; ++i)
      twice_whole.push_back(i);
  const Case cases[] = {
      {"whole buffer twice more", 2, 0, 0, twice_whole},
      {"frames 4 to 6 once more", 1, 4, 3, {0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeEngine(2);
    const uint32_t cb = PlantCallback(0);
    uint32_t v = 0;
    ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), cb, &v), 0);
    PlantSamples(kData, 10, 1, ToneA);
    ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 20, vdk::audio::kEndOfStream, c.loop_count, 0x77, 0,
                                    0, c.loop_begin, c.loop_length)),
              0);
    ASSERT_EQ(Start(v), 0);
    ASSERT_TRUE(xa::RunPass(engine_));
    const std::vector<float> got = Captured();
    for (uint32_t f = 0; f < kPass; ++f) {
      const float want = f < c.frames.size() ? ToneA(c.frames[f], 0) * kScale : 0.0f;
      ASSERT_FLOAT_EQ(got[2 * f], want) << "frame " << f;
    }
    // Repeated frames count as played each time they are heard: 30 for the first case and 13 for
    // the second, from a buffer of 10.
    EXPECT_EQ(GetState(v).played, c.frames.size());
    std::vector<uint32_t> slots;
    for (const auto& call : Calls())
      slots.push_back(call.slot);
    // Expected order: pass start (0), buffer start (3), one loop end (5) for each repeat, then
    // buffer end (4), stream end (2) and pass end (1). The last time through the loop range
    // reports no loop end, so a count of 2 gives two of them and not three.
    std::vector<uint32_t> want_slots = {0, 3};
    for (uint32_t i = 0; i < c.loop_count; ++i)
      want_slots.push_back(5);
    want_slots.insert(want_slots.end(), {4, 2, 1});
    EXPECT_EQ(slots, want_slots);
    Call<int32_t(uint32_t)>(xa::slot::kRelease, engine_);
    engine_ = 0;
    capture_->samples.clear();
    ClearCalls();
  }
}

// A loop count of 255 never runs out, so the buffer is not taken off the queue and its
// end-of-stream flag has no effect. The position in the loop carries over between passes: output
// frame 256, the first of the second pass, is source frame 6. The played count keeps growing, to
// 768 here, far past the buffer's 10 frames.
TEST_F(AudioEngineTest, InfiniteLoopKeepsItsBufferQueued) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v), 0);
  PlantSamples(kData, 10, 1, ToneA);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 20, vdk::audio::kEndOfStream, 255, 0x55)), 0);
  ASSERT_EQ(Start(v), 0);
  for (int pass = 0; pass < 3; ++pass)
    ASSERT_TRUE(xa::RunPass(engine_));
  const std::vector<float> got = Captured();
  for (uint32_t f = 0; f < 3 * kPass; ++f)
    ASSERT_FLOAT_EQ(got[2 * f + 1], ToneA(f % 10, 0) * kScale) << "frame " << f;
  const auto state = GetState(v);
  EXPECT_EQ(state.queued, 1u);
  EXPECT_EQ(state.context, 0x55u);
  EXPECT_EQ(state.played, 3u * kPass);
}

// A stereo frame takes 4 bytes, so the buffers give 200, 100 and 50 frames, 350 in all. The first
// running pass uses up buffer 0 and 56 frames of buffer 1; the second plays the other 44, then the
// 50 of the play range, then silence from frame 94. Stopping between them must keep the position
// and lose no frame.
TEST_F(AudioEngineTest, StateCountsBuffersAndSamplesExactly) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 2, 48000), 0, &v), 0);
  PlantSamples(kData, 400, 2, ToneB);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 4 * 200, 0, 0, 0x10)), 0);
  ASSERT_EQ(Submit(v, PlantBuffer(1, kData + 800, 4 * 100, 0, 0, 0x20)), 0);
  // Play range: frames 10 to 59 of the second half.
  ASSERT_EQ(
      Submit(v, PlantBuffer(2, kData + 800, 4 * 200, vdk::audio::kEndOfStream, 0, 0x30, 10, 50)),
      0);
  // The context reported is that of the buffer at the front of the queue, even before the voice
  // starts. It moves on when that buffer ends and reads 0 once the queue is empty.
  auto s = GetState(v);
  EXPECT_EQ(s.queued, 3u);
  EXPECT_EQ(s.played, 0u);
  EXPECT_EQ(s.context, 0x10u);
  // Stopped: a pass reads nothing.
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(GetState(v).played, 0u);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  s = GetState(v);
  EXPECT_EQ(s.queued, 2u);
  EXPECT_EQ(s.played, 256u);
  EXPECT_EQ(s.context, 0x20u);
  ASSERT_EQ(Stop(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(GetState(v).played, 256u);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  s = GetState(v);
  EXPECT_EQ(s.queued, 0u);
  EXPECT_EQ(s.played, 350u);
  EXPECT_EQ(s.context, 0u);
  // The stopped pass played silence; the play range is frames 210 to 259 of the data.
  const std::vector<float> got = Captured();
  // Four passes were captured: stopped, running, stopped, running. Stopped passes still put out a
  // full 256 frames of silence.
  ASSERT_EQ(got.size(), 4u * 2 * kPass);
  for (uint32_t f = 0; f < 256; ++f)
    ASSERT_FLOAT_EQ(got[2 * kPass + 2 * f], ToneB(f, 0) * kScale);
  for (uint32_t f = 0; f < 256; ++f)
    ASSERT_FLOAT_EQ(got[2 * 2 * kPass + 2 * f], 0.0f);
  for (uint32_t f = 0; f < 44; ++f)
    ASSERT_FLOAT_EQ(got[3 * 2 * kPass + 2 * f], ToneB(256 + f, 0) * kScale) << f;
  for (uint32_t f = 0; f < 50; ++f)
    ASSERT_FLOAT_EQ(got[3 * 2 * kPass + 2 * (44 + f) + 1], ToneB(210 + f, 1) * kScale) << f;
  ASSERT_FLOAT_EQ(got[3 * 2 * kPass + 2 * 94], 0.0f);
}

TEST_F(AudioEngineTest, BuffersOutsideTheirDataAreRefused) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 2, 48000), 0, &v), 0);
  struct Case {
    const char* what;
    uint32_t data, bytes, flags, loop_count, play_begin, play_length, loop_begin, loop_length;
  };
  // The 400 bytes are 100 stereo frames, and several rows miss by the least amount: play 50 + 51 =
  // 101 of 100, loop 40 + 11 = 51 of a play range of 50. The address 0xFFFFFF00 + 0x200 wraps
  // around 32 bits, so an end worked out in 32 bits would look small. In the last row the loop
  // ends at frame 50 while playing starts at 60.
  const Case bad[] = {
      {"no data", 0, 400, 0, 0, 0, 0, 0, 0},
      {"no bytes", kData, 0, 0, 0, 0, 0, 0, 0},
      {"part of a frame", kData, 402, 0, 0, 0, 0, 0, 0},
      {"past the end of guest memory", 0xFFFFFF00, 0x200, 0, 0, 0, 0, 0, 0},
      {"unknown flag", kData, 400, 0x80, 0, 0, 0, 0, 0},
      {"play begin past the data", kData, 400, 0, 0, 100, 0, 0, 0},
      {"play range past the data", kData, 400, 0, 0, 50, 51, 0, 0},
      {"loop range past the play range", kData, 400, 0, 1, 0, 50, 40, 11},
      {"loop begin past the play range", kData, 400, 0, 1, 0, 50, 50, 0},
      {"loop fields without a loop", kData, 400, 0, 0, 0, 0, 4, 2},
      {"loop count 256", kData, 400, 0, 256, 0, 0, 0, 0},
      {"loop ending before the play range", kData, 400, 0, 1, 60, 0, 0, 50},
  };
  for (const Case& c : bad) {
    EXPECT_LT(Submit(v, PlantBuffer(0, c.data, c.bytes, c.flags, c.loop_count, 0, c.play_begin,
                                    c.play_length, c.loop_begin, c.loop_length)),
              0)
        << c.what;
  }
  EXPECT_EQ(GetState(v).queued, 0u);
  // The largest ranges that fit are taken; the queue holds 64 buffers.
  EXPECT_EQ(Submit(v, PlantBuffer(0, kData, 400, 0, 3, 0, 50, 50, 90, 10)), 0);
  // Starts at 1 because the buffer with the largest ranges is already queued. Its loop, 90 + 10,
  // ends at 100 just like its play range, 50 + 50, which shows that loop positions count from the
  // start of the buffer and not from the play begin.
  for (int i = 1; i < 64; ++i)
    ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 400)), 0);
  EXPECT_LT(Submit(v, PlantBuffer(0, kData, 400)), 0);
  EXPECT_EQ(GetState(v).queued, 64u);
}

TEST_F(AudioEngineTest, PassCallbacksComeInOrderWithTheBytesRequired) {
  MakeEngine(0);
  const uint32_t cb = PlantCallback(0);
  uint32_t v = 0, silent = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), cb, &v), 0);
  ASSERT_EQ(CreateSource(PlantPcmFormat(1, 1, 48000), PlantCallback(1), &silent), 0);
  PlantSamples(kData, 150, 1, ToneA);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 200, 0, 0, 0xA)), 0);
  ASSERT_EQ(Submit(v, PlantBuffer(1, kData + 200, 100, vdk::audio::kEndOfStream, 0, 0xB)), 0);
  ASSERT_EQ(Start(v), 0);  // the other voice is never started: no callbacks
  ASSERT_TRUE(xa::RunPass(engine_));
  const std::vector<audio_test::CallbackCall> calls = Calls();
  struct Want {
    uint32_t slot, argument;
  };
  // 256 frames wanted, 150 queued: 106 frames of 2 bytes.
  const Want want[] = {{0, 212}, {3, 0xA}, {4, 0xA}, {3, 0xB}, {4, 0xB}, {2, 0}, {1, 0}};
  ASSERT_EQ(calls.size(), std::size(want));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].slot, want[i].slot) << i;
    EXPECT_EQ(calls[i].object, cb) << i;
    // Pass end and stream end carry no argument, so whatever was recorded for them is not
    // compared.
    if (want[i].slot != 1 && want[i].slot != 2) {
      EXPECT_EQ(calls[i].argument, want[i].argument) << i;
    }
  }
  // The six-channel master: mono goes to the front pair, heard on both host sides.
  const std::vector<float> got = Captured();
  EXPECT_FLOAT_EQ(got[2 * 3], ToneA(3, 0) * kScale);
  EXPECT_FLOAT_EQ(got[2 * 3 + 1], ToneA(3, 0) * kScale);
}

// Data that cannot be decoded is accepted at submit and found out only when its turn comes. The
// buffer then acts as an empty one: it starts, ends and leaves the queue in the same pass, so the
// guest still gets its contexts back.
TEST_F(AudioEngineTest, CompressedBuffersThatDoNotDecodeEndAtOnceInSilence) {
  MakeEngine(2);
  // A stereo XMA2 format record of one stream at 32 kHz.
  const uint32_t format = kFormat;
  PlantU16(format + 0, 0x166);
  PlantU16(format + 2, 2);
  PlantU32(format + 4, 32000);
  PlantU16(format + 12, 2048);
  PlantU16(format + 14, 16);
  PlantU16(format + 16, 34);
  PlantU16(format + 18, 1);
  PlantU32(format + 20, 0x3);
  const uint32_t cb = PlantCallback(0);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(format, cb, &v), 0);
  // Shorter than a packet; then a packet whose header announces no frame; then one past it.
  for (uint32_t i = 0; i < 2048; i += 4)
    PlantU32(kData + i, 0);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 100, 0, 0, 0x1)), 0);
  // An endless loop over no frames must end too, or the pass would never get beyond this buffer.
  ASSERT_EQ(Submit(v, PlantBuffer(1, kData, 2048, 0, 255, 0x2)), 0);
  ASSERT_EQ(Submit(v, PlantBuffer(2, kData, 2048, vdk::audio::kEndOfStream, 0, 0x3, 5, 0)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(GetState(v).queued, 0u);
  EXPECT_EQ(GetState(v).played, 0u);
  for (float sample : Captured())
    ASSERT_EQ(sample, 0.0f);
  std::vector<std::pair<uint32_t, uint32_t>> events;
  for (const auto& c : Calls()) {
    // Keeps the buffer callbacks and drops pass start, pass end and stream end. A loop end (slot
    // 5) would get through the filter, so the list below also proves that the endless loop
    // reported none.
    if (c.slot >= 3) events.emplace_back(c.slot, c.argument);
  }
  const std::vector<std::pair<uint32_t, uint32_t>> want = {{3, 1}, {4, 1}, {3, 2},
                                                           {4, 2}, {3, 3}, {4, 3}};
  EXPECT_EQ(events, want);
}

// A stand-in decoder: the buffer's bytes are 16-bit big-endian mono frames; an odd byte count
// does not decode.
class PlainFrameDecoder final : public vdk::audio::FrameDecoder {
 public:
  // Keeps the pointer and copies nothing, so the data must stay in place for as long as Read is
  // called. Opening again starts over at frame 0. A refused open leaves the fields as they were.
  bool Open(const uint8_t* data, uint32_t bytes) override {
    if (bytes % 2 != 0) return false;
    data_ = data;
    frames_ = bytes / 2;
    at_ = 0;
    return true;
  }
  uint32_t FrameCount() const override { return frames_; }
  uint32_t Read(int16_t* out, uint32_t frames) override {
    // The position never passes the frame count, so the unsigned subtraction cannot wrap. At the
    // end it gives 0, and so does Read.
    const uint32_t n = std::min(frames, frames_ - at_);
    for (uint32_t i = 0; i < n; ++i, ++at_)
      out[i] = static_cast<int16_t>(data_[2 * at_] << 8 | data_[2 * at_ + 1]);
    return n;
  }

 private:
  const uint8_t* data_ = nullptr;
  uint32_t frames_ = 0;
  uint32_t at_ = 0;
};

TEST_F(AudioEngineTest, DecodedVoicesPlayTheirRangesAndLoops) {
  // The decoder factory is global state. Resetting it in a destructor means that it is undone even
  // when a failed ASSERT leaves the test early, so later tests do not get this decoder.
  struct DecoderGuard {
    DecoderGuard() {
      xa::SetDecoderFactory([](uint32_t, uint16_t tag, uint32_t channels) {
        return tag == 0x166 && channels == 1 ? std::make_unique<PlainFrameDecoder>() : nullptr;
      });
    }
    ~DecoderGuard() { xa::SetDecoderFactory(nullptr); }
  } guard;
  MakeEngine(2);
  const uint32_t format = kFormat;
  PlantU16(format + 0, 0x166);
  PlantU16(format + 2, 1);
  PlantU32(format + 4, 48000);
  PlantU16(format + 12, 2048);
  const uint32_t cb = PlantCallback(0);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(format, cb, &v), 0);
  PlantSamples(kData, 10, 1, ToneA);
  // Frames 4 to 6 once more; a play range starting at the end; a loop ending before the play
  // range; frames 2 to 4 of five.
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 20, 0, 1, 0x1, 0, 0, 4, 3)), 0);
  // Starts at frame 10 of 10, so nothing is left to play. The PCM test above sees such a range
  // refused at submit; here the buffer is taken, then starts and ends without a frame.
  ASSERT_EQ(Submit(v, PlantBuffer(1, kData, 20, 0, 0, 0x2, 10, 0)), 0);
  // The loop covers frames 0 to 4 but playing starts at 6. Such a buffer is not played without its
  // loop: it gives no frames at all and no loop end.
  ASSERT_EQ(Submit(v, PlantBuffer(2, kData, 20, 0, 1, 0x3, 6, 0, 0, 5)), 0);
  ASSERT_EQ(Submit(v, PlantBuffer(3, kData, 10, vdk::audio::kEndOfStream, 0, 0x4, 2, 0)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  // The first buffer gives 13 frames, the next two give none and the last gives frames 2 to 4, so
  // 16 are heard and counted.
  const std::vector<uint32_t> heard = {0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8, 9, 2, 3, 4};
  const std::vector<float> got = Captured();
  ASSERT_EQ(got.size(), 2u * kPass);
  for (uint32_t f = 0; f < kPass; ++f) {
    const float want = f < heard.size() ? ToneA(heard[f], 0) * kScale : 0.0f;
    ASSERT_FLOAT_EQ(got[2 * f], want) << "frame " << f;
  }
  EXPECT_EQ(GetState(v).played, heard.size());
  EXPECT_EQ(GetState(v).queued, 0u);
  std::vector<std::pair<uint32_t, uint32_t>> events;
  for (const auto& c : Calls())
    events.emplace_back(c.slot, c.slot == 1 || c.slot == 2 ? 0 : c.argument);
  // Compressed voices ask for no bytes at a pass start.
  const std::vector<std::pair<uint32_t, uint32_t>> want = {{0, 0}, {3, 1}, {5, 1}, {4, 1},
                                                           {3, 2}, {4, 2}, {3, 3}, {4, 3},
                                                           {3, 4}, {4, 4}, {2, 0}, {1, 0}};
  EXPECT_EQ(events, want);
}

// Volumes and ratios that make no sense are refused and change nothing, while a ratio above the
// voice's maximum is accepted and held to it. At 2.0 each output frame falls on a whole source
// frame, 2 * f, so no interpolation enters the check, and one pass uses 512 of the 600 frames.
TEST_F(AudioEngineTest, MasterVolumeScalesAndRatiosClampToTheVoicesMaximum) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v, /*max_ratio=*/2.0f), 0);
  PlantSamples(kData, 600, 1, ToneA);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 1200)), 0);
  EXPECT_LT(SetVolume(v, std::nanf("")), 0);
  EXPECT_LT(SetVolume(v, 1e30f), 0);
  EXPECT_LT(SetRatio(v, 0.0f), 0);
  EXPECT_LT(SetRatio(v, -1.0f), 0);
  ASSERT_EQ(SetRatio(v, 8.0f), 0);  // plays at the maximum, 2
  ASSERT_EQ(SetVolume(master_, 0.25f), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  const std::vector<float> got = Captured();
  for (uint32_t f = 0; f < kPass; ++f)
    ASSERT_FLOAT_EQ(got[2 * f], 0.25f * ToneA(2 * f, 0) * kScale) << f;
  EXPECT_EQ(GetState(v).played, 2u * kPass);
  // The mastering voice has no output matrix and no source methods.
  EXPECT_LT(SetMatrix(master_, 2, 2, {1, 0, 0, 1}), 0);
}

TEST_F(AudioEngineTest, TwoEnginesMixApart) {
  MakeEngine(2);
  // MakeEngine overwrites engine_ and master_, so the first pair is kept here for the passes and
  // the teardown below.
  const uint32_t first = engine_;
  const uint32_t first_master = master_;
  MakeEngine(2);  // a second engine, as the movie player makes beside the sound engine's
  EXPECT_NE(engine_, first);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v), 0);
  PlantSamples(kData, 256, 1, ToneA);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 512)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(first));  // nothing plays on the first engine
  ASSERT_TRUE(xa::RunPass(engine_));
  // Both engines write to the same capture in the order of their passes, so the first 512 floats
  // are the first engine's silence and the next 512 the second engine's tone.
  const std::vector<float> got = Captured();
  ASSERT_EQ(got.size(), 4u * kPass);
  for (uint32_t f = 0; f < kPass; ++f) {
    ASSERT_EQ(got[2 * f], 0.0f);
    ASSERT_FLOAT_EQ(got[2 * kPass + 2 * f], ToneA(f, 0) * kScale);
  }
  Destroy(first_master);
  // Without a mastering voice there is nothing to mix into, so a pass reports false; releasing
  // such an engine still succeeds.
  EXPECT_FALSE(xa::RunPass(first));
  EXPECT_EQ((Call<int32_t(uint32_t)>(xa::slot::kRelease, first)), 0);
  EXPECT_EQ(xa::EngineCount(), 1u);
}

// Counts in mono frames of 2 bytes: 10, then 10 + 30 = 40, then 7 after the restart. Running out
// of data in the first pass is not the end of a stream, so the count goes on from 10.
TEST_F(AudioEngineTest, SamplesPlayedStartAgainOnlyAfterTheEndOfAStream) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v), 0);
  PlantSamples(kData, 100, 1, ToneA);
  ASSERT_EQ(Start(v), 0);
  // Without the end-of-stream flag the count goes on across buffers and passes.
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 20)), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(GetState(v).played, 10u);
  ASSERT_EQ(Submit(v, PlantBuffer(1, kData, 60, vdk::audio::kEndOfStream)), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(GetState(v).played, 40u);
  // The stream ended: the count holds until the next buffer starts, then counts from 0.
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(GetState(v).played, 40u);
  ASSERT_EQ(Submit(v, PlantBuffer(2, kData, 14)), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  EXPECT_EQ(GetState(v).played, 7u);
}

// The first pass asks for 0 because the queue covers all 256 frames. The second still asks for its
// missing bytes although the queued buffer ends the stream.
TEST_F(AudioEngineTest, BytesRequiredCountOnlyWhatIsLeftOfTheBufferPlaying) {
  MakeEngine(2);
  const uint32_t cb = PlantCallback(0);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 2, 48000), cb, &v), 0);
  PlantSamples(kData, 300, 2, ToneB);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 4 * 300, vdk::audio::kEndOfStream)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  ASSERT_TRUE(xa::RunPass(engine_));
  std::vector<uint32_t> required;
  for (const auto& c : Calls()) {
    if (c.slot == 0) required.push_back(c.argument);
  }
  // 300 frames cover the first pass; the second has 44 of them left: 212 frames of 4 bytes.
  EXPECT_EQ(required, (std::vector<uint32_t>{0, 848}));
}

TEST_F(AudioEngineTest, SendListsAndMatrixDestinationsOtherThanTheMasterAreRefused) {
  MakeEngine(2);
  uint32_t a = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &a), 0);
  const uint32_t format = PlantPcmFormat(1, 1, 48000);
  // The send record is a count followed by the address of its list. List entries take 8 bytes with
  // the voice address in the second word, so the second entry's voice is at offset 12.
  const uint32_t sends = kScratch + 0x4000, list = kScratch + 0x4100;
  auto create = [&](uint32_t send_list, uint32_t* voice) {
    // Clears the result word first. Otherwise a refused call would leave the address of an earlier
    // voice there and the check for 0 would mean nothing.
    PlantU32(kOut + 8, 0);
    const int32_t r =
        Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
            xa::slot::kCreateSourceVoice, engine_, kOut + 8, format, 0u, 2.0f, 0u, send_list, 0u);
    *voice = ReadU32(kOut + 8);
    return r;
  };
  // One send to another source voice, then two sends: refused.
  PlantU32(sends + 0, 1);
  PlantU32(sends + 4, list);
  PlantU32(list + 0, 0);
  PlantU32(list + 4, a);
  uint32_t v = 0;
  EXPECT_LT(create(sends, &v), 0);
  EXPECT_EQ(v, 0u);
  // Both sends name the master, which is fine for one send alone, so it is the count of two that
  // is refused.
  PlantU32(sends + 0, 2);
  PlantU32(list + 4, master_);
  PlantU32(list + 12, master_);
  EXPECT_LT(create(sends, &v), 0);
  // One send to the master is the default routing.
  PlantU32(sends + 0, 1);
  ASSERT_EQ(create(sends, &v), 0);
  EXPECT_NE(v, 0u);
  // An empty send list: the voice plays on, heard nowhere, and takes no matrix.
  PlantU32(sends + 0, 0);
  uint32_t mute = 0;
  ASSERT_EQ(create(sends, &mute), 0);
  EXPECT_LT(SetMatrix(mute, 1, 2, {1.0f, 1.0f}), 0);
  // A matrix toward anything but the master (0 names the master) is refused.
  PlantFloat(kMatrix, 0.5f);
  PlantFloat(kMatrix + 4, 0.5f);
  EXPECT_LT((Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                xa::slot::kSetOutputMatrix, a, v, 1u, 2u, kMatrix, 0u)),
            0);
  EXPECT_EQ((Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                xa::slot::kSetOutputMatrix, a, 0u, 1u, 2u, kMatrix, 0u)),
            0);
  PlantSamples(kData, 256, 1, ToneA);
  ASSERT_EQ(Submit(a, PlantBuffer(0, kData, 512)), 0);
  ASSERT_EQ(Submit(mute, PlantBuffer(1, kData, 512)), 0);
  ASSERT_EQ(Start(a), 0);
  ASSERT_EQ(Start(mute), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  // The voice without sends uses up its data at the normal pace. It plays the same tone as a, so
  // if it leaked into the mix the samples below would be larger than half the tone.
  EXPECT_EQ(GetState(mute).played, 256u);
  const std::vector<float> got = Captured();
  for (uint32_t f = 0; f < kPass; ++f)
    ASSERT_FLOAT_EQ(got[2 * f], 0.5f * ToneA(f, 0) * kScale) << f;
}

// The limit is 0xE0000000. A buffer starting at 0xDFFFFF00 crosses it by 0x100 bytes and is
// refused, while one from 0xDFFFFE00 ends exactly on it and is taken.
TEST_F(AudioEngineTest, DataReachingThePhysicalViewIsRefused) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v), 0);
  EXPECT_LT(Submit(v, PlantBuffer(0, 0xDFFFFF00, 0x200)), 0);
  EXPECT_LT(Submit(v, PlantBuffer(0, 0xE0000000, 0x200)), 0);
  // The accepted buffer needs committed memory under it, as uncommitted data is refused whatever
  // its address.
  Commit(0xDFFFF000, 0x1000);
  EXPECT_EQ(Submit(v, PlantBuffer(0, 0xDFFFFE00, 0x200)), 0);
  EXPECT_EQ(GetState(v).queued, 1u);
}

TEST_F(AudioEngineTest, DataInUncommittedMemoryIsRefused) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v), 0);
  // The scratch region ends at 0x38200000; 0x30000000 and the pages after it are not committed.
  EXPECT_LT(Submit(v, PlantBuffer(0, 0x30000000, 0x200)), 0);
  EXPECT_LT(Submit(v, PlantBuffer(0, 0x381FFF00, 0x200)), 0);  // its last 0x100 bytes outside
  EXPECT_LT(Submit(v, PlantBuffer(0, 0x38010000, 0x300000)), 0);
  EXPECT_EQ(GetState(v).queued, 0u);
  // Both accepted buffers end exactly at 0x38200000, so the end of a range is exclusive. The first
  // holds 256 mono frames, just enough for the pass below to read up to the region's last byte.
  EXPECT_EQ(Submit(v, PlantBuffer(0, 0x381FFE00, 0x200)), 0);
  EXPECT_EQ(Submit(v, PlantBuffer(1, 0x38010000, 0x1F0000)), 0);
  EXPECT_EQ(GetState(v).queued, 2u);
  ASSERT_EQ(Start(v), 0);
  EXPECT_TRUE(xa::RunPass(engine_));
}

// Channel count 0 asks for the default layout and not the two channels that v was made under, so
// it is refused for as long as v exists. A new two-channel master is taken, and v is heard through
// it without being routed again.
TEST_F(AudioEngineTest, AMasterOfAnotherLayoutIsRefusedWhileSourceVoicesRemain) {
  MakeEngine(2);
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v), 0);
  Destroy(master_);
  EXPECT_LT((Call<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                xa::slot::kCreateMasteringVoice, engine_, kOut + 4, 0u, 0u, 0u, 0u, 0u)),
            0);
  MakeMaster(2);
  PlantSamples(kData, 256, 1, ToneA);
  ASSERT_EQ(Submit(v, PlantBuffer(0, kData, 512)), 0);
  ASSERT_EQ(Start(v), 0);
  ASSERT_TRUE(xa::RunPass(engine_));
  const std::vector<float> got = Captured();
  ASSERT_EQ(got.size(), 2u * kPass);
  EXPECT_FLOAT_EQ(got[2 * 9 + 1], ToneA(9, 0) * kScale);
}

// The source and mastering voices are still alive at the release, so the guest need not destroy
// them first.
TEST_F(AudioEngineTest, ReleaseFreesEveryVoiceAndTheEngine) {
  MakeEngine();
  uint32_t v = 0;
  ASSERT_EQ(CreateSource(PlantPcmFormat(0, 1, 48000), 0, &v), 0);
  EXPECT_EQ(xa::EngineCount(), 1u);
  EXPECT_EQ((Call<int32_t(uint32_t)>(xa::slot::kRelease, engine_)), 0);
  engine_ = 0;
  EXPECT_EQ(xa::EngineCount(), 0u);
}

}  // namespace
