// Wave formats from format descriptions (presets, allocated PCM and XMA2 records, refusals),
// their release, and source-voice creation with its callback objects, checked against a
// recording engine and against the audio layer.
#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>

#include "engine/objects/objects_sound_records.h"
#include "game/sound_backend_voice_fixture.h"
#include "support/log_capture.h"

namespace {

namespace sb = tavo::sound::backend;
using tavo::test::MethodCall;
using SoundBackendFormatsTest = tavo::test::SoundBackendVoiceTest;
using SoundBackendFormatsOnLayerTest = tavo::test::SoundBackendLayerTest;

constexpr uint32_t kFirstPreset = 0x82837A08;
constexpr uint32_t kLastPreset = 0x82837B16;

// A number of this run's own, so a repeated run of the program meets new formats.
uint32_t RunNumber() {
  static uint32_t run = 0;
  return ++run;
}

uint32_t Lookup(uint32_t desc) {
  return sb::kSoundFormatLookup(0, vdk::GuestPtr<sb::SoundFormatDesc>(desc));
}

TEST_F(SoundBackendFormatsTest, EveryPresetChannelCountAndRateGivesItsTableEntry) {
  const uint32_t channels[4] = {1, 2, 4, 6};
  const uint32_t rates[4] = {22050, 32000, 44100, 48000};
  for (uint32_t c = 0; c < 4; ++c) {
    for (uint32_t r = 0; r < 4; ++r) {
      PlantDesc(kPcmTag, channels[c], rates[r], 16, static_cast<uint16_t>(2 * channels[c]));
      EXPECT_EQ(Lookup(kDesc), kFirstPreset + 18 * (4 * c + r)) << channels[c] << " " << rates[r];
    }
  }
  EXPECT_EQ(live_blocks_, 0);
  // The preset is chosen by channel count and rate alone: the bits and block align do not change
  // the choice, but samples that are not 16-bit frames are said once per description.
  {
    const tavo::test::LogCapture log;
    for (int i = 0; i < 2; ++i) {
      PlantDesc(kPcmTag, 1, 44100, 8, 1);
      EXPECT_EQ(Lookup(kDesc), kFirstPreset + 18 * 2);
      PlantDesc(kPcmTag, 2, 22050, 16, 6);
      EXPECT_EQ(Lookup(kDesc), kFirstPreset + 18 * 4);
    }
    size_t lines = 0;
    for (const std::string& line : log.Lines())
      if (line.find("takes the preset format") != std::string::npos) ++lines;
    EXPECT_LE(lines, 2u);  // none when an earlier run of the program already said them
    PlantDesc(kPcmTag, 4, 32000, 8, static_cast<uint16_t>(4 + RunNumber()));
    EXPECT_EQ(Lookup(kDesc), kFirstPreset + 18 * 9);
    lines = 0;
    for (const std::string& line : log.Lines())
      if (line.find("takes the preset format") != std::string::npos) ++lines;
    EXPECT_GE(lines, 1u);
  }
  // The corners the table's index rule names.
  PlantDesc(kPcmTag, 2, 44100, 16, 4);
  EXPECT_EQ(Lookup(kDesc), kFirstPreset + 18 * 6);
  PlantDesc(kPcmTag, 6, 48000, 16, 12);
  EXPECT_EQ(Lookup(kDesc), kLastPreset);
}

struct PcmCase {
  uint32_t channels, rate;
  uint8_t bits;
  uint16_t block_align;
  uint32_t avg_bytes;
};

TEST_F(SoundBackendFormatsTest, PcmOutsideThePresetsIsANewRecordFieldByField) {
  const PcmCase cases[] = {
      {3, 44100, 16, 6, 264600},       // three channels: no preset
      {2, 11025, 16, 4, 44100},        // no preset for the rate
      {1, 11025, 8, 1, 11025},         // 8 bits: still a record (the layer refuses it later)
      {0x10002, 22050, 16, 4, 88200},  // channel word with high bits: no preset, low 16 bits kept
      {2, 0x80000000, 16, 4, 0},       // the product wraps at 32 bits
  };
  for (const PcmCase& c : cases) {
    PlantDesc(kPcmTag, c.channels, c.rate, c.bits, c.block_align);
    const uint32_t format = Lookup(kDesc);
    ASSERT_NE(format, 0u);
    EXPECT_FALSE(format >= kFirstPreset && format <= kLastPreset);
    EXPECT_EQ(ReadU16(format + 0), 1);
    EXPECT_EQ(ReadU16(format + 2), static_cast<uint16_t>(c.channels));
    EXPECT_EQ(ReadU32(format + 4), c.rate);
    EXPECT_EQ(ReadU32(format + 8), c.avg_bytes) << c.rate;
    EXPECT_EQ(ReadU16(format + 12), c.block_align);
    EXPECT_EQ(ReadU16(format + 14), c.bits);
    EXPECT_EQ(ReadU16(format + 16), 0);
    EXPECT_EQ(live_blocks_, 1);
    sb::kSoundFormatRelease(0, format);
    EXPECT_EQ(live_blocks_, 0);
  }
}

TEST_F(SoundBackendFormatsTest, Xma2IsANew52ByteRecordFieldByField) {
  PlantDesc(kXma2Tag, 2, 48000, 16, 2048);
  PlantU32(kDesc + 16, 96000);    // average bytes per second
  PlantU16(kDesc + 20, 34);       // extra size
  PlantU16(kDesc + 22, 1);        // streams
  PlantU32(kDesc + 24, 3);        // channel mask
  PlantU32(kDesc + 28, 123456);   // samples encoded
  PlantU32(kDesc + 32, 0x10000);  // bytes per block
  for (uint32_t i = 36; i < 53; ++i)
    PlantU8(kDesc + i, 0xEE);  // not read
  PlantU8(kDesc + 53, 4);      // encoder version
  PlantU16(kDesc + 54, 7);     // block count
  const uint32_t format = Lookup(kDesc);
  ASSERT_NE(format, 0u);
  EXPECT_EQ(ReadU16(format + 0), 0x166);
  EXPECT_EQ(ReadU16(format + 2), 2);
  EXPECT_EQ(ReadU32(format + 4), 48000u);
  EXPECT_EQ(ReadU32(format + 8), 96000u);
  EXPECT_EQ(ReadU16(format + 12), 2048);
  EXPECT_EQ(ReadU16(format + 14), 16);
  EXPECT_EQ(ReadU16(format + 16), 34);
  EXPECT_EQ(ReadU16(format + 18), 1);
  EXPECT_EQ(ReadU32(format + 20), 3u);
  EXPECT_EQ(ReadU32(format + 24), 123456u);
  EXPECT_EQ(ReadU32(format + 28), 0x10000u);
  for (uint32_t at = 32; at < 48; at += 4)
    EXPECT_EQ(ReadU32(format + at), 0u) << at;
  EXPECT_EQ(ReadU8(format + 48), 0);  // loop count
  EXPECT_EQ(ReadU8(format + 49), 4);
  EXPECT_EQ(ReadU16(format + 50), 7);
  sb::kSoundFormatRelease(0, format);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendFormatsTest, AnotherKindTagOrNoMemoryGivesNoFormat) {
  PlantDesc(0x12345678, 2, 44100, 16, 4);
  EXPECT_EQ(Lookup(kDesc), 0u);
  EXPECT_EQ(live_blocks_, 0);
  const tavo::test::LogCapture log;
  RefuseAllocationsAfter(0);
  PlantDesc(kPcmTag, 3, 44100, 16, 6);
  EXPECT_EQ(Lookup(kDesc), 0u);
  PlantDesc(kXma2Tag, 2, 48000, 16, 2048);
  EXPECT_EQ(Lookup(kDesc), 0u);
  // A preset needs no memory.
  PlantDesc(kPcmTag, 2, 44100, 16, 4);
  EXPECT_EQ(Lookup(kDesc), kFirstPreset + 18 * 6);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendFormatsTest, ReleaseLeavesPresetsAloneAndFreesEverythingElse) {
  std::vector<uint32_t> freed;
  RegisterDouble(tavo::sound::framework::kSoundFree,
                 [&](uint32_t block) { freed.push_back(block); });
  for (uint32_t at = kFirstPreset; at < kLastPreset + 18; ++at)
    PlantU8(at, 0x5A);
  // From the first preset's address to the last one's, inclusive.
  for (const uint32_t preset : {kFirstPreset, kFirstPreset + 1, kFirstPreset + 18 * 7, kLastPreset})
    sb::kSoundFormatRelease(0, preset);
  EXPECT_TRUE(freed.empty());
  for (uint32_t at = kFirstPreset; at < kLastPreset + 18; ++at)
    ASSERT_EQ(ReadU8(at), 0x5A);
  // Past the last preset's address and before the first: not presets.
  sb::kSoundFormatRelease(0, kLastPreset + 1);
  sb::kSoundFormatRelease(0, kFirstPreset - 2);
  sb::kSoundFormatRelease(0, 0);  // handed to SoundFree as it is
  EXPECT_EQ(freed, (std::vector<uint32_t>{kLastPreset + 1, kFirstPreset - 2, 0}));
}

// ---- Source-voice creation against a recording engine

class SoundBackendVoiceCreationTest : public SoundBackendFormatsTest {
 protected:
  static constexpr uint32_t kFormat = 0x82622000;
  void SetUp() override {
    SoundBackendFormatsTest::SetUp();
    // The recording object stands for the engine: its slot 8 is CreateSourceVoice.
    *sb::kAudioEngine = kRecordingVoice;
    on_call_ = [this](const MethodCall& call) {
      if (call.slot == 8 && ResultOf(8) >= 0) PlantU32(call.r[1], 0x82623000);
    };
  }
  void TearDown() override {
    *sb::kAudioEngine = 0;
    SoundBackendFormatsTest::TearDown();
  }
};

TEST_F(SoundBackendVoiceCreationTest, EachKindGetsItsCallbackObjectFlagsAndTheMaximumRatio) {
  struct Case {
    uint32_t kind, callback, flags, forward;
  };
  const Case cases[] = {
      {0, sb::kVoiceCallbackA, 0, 0},
      {1, sb::kVoiceCallbackB, 0, 1},
      {2, sb::kVoiceCallbackA, 0x10, 0},
      {3, sb::kVoiceCallbackA, 0, 0},
  };
  for (const Case& c : cases) {
    ClearCalls();
    EXPECT_EQ(sb::CreateSoundSourceVoice(kFormat, c.kind), 0x82623000u);
    const std::vector<MethodCall> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    const MethodCall& call = calls[0];
    EXPECT_EQ(call.slot, 8u);
    EXPECT_EQ(call.r[0], kRecordingVoice);  // the engine
    EXPECT_EQ(call.r[2], kFormat);
    EXPECT_EQ(call.r[3], c.flags) << c.kind;
    // The ratio travels in f1; its integer slot (r7) carries nothing the engine reads.
    EXPECT_GT(call.f1, 0.0);
    EXPECT_LE(call.f1, 1024.0);
    EXPECT_EQ(call.r[5], c.callback) << c.kind;  // sixth slot: r8
    EXPECT_EQ(call.r[6], 0u);                    // no send list: the mastering voice
    EXPECT_EQ(call.r[7], 0u);                    // no effects
    EXPECT_EQ(ReadU32(c.callback + 8), c.forward);
    // The object's table holds the seven callback methods, each served.
    const uint32_t table = ReadU32(c.callback);
    for (uint32_t slot = 0; slot < 7; ++slot) {
      const uint32_t code = ReadU32(table + 4 * slot);
      EXPECT_TRUE(vdk::guest::IsServedEntry(code)) << slot;
    }
  }
}

TEST_F(SoundBackendVoiceCreationTest, NoEngineOrARefusalGivesNoVoice) {
  results_[8] = static_cast<int32_t>(0x88960001);
  EXPECT_EQ(sb::CreateSoundSourceVoice(kFormat, 0), 0u);
  *sb::kAudioEngine = 0;
  ClearCalls();
  EXPECT_EQ(sb::CreateSoundSourceVoice(kFormat, 0), 0u);
  EXPECT_TRUE(Calls().empty());
}

// ---- The callback objects' methods on the audio layer's thread

TEST_F(SoundBackendFormatsOnLayerTest,
       BufferEndSignalsTheContextAndPassStartsReachTheGameOnlyForKindOne) {
  const uint32_t format = PlantPcmFormat(0x82622000, 1, 48000);
  for (uint32_t i = 0; i < 256; ++i)
    PlantU16(kData + 2 * i, static_cast<uint16_t>(i * 64));
  *tavo::engine::objects::kAudioPassClockReading = 0;
  const uint32_t event = vdk::kernel::CreateEvent(0, 1, 0, 0);
  ASSERT_NE(event, 0u);

  // Kind 0: the callback object that does not forward pass starts.
  const uint32_t quiet = sb::CreateSoundSourceVoice(format, 0);
  ASSERT_NE(quiet, 0u);
  ASSERT_TRUE(sb::VoiceSubmitBuffer(quiet, kData, 512, false, event));
  ASSERT_TRUE(sb::VoicePlay(quiet));
  RunPasses(2);
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(event, 0), 0u);  // signalled by the buffer's end
  EXPECT_EQ(static_cast<uint64_t>(*tavo::engine::objects::kAudioPassClockReading), 0u);
  sb::VoiceDestroy(quiet);

  // Kind 1: pass starts reach the game's hook, which reads the clock.
  const uint32_t forwarding = sb::CreateSoundSourceVoice(format, 1);
  ASSERT_NE(forwarding, 0u);
  ASSERT_TRUE(sb::VoiceSubmitBuffer(forwarding, kData, 512, true, 0));
  ASSERT_TRUE(sb::VoicePlay(forwarding));
  RunPasses(1);
  EXPECT_NE(static_cast<uint64_t>(*tavo::engine::objects::kAudioPassClockReading), 0u);
  sb::VoiceDestroy(forwarding);
  vdk::kernel::CloseHandle(event);
}

// The records built here are what the layer takes: a PCM record and an XMA2 record each make a
// source voice.
TEST_F(SoundBackendFormatsOnLayerTest, BuiltPcmAndXma2RecordsMakeVoicesOnTheLayer) {
  PlantDesc(kPcmTag, 3, 44100, 16, 6);
  const uint32_t pcm = Lookup(kDesc);
  PlantDesc(kXma2Tag, 2, 48000, 16, 2048);
  PlantU32(kDesc + 16, 48000 * 4);
  PlantU16(kDesc + 20, 34);
  PlantU16(kDesc + 22, 1);
  PlantU32(kDesc + 24, 3);
  PlantU32(kDesc + 28, 512 * 16);
  PlantU32(kDesc + 32, 0x10000);
  PlantU8(kDesc + 53, 3);
  PlantU16(kDesc + 54, 1);
  const uint32_t xma2 = Lookup(kDesc);
  for (const uint32_t format : {pcm, xma2}) {
    ASSERT_NE(format, 0u);
    const uint32_t voice = sb::CreateSoundSourceVoice(format, 0);
    EXPECT_NE(voice, 0u) << ReadU16(format);
    sb::VoiceDestroy(voice);
    sb::kSoundFormatRelease(0, format);
  }
  EXPECT_EQ(live_blocks_, 0);
}

// Formats the layer cannot play (8-bit PCM, a block align that is not 2 x channels,
// rates outside 1000 to 200000 Hz): no voice, so the wave ends at its start, and one log line per
// format.
TEST_F(SoundBackendFormatsOnLayerTest, UnplayableFormatsGiveNoVoiceAndAreLoggedOncePerFormat) {
  static uint32_t run = 0;  // a rate of this run's own, so a repeated run meets a new format
  ++run;
  struct Case {
    uint16_t channels, bits, block_align;
    uint32_t rate;
  };
  const Case cases[] = {
      {1, 8, 1, 22050 + run},    // 8-bit PCM
      {2, 16, 3, 22050 + run},   // odd block align
      {1, 16, 2, 500 + run},     // rate below 1000
      {1, 16, 2, 300000 + run},  // rate above 200000
  };
  const tavo::test::LogCapture log;
  for (const Case& c : cases) {
    const uint32_t format = PlantPcmFormat(0x82622000, c.channels, c.rate, c.bits, c.block_align);
    EXPECT_EQ(sb::CreateSoundSourceVoice(format, 0), 0u);
    EXPECT_EQ(sb::CreateSoundSourceVoice(format, 2), 0u);
  }
  size_t lines = 0;
  for (const std::string& line : log.Lines())
    if (line.find("source voice refused") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 4u);
  // A playable format makes a voice.
  const uint32_t voice = sb::CreateSoundSourceVoice(PlantPcmFormat(0x82622000, 2, 44100), 0);
  EXPECT_NE(voice, 0u);
  sb::VoiceDestroy(voice);
}

}  // namespace
