// Wave records from a hostile bank: file names that try to leave the game's folder or do not fit,
// offsets near 4 GB, sizes the allocator serves but the stream does not hold, label tables that
// repeat one key many times, and label texts the allocator refuses. Nothing is written outside a
// block, every block is freed (the fixture checks), and a refused wave has no back end.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_waves_fixture.h"
#include "sound/playback/playback_api.h"
#include "sound/streams/streams_api.h"

namespace tavo::sound::playback::test {
namespace {

namespace streams = tavo::sound::streams;

constexpr char kBankPath[] = "game:\\sound\\banks.bnk";
constexpr uint32_t kMarker = 0x600DF00D;

class SoundPlaybackWavesHostileTest : public WaveDataTest {
 protected:
  static StoredWave Stored(uint8_t flags, uint32_t offset, uint32_t size) {
    StoredWave w;
    w.data_flags = flags;
    w.data_offset = offset;
    w.data_size = size;
    // PCM, 1 channel, 44100 Hz, 88200 bytes a second, block align 2, width 1 << 4.
    w.format = {0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xAC, 0x44,
                0x00, 0x01, 0x58, 0x88, 0x00, 0x02, 0x00, 0x04};
    w.format.resize(52, 0);
    return w;
  }
  // Loads the bytes (with a load scope for the stream) and returns the wave; the stream is kept.
  uint32_t Load(const BankBytes& bytes, uint32_t* stream) {
    const uint32_t wave = kSoundLoadedWaveCreate();
    *stream = MemoryStream(bytes.bytes);
    scope_ = BeginScope(*stream, kBankPath);
    kSoundWaveLoadSamples(wave, *stream);
    return wave;
  }
  void Finish(uint32_t wave, uint32_t stream) {
    EndScope(scope_);
    DestroyMemoryStream(stream);
    DeleteWave(wave);
  }
  uint32_t scope_ = 0;
};

// A separate file's name is resolved inside the folder of the file being loaded: climbs in the
// middle of the name, drive names, names too long for the path and an empty name are refused;
// the stream stays in step after the name.
TEST_F(SoundPlaybackWavesHostileTest, FileNamesThatLeaveTheFolderOrDoNotFitAreRefused) {
  const std::vector<std::pair<const char*, std::string>> names = {
      {"climb in the middle", "sub\\..\\..\\..\\data.bin"},
      {"climb with slashes", "../../../data.bin"},
      {"a drive", "d:\\data.bin"},
      {"the device root", "\\\\?\\data.bin"},
      {"too long", std::string(300, 'a')},
      {"empty", ""},
      {"the folder itself", "."},
  };
  for (const auto& [what, name] : names) {
    SCOPED_TRACE(what);
    uint32_t stream = 0;
    const uint32_t wave = Load(WaveRecord(Stored(1, 0, 4)).Text(name).U32(kMarker), &stream);
    EXPECT_EQ(ReadU32(wave + 100), 0u);
    EXPECT_FALSE(streams::StreamFailed(stream));
    EXPECT_EQ(streams::ReadStreamU32(stream), kMarker);
    Finish(wave, stream);
  }
  EXPECT_TRUE(back_ends_.empty());
}

// Offsets and sizes near 4 GB: a region that wraps is refused before the file is touched, a
// region wholly past the file's end reads nothing; neither gets a back end.
TEST_F(SoundPlaybackWavesHostileTest, RegionsNearFourGigabytesAreRefused) {
  const std::vector<std::pair<uint32_t, uint32_t>> regions = {
      {0xFFFFFFFF, 1},     {0xFFFFFFFF, 0xFFFFFFFF}, {0x80000000, 0x7FFFFFFF},
      {0xFFFFFF00, 0x100}, {0xFFFFFF00, 0x101},      {0x00000101, 0xFFFFFF00}};
  for (const auto& [offset, size] : regions) {
    SCOPED_TRACE(offset);
    uint32_t stream = 0;
    const uint32_t wave =
        Load(WaveRecord(Stored(1, offset, size)).Text("data.bin").U32(kMarker), &stream);
    EXPECT_EQ(ReadU32(wave + 100), 0u) << size;
    EXPECT_EQ(streams::ReadStreamU32(stream), kMarker);
    Finish(wave, stream);
  }
  EXPECT_TRUE(back_ends_.empty());
}

// A size the allocator serves while the stream holds far fewer bytes: no back end, the stream
// failed (its bytes cannot be skipped), the data block freed.
TEST_F(SoundPlaybackWavesHostileTest, ASizeTheStreamDoesNotHoldFailsTheStream) {
  for (const uint32_t size : {0x00100000u, 0x00010001u, 17u}) {
    SCOPED_TRACE(size);
    uint32_t stream = 0;
    const uint32_t wave =
        Load(WaveRecord(Stored(0, 0, size)).Raw(std::vector<uint8_t>(16, 0x55)), &stream);
    EXPECT_EQ(ReadU32(wave + 100), 0u);
    EXPECT_TRUE(streams::StreamFailed(stream));
    Finish(wave, stream);
  }
  EXPECT_TRUE(back_ends_.empty());
}

// A size of 2 GB or more cannot be held by a wave buffer: it is refused at load, before any
// block is asked for it, whether its bytes follow in the stream or lie in a file.
TEST_F(SoundPlaybackWavesHostileTest, TwoGigabytesOrMoreAreRefusedBeforeAnyBlockIsAsked) {
  uint32_t largest = 0;
  RegisterDouble(tavo::sound::framework::kSoundAlloc, [this, &largest](uint32_t size) {
    largest = std::max(largest, size);
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
    if (block != 0) live_blocks_.insert(block);
    return block;
  });
  for (const uint8_t flags : {0, 1}) {
    for (const uint32_t size : {0x80000000u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(size);
      uint32_t stream = 0;
      const uint32_t wave =
          Load(WaveRecord(Stored(flags, 0, size)).Text("data.bin").U32(kMarker), &stream);
      EXPECT_EQ(ReadU32(wave + 100), 0u);
      EXPECT_EQ(streams::StreamFailed(stream), flags == 0);
      Finish(wave, stream);
    }
  }
  EXPECT_LT(largest, 0x80000000u);
  EXPECT_TRUE(back_ends_.empty());
}

// A separate file's data of 0 bytes gets an empty back end, as an empty wave in the stream does.
TEST_F(SoundPlaybackWavesHostileTest, AnEmptyRegionOfAFileGivesAnEmptyBackEnd) {
  uint32_t stream = 0;
  const uint32_t wave = Load(WaveRecord(Stored(1, 256, 0)).Text("data.bin").U32(kMarker), &stream);
  ASSERT_EQ(back_ends_.size(), 1u);
  EXPECT_EQ(back_ends_[0].size, 0u);
  EXPECT_EQ(streams::ReadStreamU32(stream), kMarker);
  Finish(wave, stream);
}

// Many labels under one key keep the first; the others' texts are all released (the fixture
// counts every block) and the read goes on in step.
TEST_F(SoundPlaybackWavesHostileTest, ALabelTableRepeatingOneKeyKeepsTheFirst) {
  StoredWave stored = Stored(0, 0, 0);
  stored.has_labels = 1;
  constexpr uint32_t kRepeats = 500;
  BankBytes bytes = WaveRecord(stored);
  bytes.U32(kRepeats + 1);
  for (uint32_t i = 0; i < kRepeats; ++i)
    bytes.U32(0x80000000).Text("label " + std::to_string(i));
  bytes.U32(0x7FFFFFFF).Text("last");
  uint32_t stream = 0;
  const uint32_t wave = Load(bytes, &stream);
  using LabelList = std::vector<std::pair<int32_t, std::string>>;
  EXPECT_EQ(Labels(wave), (LabelList{{INT32_MIN, "label 0"}, {0x7FFFFFFF, "last"}}));
  EXPECT_FALSE(streams::StreamFailed(stream));
  ASSERT_EQ(back_ends_.size(), 1u);
  Finish(wave, stream);
}

// A label whose text the allocator refuses is not kept with its text lost: the label is left
// out, the other labels and the rest of the read go on.
TEST_F(SoundPlaybackWavesHostileTest, ALabelWhoseTextCannotBeCopiedIsLeftOut) {
  StoredWave stored = Stored(0, 0, 0);
  stored.has_labels = 1;
  BankBytes bytes = WaveRecord(stored);
  bytes.U32(3).U32(1).Text("one").U32(2).Text("refused!").U32(3).Text("three");
  // The copy of "refused!" into the table is its second allocation of 9 bytes (the first is
  // the text read from the stream).
  int nine_byte_blocks = 0;
  RegisterDouble(tavo::sound::framework::kSoundAlloc, [this, &nine_byte_blocks](uint32_t size) {
    if (size == 9 && ++nine_byte_blocks == 2) return 0u;
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
    if (block != 0) live_blocks_.insert(block);
    return block;
  });
  uint32_t stream = 0;
  const uint32_t wave = Load(bytes, &stream);
  using LabelList = std::vector<std::pair<int32_t, std::string>>;
  EXPECT_EQ(Labels(wave), (LabelList{{1, "one"}, {3, "three"}}));
  EXPECT_FALSE(streams::StreamFailed(stream));
  Finish(wave, stream);
}

}  // namespace
}  // namespace tavo::sound::playback::test
