// The loaded wave's read of its sample data: the format description built from the stored
// format, data in the bank's stream or in a separate file handed to a new back end, data that
// cannot all be read refused (the wave silent, the stream kept in step or failed), the flag
// tests, the partial data read, and the destructor that deletes the back end.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_waves_fixture.h"
#include "sound/playback/playback_api.h"
#include "sound/streams/streams_api.h"
#include "support/log_capture.h"

namespace tavo::sound::playback::test {
namespace {

namespace streams = tavo::sound::streams;

// The data file's folder and a bank file beside it.
constexpr char kBankPath[] = "game:\\sound\\banks.bnk";

class SoundPlaybackSampleResourcesTest : public WaveDataTest {
 protected:
  static std::vector<uint8_t> Tone(uint32_t size) {
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
      bytes[i] = static_cast<uint8_t>(0x40 + i * 3);
    return bytes;
  }
  // A PCM format as banks store it: the PCM codec word, the width as a power of two.
  static std::vector<uint8_t> PcmFormat(uint16_t channels, uint32_t rate, uint16_t exponent) {
    BankBytes f;
    f.U16(kPcmWord).U16(channels).U32(rate).U32(rate * 2 * channels).U16(2 * channels);
    f.U16(exponent).U16(0).U16(0);
    f.bytes.resize(52, 0);
    return f.bytes;
  }
  StoredWave InStream(uint32_t size) {
    StoredWave w;
    w.data_size = size;
    w.data_flags = 0;
    w.format = PcmFormat(1, 44100, 4);
    return w;
  }
  StoredWave InFile(uint32_t offset, uint32_t size) {
    StoredWave w = InStream(size);
    w.data_offset = offset;
    w.data_flags = 1;
    return w;
  }
  // The record, its bytes in the stream or the file name, then a marker word.
  uint32_t LoadWithMarker(const BankBytes& bytes, uint32_t* stream) {
    BankBytes b = bytes;
    b.U32(0x600DF00D);
    const uint32_t wave = LoadWave(b.bytes, stream);
    return wave;
  }
  void ExpectMarkerNext(uint32_t stream) {
    EXPECT_FALSE(streams::StreamFailed(stream));
    EXPECT_EQ(streams::ReadStreamU32(stream), 0x600DF00Du) << "the stream is out of step";
  }
};

TEST_F(SoundPlaybackSampleResourcesTest, DataInTheStreamGoesToANewBackEnd) {
  const std::vector<uint8_t> tone = Tone(64);
  uint32_t stream = 0;
  const uint32_t wave = LoadWithMarker(WaveRecord(InStream(64)).Raw(tone), &stream);
  ASSERT_EQ(back_ends_.size(), 1u);
  const BackEnd& made = back_ends_[0];
  EXPECT_EQ(ReadU32(wave + 100), made.address);
  EXPECT_EQ(made.size, 64u);
  EXPECT_EQ(made.loop, 0u);
  EXPECT_EQ(made.fills, 1);
  EXPECT_EQ(made.data, tone);
  // The description: PCM word, 1 channel, 44100, width 1 << 4, block align 2.
  EXPECT_EQ(std::vector<uint8_t>(made.description.begin(), made.description.begin() + 16),
            (BankBytes().U32(kPcmWord).U32(1).U32(44100).U8(16).U8(0).U16(2).bytes));
  ExpectMarkerNext(stream);
  DestroyMemoryStream(stream);
  DeleteWave(wave);
  EXPECT_EQ(back_ends_[0].deletes, 1);
}

TEST_F(SoundPlaybackSampleResourcesTest, DataInASeparateFileIsReadFromItsOffset) {
  uint32_t stream = 0;
  const uint32_t wave = kSoundLoadedWaveCreate();
  stream = MemoryStream(WaveRecord(InFile(100, 16)).Text("data.bin").U32(0x600DF00D).bytes);
  const uint32_t scope = BeginScope(stream, kBankPath);
  kSoundWaveLoadSamples(wave, stream);
  ASSERT_EQ(back_ends_.size(), 1u);
  EXPECT_EQ(back_ends_[0].size, 16u);
  EXPECT_EQ(back_ends_[0].data, FileBytes(100, 16));
  EXPECT_EQ(cache_releases_, 1) << "the file stream is destroyed after the read";
  ExpectMarkerNext(stream);
  EndScope(scope);
  DestroyMemoryStream(stream);
  DeleteWave(wave);
}

// Data that cannot all be read leaves the wave without a back end (silent), logged; a wave kept
// in a file leaves the stream in step, one whose bytes were to follow in the stream fails it.
TEST_F(SoundPlaybackSampleResourcesTest, DataBeyondItsStreamOrFileIsRefused) {
  struct Case {
    const char* what;
    StoredWave wave;
    std::string file;  // the name after the record ("": the data follows in the stream)
    uint32_t bytes_in_stream;
    bool stream_fails;
    const char* logged;
  };
  const Case cases[] = {
      {"past the stream", InStream(64), "", 63, true, "past the end of its stream"},
      {"2 GB in the stream", InStream(0x80000000), "", 0, true, "2 GB or more"},
      {"4 GB in the stream", InStream(0xFFFFFFFF), "", 0, true, "2 GB or more"},
      {"past the file", InFile(250, 16), "data.bin", 0, false, "past the end of its file"},
      {"at the file's end", InFile(256, 1), "data.bin", 0, false, "past the end of its file"},
      {"wrapping", InFile(0xFFFFFFF0, 0x20), "data.bin", 0, false, "past 4 GB"},
      {"2 GB in the file", InFile(0, 0x80000000), "data.bin", 0, false, "2 GB or more"},
      {"no such file", InFile(0, 4), "missing.bin", 0, false, "cannot be opened"},
      {"climbing out", InFile(0, 4), "..\\..\\..\\x.bin", 0, false, "path of its file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BankBytes bytes = WaveRecord(c.wave);
    if (c.file.empty()) {
      bytes.Raw(Tone(c.bytes_in_stream));
    } else {
      bytes.Text(c.file).U32(0x600DF00D);
    }
    tavo::test::LogCapture log;
    const uint32_t wave = kSoundLoadedWaveCreate();
    const uint32_t stream = MemoryStream(bytes.bytes);
    const uint32_t scope = BeginScope(stream, kBankPath);
    kSoundWaveLoadSamples(wave, stream);
    EXPECT_EQ(ReadU32(wave + 100), 0u);
    EXPECT_TRUE(back_ends_.empty());
    EXPECT_EQ(streams::StreamFailed(stream), c.stream_fails);
    if (!c.stream_fails) ExpectMarkerNext(stream);
    EXPECT_TRUE(log.Contains(c.logged) || log.Lines().empty())
        << "each reason is logged once per process";
    EndScope(scope);
    DestroyMemoryStream(stream);
    DeleteWave(wave);
  }
}

TEST_F(SoundPlaybackSampleResourcesTest, AFileNameWithoutALoadScopeIsRefused) {
  uint32_t stream = 0;
  const uint32_t wave = LoadWithMarker(WaveRecord(InFile(0, 4)).Text("data.bin"), &stream);
  EXPECT_EQ(ReadU32(wave + 100), 0u);
  ExpectMarkerNext(stream);
  DestroyMemoryStream(stream);
  DeleteWave(wave);
}

TEST_F(SoundPlaybackSampleResourcesTest, ACutRecordLoadsNoData) {
  const BankBytes record = WaveRecord(InStream(4)).Raw(Tone(4));
  for (size_t cut = 0; cut < 81; cut += 7) {
    const uint32_t wave =
        LoadWave(std::vector<uint8_t>(record.bytes.begin(), record.bytes.begin() + cut));
    EXPECT_EQ(ReadU32(wave + 100), 0u) << cut;
    DeleteWave(wave);
  }
  EXPECT_TRUE(back_ends_.empty());
}

TEST_F(SoundPlaybackSampleResourcesTest, WithoutMemoryNothingIsStoredThroughZero) {
  // The data block refused: the bytes cannot be skipped, so the stream fails.
  {
    RegisterDouble(tavo::sound::framework::kSoundAlloc, [this](uint32_t size) -> uint32_t {
      if (size == 64) return 0;
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
      live_blocks_.insert(block);
      return block;
    });
    uint32_t stream = 0;
    const uint32_t wave = LoadWithMarker(WaveRecord(InStream(64)).Raw(Tone(64)), &stream);
    EXPECT_EQ(ReadU32(wave + 100), 0u);
    EXPECT_TRUE(streams::StreamFailed(stream));
    DestroyMemoryStream(stream);
    DeleteWave(wave);
  }
  // The 20-byte back end refused: the data block is freed, the stream stays in step.
  {
    RegisterDouble(tavo::sound::framework::kSoundAlloc, [this](uint32_t size) -> uint32_t {
      if (size == 20) return 0;
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
      live_blocks_.insert(block);
      return block;
    });
    uint32_t stream = 0;
    const uint32_t wave = LoadWithMarker(WaveRecord(InStream(64)).Raw(Tone(64)), &stream);
    EXPECT_EQ(ReadU32(wave + 100), 0u);
    EXPECT_TRUE(back_ends_.empty());
    ExpectMarkerNext(stream);
    DestroyMemoryStream(stream);
    DeleteWave(wave);
  }
}

TEST_F(SoundPlaybackSampleResourcesTest, AnEmptyWaveGetsAnEmptyBackEnd) {
  uint32_t stream = 0;
  const uint32_t wave = LoadWithMarker(WaveRecord(InStream(0)), &stream);
  ASSERT_EQ(back_ends_.size(), 1u);
  EXPECT_EQ(back_ends_[0].size, 0u);
  EXPECT_TRUE(back_ends_[0].data.empty());
  ExpectMarkerNext(stream);
  DestroyMemoryStream(stream);
  DeleteWave(wave);
}

TEST_F(SoundPlaybackSampleResourcesTest, ASecondLoadReplacesTheBackEnd) {
  const uint32_t wave = kSoundLoadedWaveCreate();
  for (int i = 0; i < 2; ++i) {
    const uint32_t stream = MemoryStream(WaveRecord(InStream(8)).Raw(Tone(8)).bytes);
    kSoundWaveLoadSamples(wave, stream);
    DestroyMemoryStream(stream);
  }
  ASSERT_EQ(back_ends_.size(), 2u);
  EXPECT_EQ(back_ends_[0].deletes, 1);
  EXPECT_EQ(ReadU32(wave + 100), back_ends_[1].address);
  DeleteWave(wave);
}

// The description of the stored format: the width from the PCM word's exponent, the low byte
// of the channels, and the XMA2 fields only for the XMA2 word.
TEST_F(SoundPlaybackSampleResourcesTest, TheFormatDescriptionFollowsTheStoredFormat) {
  struct Case {
    uint16_t tag;
    uint16_t bits;
    uint8_t width;
  };
  const Case widths[] = {{kPcmWord, 3, 8},    {kPcmWord, 4, 16},        {kPcmWord, 0, 1},
                         {kPcmWord, 7, 128},  {kPcmWord, 8, 0},         {kPcmWord, 31, 0},
                         {kPcmWord, 32, 0},   {kPcmWord, 33, 0},        {kPcmWord, 0x41, 2},
                         {kXma2Word, 16, 16}, {kXma2Word, 0x110, 0x10}, {kOtherTagWord, 4, 4},
                         {0x7777, 0x0203, 3}};
  const uint32_t wave = kSoundLoadedWaveCreate();
  const uint32_t description = Scratch(56);
  for (const Case& c : widths) {
    PlantU16(wave + 40, c.tag);
    PlantU16(wave + 42, 0x0102);
    PlantU32(wave + 44, 32000);
    PlantU16(wave + 52, 6);
    PlantU16(wave + 54, c.bits);
    SoundWaveDescribeFormat(wave, description);
    EXPECT_EQ(ReadU32(description), c.tag);
    EXPECT_EQ(ReadU32(description + 4), 2u);
    EXPECT_EQ(ReadU32(description + 8), 32000u);
    EXPECT_EQ(ReadU8(description + 12), c.width) << c.tag << " " << c.bits;
    EXPECT_EQ(ReadU16(description + 14), 6u);
  }
  // XMA2: every field of the extension, in the description's layout.
  BankBytes stored;
  stored.U16(kXma2Word).U16(2).U32(48000).U32(0x11111111).U16(0x2222).U16(16);
  stored.U16(0x3333).U16(0x4444).U32(0x55555555).U32(0x66666666).U32(0x77777777);
  stored.U32(0x88888888).U32(0x99999999).U32(0xAAAAAAAA).U32(0xBBBBBBBB);
  stored.U8(0xCC).U8(0xDD).U16(0xEEEE);
  PlantBytes(wave + 40, stored.bytes);
  PlantBytes(description, std::vector<uint8_t>(56, 0xAB));
  SoundWaveDescribeFormat(wave, description);
  BankBytes expected;
  expected.U32(kXma2Word).U32(2).U32(48000).U8(16).U8(0xAB).U16(0x2222).U32(0x11111111);
  expected.U16(0x3333).U16(0x4444).U32(0x55555555).U32(0x66666666).U32(0x77777777);
  expected.U32(0x88888888).U32(0x99999999).U32(0xAAAAAAAA).U32(0xBBBBBBBB);  // play and loop
  expected.U8(0xCC).U8(0xDD).U16(0xEEEE);
  EXPECT_EQ(ReadBytes(description, 56), expected.bytes);
  // PCM: the extension is left as it was.
  PlantU16(wave + 40, kPcmWord);
  PlantBytes(description, std::vector<uint8_t>(56, 0xAB));
  SoundWaveDescribeFormat(wave, description);
  EXPECT_EQ(ReadBytes(description + 16, 40), std::vector<uint8_t>(40, 0xAB));
  DeleteWave(wave);
}

TEST_F(SoundPlaybackSampleResourcesTest, TheFlagTestsReadTheDataFlags) {
  const uint32_t wave = kSoundLoadedWaveCreate();
  struct Case {
    uint8_t flags;
    uint8_t mask;
    uint32_t external;
    uint32_t tested;
  };
  for (const Case c : {Case{0x00, 0x01, 0, 0}, Case{0x01, 0x01, 1, 1}, Case{0x01, 0x00, 1, 0},
                       Case{0xFE, 0x01, 0, 0}, Case{0xFE, 0x80, 0, 1}, Case{0xFF, 0xFF, 1, 1}}) {
    PlantU8(wave + 36, c.flags);
    EXPECT_EQ(SoundWaveHasExternalData(wave), c.external);
    EXPECT_EQ(SoundWaveTestFlags(wave, c.mask), c.tested);
  }
  DeleteWave(wave);
}

TEST_F(SoundPlaybackSampleResourcesTest, APartialReadTakesTheCallersCount) {
  const uint32_t wave = kSoundLoadedWaveCreate();
  const uint32_t buffer = Scratch(32);
  // From the stream (a new wave's flags say its data lies in a file).
  PlantU8(wave + 36, 0);
  const std::vector<uint8_t> tone = Tone(32);
  uint32_t stream = MemoryStream(tone);
  EXPECT_TRUE(SoundWaveReadData(wave, stream, buffer, 12));
  EXPECT_EQ(ReadBytes(buffer, 12), std::vector<uint8_t>(tone.begin(), tone.begin() + 12));
  EXPECT_FALSE(SoundWaveReadData(wave, stream, buffer, 32));  // 20 bytes are left
  EXPECT_EQ(ReadBytes(buffer, 32), std::vector<uint8_t>(32, 0));
  DestroyMemoryStream(stream);
  // From the file.
  PlantU8(wave + 36, 1);
  PlantU32(wave + 20, 200);
  stream = MemoryStream(BankBytes().Text("data.bin").Text("data.bin").bytes);
  const uint32_t scope = BeginScope(stream, kBankPath);
  EXPECT_TRUE(SoundWaveReadData(wave, stream, buffer, 20));
  EXPECT_EQ(ReadBytes(buffer, 20), FileBytes(200, 20));
  EXPECT_FALSE(SoundWaveReadData(wave, stream, buffer, 60));  // the file has 56 from 200
  EndScope(scope);
  DestroyMemoryStream(stream);
  DeleteWave(wave);
}

TEST_F(SoundPlaybackSampleResourcesTest, DestroyingALoadedWaveDeletesItsBackEndFirst) {
  const uint32_t wave = LoadWave(WaveRecord(InStream(4)).Raw(Tone(4)).bytes);
  ASSERT_EQ(back_ends_.size(), 1u);
  SoundLoadedWaveDestruct(wave);
  EXPECT_EQ(back_ends_[0].deletes, 1);
  EXPECT_EQ(ReadU32(wave + 100), 0u);
  EXPECT_EQ(ReadU32(wave), 0x8200D930u);
  tavo::sound::framework::kSoundFree(wave);
  // The second class deletes through its own table's slot 0 the same way.
  const uint32_t alt = kSoundLoadedWaveAltCreate();
  const uint32_t stream = MemoryStream(WaveRecord(InStream(4)).Raw(Tone(4)).bytes);
  kSoundWaveLoadSamples(alt, stream);
  DestroyMemoryStream(stream);
  DeleteWave(alt);
  EXPECT_EQ(back_ends_[1].deletes, 1);
}

}  // namespace
}  // namespace tavo::sound::playback::test
