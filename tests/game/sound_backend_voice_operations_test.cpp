// The one-call source-voice operations: which method each calls with which arguments (the
// audio library's slots, flags 0, operation set 0 in the third integer slot after a float), the
// buffer record each submission hands over, how results become bools, and the decibel law.
#include <cmath>

#include <gtest/gtest.h>

#include "game/sound_backend_voice_fixture.h"

namespace {

namespace sb = tavo::sound::backend;
using tavo::test::MethodCall;
using SoundBackendVoiceOpsTest = tavo::test::SoundBackendVoiceTest;

constexpr uint32_t kVoice = SoundBackendVoiceOpsTest::kRecordingVoice;
// The top bit of 0x80004005 is set, so as an int32_t it is negative, and the tests expect each
// operation that returns a bool to turn it into false.
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005);

// The 36-byte buffer record the submission at r4 pointed to, read while the call ran.
struct BufferSeen {
  uint32_t words[9];
};

// Copies what each submission passed, so tests can check it afterwards. Only the latest submission
// is kept, so a test has to check seen_ and wma_ before it submits again.
class SoundBackendSubmitTest : public SoundBackendVoiceOpsTest {
 protected:
  void SetUp() override {
    SoundBackendVoiceOpsTest::SetUp();
    // The hook runs inside the recorded call. It ignores every slot but 21, because the arguments
    // of other methods do not point to a buffer record.
    on_call_ = [this](const MethodCall& call) {
      if (call.slot != 21) return;
      for (uint32_t i = 0; i < 9; ++i)
        seen_.words[i] = ReadU32(call.r[1] + 4 * i);
      wma_ = call.r[2];
    };
  }
  BufferSeen seen_{};
  // Starts at 1, so a check for 0 passes only after a submission has really handed over a null
  // second pointer.
  uint32_t wma_ = 1;
};

// For a whole buffer, the flag word is 0x40 exactly when the context is 0, and the loop count is
// 255 exactly when the sound loops. The four cases cross both choices to show that neither affects
// the other.
TEST_F(SoundBackendSubmitTest, OneWholeBufferEndOfStreamWithoutAContextLoopingWithoutEnd) {
  struct Case {
    bool loop;
    uint32_t context, flags, loop_count;
  };
  const Case cases[] = {
      {false, 0, 0x40, 0},
      {true, 0, 0x40, 255},
      {false, 0x80001234, 0, 0},
      {true, 0x80001234, 0, 255},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(sb::VoiceSubmitBuffer(kVoice, 0x40001000, 4096, c.loop, c.context));
    EXPECT_EQ(seen_.words[0], c.flags);
    EXPECT_EQ(seen_.words[1], 4096u);
    EXPECT_EQ(seen_.words[2], 0x40001000u);
    for (int i = 3; i < 7; ++i)
      EXPECT_EQ(seen_.words[i], 0u) << i;  // play and loop bounds
    EXPECT_EQ(seen_.words[7], c.loop_count);
    EXPECT_EQ(seen_.words[8], c.context);
    EXPECT_EQ(wma_, 0u);
  }
  // The stream variant takes its 0x40 flag from the last argument. Here a context and the flag
  // appear together, which the whole-buffer call never produces in the cases above.
  EXPECT_TRUE(sb::VoiceSubmitStreamBuffer(kVoice, 0x40002000, 100, 0x80001234, true));
  EXPECT_EQ(seen_.words[0], 0x40u);
  EXPECT_EQ(seen_.words[7], 0u);
  EXPECT_EQ(seen_.words[8], 0x80001234u);
  EXPECT_TRUE(sb::VoiceSubmitStreamBuffer(kVoice, 0x40002000, 100, 0, false));
  EXPECT_EQ(seen_.words[0], 0u);
  EXPECT_EQ(seen_.words[8], 0u);

  results_[21] = kFailed;
  EXPECT_FALSE(sb::VoiceSubmitBuffer(kVoice, 0x40001000, 4096, false, 0));
  EXPECT_FALSE(sb::VoiceSubmitStreamBuffer(kVoice, 0x40001000, 4096, 0, true));
  // Slot 21 is still set to fail here, so the false results alone would prove little. The empty
  // call list shows that voice 0 is turned away before any method is called.
  ClearCalls();
  EXPECT_FALSE(sb::VoiceSubmitBuffer(0, 0x40001000, 4096, false, 0));
  EXPECT_FALSE(sb::VoiceSubmitStreamBuffer(0, 0x40001000, 4096, 0, true));
  EXPECT_TRUE(Calls().empty());
}

// Playing is a stop (slot 20) followed by a start (slot 19), and the result is true only when both
// succeed.
TEST_F(SoundBackendVoiceOpsTest, PlayStopsThenStartsAndStartsNothingWhenTheStopFails) {
  EXPECT_TRUE(sb::VoicePlay(kVoice));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{20, 19}));
  for (const MethodCall& call : Calls()) {
    EXPECT_EQ(call.r[0], kVoice);
    EXPECT_EQ(call.r[1], 0u);  // flags
    EXPECT_EQ(call.r[2], 0u);  // operation set
  }
  ClearCalls();
  results_[20] = kFailed;
  EXPECT_FALSE(sb::VoicePlay(kVoice));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{20}));
  ClearCalls();
  // The stop has to succeed again, otherwise the sequence would end at slot 20 and the failing
  // start would never be reached.
  results_[20] = 0;
  results_[19] = kFailed;
  EXPECT_FALSE(sb::VoicePlay(kVoice));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{20, 19}));
}

// Pausing makes the same call as stopping, and unpausing makes the same two calls as playing.
TEST_F(SoundBackendVoiceOpsTest, StopAndPauseCallTheSlotsTheirStateNeeds) {
  struct Case {
    bool (*operation)(uint32_t);
    std::vector<uint32_t> slots;
  };
  const Case cases[] = {
      {[](uint32_t v) { return sb::VoiceStop(v); }, {20}},
      {[](uint32_t v) { return sb::VoiceSetPaused(v, true); }, {20}},
      {[](uint32_t v) { return sb::VoiceSetPaused(v, false); }, {20, 19}},
  };
  for (const Case& c : cases) {
    ClearCalls();
    // Drops the failure planted by the previous case. Without this, the failing slot 20 would also
    // break the next case's first run.
    results_.clear();
    EXPECT_TRUE(c.operation(kVoice));
    EXPECT_EQ(Slots(), c.slots);
    for (const MethodCall& call : Calls())
      EXPECT_EQ(call.r[1] | call.r[2], 0u);
    // The last slot is the one made to fail, so for {20, 19} the stop succeeds and the false
    // result comes from the start.
    results_[c.slots.back()] = kFailed;
    EXPECT_FALSE(c.operation(kVoice));
    ClearCalls();
    EXPECT_FALSE(c.operation(0));  // no voice: no call
    EXPECT_TRUE(Calls().empty());
  }
}

TEST_F(SoundBackendVoiceOpsTest, VolumeInDecibelsGoesAsAnAmplitudeInF1WithTheOperationSetInR5) {
  for (const float db : {0.0f, -6.0f, -40.0f, 12.0f, -100.0f}) {
    ClearCalls();
    ASSERT_TRUE(sb::VoiceSetVolumeDb(kVoice, db));
    const std::vector<MethodCall> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, 12u);
    // The product is taken in float, the power in double, and the result is rounded to float once.
    // The comparison is exact, so the expected value has to follow the same steps. For example,
    // -40 dB gives an exponent of about -2 and an amplitude of about 0.01.
    const float expected = static_cast<float>(std::pow(10.0, static_cast<double>(db * 0.05f)));
    EXPECT_EQ(static_cast<float>(calls[0].f1), expected) << db;
    EXPECT_EQ(calls[0].r[2], 0u);  // third integer slot: the operation set
  }
  results_[12] = kFailed;
  EXPECT_FALSE(sb::VoiceSetVolumeDb(kVoice, 0.0f));
}

// A ratio of 0 means leave the voice as it is: the operation reports success without making a
// call.
TEST_F(SoundBackendVoiceOpsTest, RatioEqualToTheKeepValueIsNotSent) {
  EXPECT_TRUE(sb::VoiceSetFrequencyRatio(kVoice, 0.0f));
  EXPECT_TRUE(sb::VoiceSetFrequencyRatio(kVoice, -0.0f));  // equal to 0.0
  EXPECT_TRUE(Calls().empty());
  ASSERT_TRUE(sb::VoiceSetFrequencyRatio(kVoice, 1.5f));
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].slot, 26u);
  // 1.5 is exact in binary, so the value in f1 can be compared without any rounding.
  EXPECT_EQ(Calls()[0].f1, 1.5);
  EXPECT_EQ(Calls()[0].r[2], 0u);
  ClearCalls();
  sb::VoiceSetFrequencyRatio(kVoice, std::nanf(""));  // unordered: not the keep value, sent
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{26}));
  results_[26] = kFailed;
  EXPECT_FALSE(sb::VoiceSetFrequencyRatio(kVoice, 2.0f));
}

TEST_F(SoundBackendVoiceOpsTest,
       StateQueriesClearTheRecordAndReadQueuedBuffersAndTheLowSampleWord) {
  uint32_t queued = 0;
  uint64_t played = 0;
  // Goes false for good if any of the record's four words is non-zero on entry to any of the three
  // queries.
  bool cleared = true;
  on_call_ = [&](const MethodCall& call) {
    if (call.slot != 25) return;
    EXPECT_EQ(call.r[2], 0u);  // flags
    for (uint32_t i = 0; i < 16; i += 4)
      cleared = cleared && ReadU32(call.r[1] + i) == 0;
    // Junk in the first word shows that no answer is taken from there: with queued at 0, the voice
    // must still report no buffers.
    PlantU32(call.r[1] + 0, 0xDEADBEEF);
    PlantU32(call.r[1] + 4, queued);
    PlantU64(call.r[1] + 8, played);
  };
  // The upper word is 5 and the lower word is 7. The query returns 32 bits, so only the 7 comes
  // back.
  played = 0x0000000500000007ull;
  EXPECT_EQ(sb::VoiceGetSamplesPlayed(kVoice), 7u);
  queued = 0;
  EXPECT_FALSE(sb::VoiceHasQueuedBuffers(kVoice));
  queued = 2;
  EXPECT_TRUE(sb::VoiceHasQueuedBuffers(kVoice));
  EXPECT_TRUE(cleared);
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{25, 25, 25}));
}

TEST_F(SoundBackendVoiceOpsTest, DestroyCallsSlot18OnlyForAVoice) {
  sb::VoiceDestroy(0);
  EXPECT_TRUE(Calls().empty());
  sb::VoiceDestroy(kVoice);
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{18}));
}

TEST_F(SoundBackendVoiceOpsTest, DecibelsToAmplitudeAndPowAgainstDirectMaths) {
  // The list runs to extremes: -1e6 dB gives an exponent of about -50000, which underflows to an
  // amplitude of 0.
  for (const float db : {0.0f, -3.0f, -6.0f, -20.0f, -96.0f, 6.0f, 1e-3f, -1e6f}) {
    const float expected = static_cast<float>(std::pow(10.0, static_cast<double>(db * 0.05f)));
    EXPECT_EQ(sb::VolumeDbToAmplitude(db), expected) << db;
  }
  EXPECT_EQ(sb::VolumeDbToAmplitude(0.0f), 1.0f);
  EXPECT_TRUE(std::isnan(sb::VolumeDbToAmplitude(std::nanf(""))));
  const float pairs[][2] = {{2.0f, 10.0f}, {10.0f, -0.3f}, {0.5f, 0.5f}, {-8.0f, 1.0f / 3.0f}};
  for (const auto& p : pairs) {
    const float expected = static_cast<float>(std::pow(static_cast<double>(p[0]), p[1]));
    // A negative base with a fractional exponent, as in the pair with -8, gives NaN. NaN is not
    // equal to itself, so it needs its own check.
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(sb::SoundPow(p[0], p[1])));
    else
      EXPECT_EQ(sb::SoundPow(p[0], p[1]), expected);
  }
}

}  // namespace
