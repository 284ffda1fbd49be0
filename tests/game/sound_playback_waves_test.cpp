// Wave data objects: construction by the create functions, the reader of the stored form (fields,
// negated level, verbatim format, the label table with its key order, duplicates and hostile
// counts), the length in seconds, and the destructor chain freeing every block.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_waves_fixture.h"
#include "sound/playback/playback_api.h"

namespace tavo::sound::playback::test {
namespace {

using LabelList = std::vector<std::pair<int32_t, std::string>>;

class SoundPlaybackWavesTest : public WaveDataTest {
 protected:
  // A loaded wave read (SoundWaveRead only) from the record followed by the extra bytes.
  uint32_t ReadWave(const BankBytes& bytes, uint32_t* stream_out = nullptr) {
    const uint32_t wave = kSoundLoadedWaveCreate();
    const uint32_t stream = MemoryStream(bytes.bytes);
    kSoundWaveRead(wave, stream);
    if (stream_out != nullptr) {
      *stream_out = stream;
    } else {
      DestroyMemoryStream(stream);
    }
    return wave;
  }
  static BankBytes LabelledRecord(const std::vector<std::pair<uint32_t, std::string>>& labels,
                                  uint32_t count) {
    StoredWave stored;
    stored.has_labels = 1;
    BankBytes b = WaveRecord(stored);
    b.U32(count);
    for (const auto& [key, text] : labels)
      b.U32(key).Text(text);
    return b;
  }
};

TEST_F(SoundPlaybackWavesTest, TheCreateFunctionsBuildAnEmptyWaveOfTheirClass) {
  struct Case {
    uint32_t (*create)();
    uint32_t table;
  };
  for (const Case c : {Case{+[] { return kSoundLoadedWaveCreate(); }, 0x8200A444},
                       Case{+[] { return kSoundLoadedWaveAltCreate(); }, 0x8200A4A8}}) {
    const uint32_t wave = c.create();
    ASSERT_NE(wave, 0u);
    EXPECT_EQ(ReadU32(wave), c.table);
    EXPECT_EQ(ReadU32(wave + 16), 0u);  // level 0.0
    EXPECT_EQ(ReadU32(wave + 20), 0u);
    EXPECT_EQ(ReadU32(wave + 24), 0u);
    EXPECT_EQ(ReadU32(wave + 28), 0u);
    EXPECT_EQ(ReadU8(wave + 36), 1u);
    EXPECT_EQ(ReadU32(wave + 92), 0u);
    EXPECT_EQ(ReadU32(wave + 96), 0u);
    EXPECT_EQ(ReadU32(wave + 100), 0u);
    DeleteWave(wave);
  }
  // The class records answer the same on every call.
  EXPECT_EQ(kSoundWaveClassEntry(), 0x82887D88u);
  EXPECT_EQ(kSoundWaveGetClassEntry(0), 0x82887D88u);
  EXPECT_EQ(kGetSoundLoadedWaveAltEntry(), 0x82887E2Cu);
  EXPECT_EQ(kGetSoundLoadedWaveAltEntry(), 0x82887E2Cu);
}

TEST_F(SoundPlaybackWavesTest, CreateWithoutMemoryAnswersZero) {
  RegisterDouble(tavo::sound::framework::kSoundAlloc, [](uint32_t) { return 0u; });
  EXPECT_EQ(kSoundLoadedWaveCreate(), 0u);
  EXPECT_EQ(kSoundLoadedWaveAltCreate(), 0u);
}

TEST_F(SoundPlaybackWavesTest, TheReaderFillsTheFieldsInStreamOrder) {
  StoredWave stored;
  stored.id = 0x0102030405060708;
  stored.data_offset = 0x00001000;
  stored.data_size = 0x00000800;
  stored.sample_word = 0xCAFEF00D;
  stored.data_flags = 0x81;
  for (int i = 0; i < 52; ++i)
    stored.format[i] = static_cast<uint8_t>(0xA0 + i);
  uint32_t stream = 0;
  const uint32_t wave = ReadWave(WaveRecord(stored).U32(0xEEEEEEEE), &stream);
  EXPECT_EQ(ReadU64(wave + 4), 0x0102030405060708u);
  EXPECT_EQ(ReadU32(wave + 20), 0x1000u);
  EXPECT_EQ(ReadU32(wave + 24), 0x800u);
  EXPECT_EQ(ReadU32(wave + 32), 0xCAFEF00Du);
  EXPECT_EQ(ReadFloat(wave + 16), -0.5f);
  EXPECT_EQ(ReadU8(wave + 36), 0x81u);
  EXPECT_EQ(ReadBytes(wave + 40, 52), stored.format);  // not byte-swapped
  EXPECT_EQ(ReadU32(wave + 92), 0u);
  EXPECT_EQ(ReadU32(wave + 96), 0u);
  EXPECT_EQ(Position(stream), 8 + 16 + 1 + 52 + 4);  // the word after the record is left
  EXPECT_FALSE(tavo::sound::streams::StreamFailed(stream));
  DestroyMemoryStream(stream);
  DeleteWave(wave);
}

TEST_F(SoundPlaybackWavesTest, TheStoredLevelIsHeldWithItsSignFlipped) {
  const std::vector<std::pair<uint32_t, uint32_t>> cases = {
      {0x3F000000, 0xBF000000},                            // 0.5 -> -0.5
      {0x80000000, 0x00000000},                            // -0.0 -> +0.0
      {0x00000000, 0x80000000}, {0x7FC00001, 0xFFC00001},  // a NaN keeps its payload
      {0x7F800001, 0xFF800001},                            // a signalling NaN stays signalling
  };
  for (const auto& [stored_bits, held] : cases) {
    StoredWave stored;
    stored.level_bits = stored_bits;
    const uint32_t wave = ReadWave(WaveRecord(stored));
    EXPECT_EQ(ReadU32(wave + 16), held) << std::hex << stored_bits;
    DeleteWave(wave);
  }
}

// The reader the address reaches keeps one label per key, ordered as signed numbers: 0xFFFFFFFF
// (-1) comes first, which an unsigned order would put last; the second label of key 5 is dropped.
TEST_F(SoundPlaybackWavesTest, LabelsAreUniqueAndOrderedAsSignedKeys) {
  const uint32_t wave = ReadWave(LabelledRecord({{5, "five"},
                                                 {0xFFFFFFFF, "minus one"},
                                                 {0x80000000, "lowest"},
                                                 {2, "two"},
                                                 {5, "second five"},
                                                 {0x7FFFFFFF, "highest"}},
                                                6));
  EXPECT_EQ(ReadU32(wave + 92), 1u);
  ASSERT_NE(ReadU32(wave + 96), 0u);
  EXPECT_EQ(Labels(wave), (LabelList{{INT32_MIN, "lowest"},
                                     {-1, "minus one"},
                                     {2, "two"},
                                     {5, "five"},
                                     {0x7FFFFFFF, "highest"}}));
  EXPECT_EQ(ReadU32(ReadU32(wave + 96) + 8), 5u);  // the count
  DeleteWave(wave);
}

TEST_F(SoundPlaybackWavesTest, LabelKeysFollowTheSwapFlag) {
  PlantU8(kConfig + 28, 1);  // every word is stored with its bytes reversed
  StoredWave stored;
  stored.has_labels = 0x01000000;
  BankBytes bytes = WaveRecord(stored);
  bytes.U32(0x01000000).U32(0x01000000).U32(0x03000000).Raw({'o', 'n', 'e'});
  const uint32_t wave = ReadWave(bytes);
  EXPECT_EQ(Labels(wave), (LabelList{{1, "one"}}));
  DeleteWave(wave);
}

TEST_F(SoundPlaybackWavesTest, AnEmptyLabelIsTheSharedEmptyText) {
  const uint32_t wave = ReadWave(LabelledRecord({{7, ""}}, 1));
  const uint32_t head = ReadU32(ReadU32(wave + 96));
  EXPECT_EQ(ReadU32(ReadU32(head) + 20), empty_);
  DeleteWave(wave);
}

TEST_F(SoundPlaybackWavesTest, OnlyALabelFlagOfOneReadsATable) {
  for (const uint32_t flag : {0u, 2u, 0xFFFFFFFFu}) {
    StoredWave stored;
    stored.has_labels = flag;
    uint32_t stream = 0;
    const uint32_t wave = ReadWave(WaveRecord(stored).U32(1).U32(3).Text("abc"), &stream);
    EXPECT_EQ(ReadU32(wave + 96), 0u);
    EXPECT_EQ(Position(stream), 81);  // nothing read after the flag
    DestroyMemoryStream(stream);
    DeleteWave(wave);
  }
  const uint32_t empty = ReadWave(LabelledRecord({}, 0));
  ASSERT_NE(ReadU32(empty + 96), 0u);
  EXPECT_TRUE(Labels(empty).empty());
  DeleteWave(empty);
}

// A count far beyond the data ends with the data: the labels read are kept, the stream is marked
// failed, and destroying the wave frees every block.
TEST_F(SoundPlaybackWavesTest, AHostileLabelCountEndsWithTheStream) {
  for (const uint32_t count : {2u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    BankBytes bytes = LabelledRecord({{1, "one"}}, count);
    bytes.U32(9).U32(0x00FFFFFF);  // a key, then a text length the stream cannot hold
    uint32_t stream = 0;
    const uint32_t wave = ReadWave(bytes, &stream);
    EXPECT_EQ(Labels(wave), (LabelList{{1, "one"}}));
    EXPECT_TRUE(tavo::sound::streams::StreamFailed(stream));
    DestroyMemoryStream(stream);
    DeleteWave(wave);
  }
}

TEST_F(SoundPlaybackWavesTest, ALabelTableWithoutMemoryFailsTheRead) {
  uint32_t stream = 0;
  const uint32_t wave = kSoundLoadedWaveCreate();
  RegisterDouble(tavo::sound::framework::kSoundAlloc, [](uint32_t) { return 0u; });
  stream = MemoryStream(LabelledRecord({{1, "one"}}, 1).bytes);
  kSoundWaveRead(wave, stream);
  EXPECT_EQ(ReadU32(wave + 96), 0u);
  EXPECT_TRUE(tavo::sound::streams::StreamFailed(stream));
  DestroyMemoryStream(stream);
  RegisterAllocatorDoubles();
  DeleteWave(wave);
}

// A wave read twice keeps the second table; the first is freed (the fixture checks every block).
TEST_F(SoundPlaybackWavesTest, ASecondReadReplacesTheLabelTable) {
  const uint32_t wave = kSoundLoadedWaveCreate();
  for (const char* text : {"first", "second"}) {
    const uint32_t stream = MemoryStream(LabelledRecord({{1, text}}, 1).bytes);
    kSoundWaveRead(wave, stream);
    DestroyMemoryStream(stream);
  }
  EXPECT_EQ(Labels(wave), (LabelList{{1, "second"}}));
  DeleteWave(wave);
}

TEST_F(SoundPlaybackWavesTest, DestroyingAWaveFreesItsLabelsTableAndBlock) {
  const uint32_t wave =
      ReadWave(LabelledRecord({{1, "one"}, {2, "two"}, {3, "three"}, {4, ""}}, 4));
  const uint32_t table = ReadU32(wave + 96);
  freed_.clear();
  kSoundWaveDestruct(wave);
  EXPECT_EQ(ReadU32(wave), 0x8200D930u);  // the root.s step ran last
  // Three texts, four nodes, the head node, the 16-byte table (the empty text is not freed).
  EXPECT_EQ(freed_.size(), 3u + 4u + 1u + 1u);
  EXPECT_EQ(freed_.back(), table);
  tavo::sound::framework::kSoundFree(wave);
}

TEST_F(SoundPlaybackWavesTest, TheLengthInSecondsIsSizeOverChannelsOverRate) {
  struct Case {
    uint32_t size;
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    float seconds;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {176400, 1, 2, 44100, 2.0f},
      {176400, 2, 2, 44100, 2.0f * 0.25f},      // the word at 0x8200C4DC
      {176400, 0x166, 2, 44100, 2.0f * 0.25f},  // the XMA2 word
      {1, 1, 3, 7, (1.0f / 3.0f) / 7.0f},       // single precision, in this order
      {16777217, 1, 1, 1, 16777216.0f},         // the size rounds to single first
      {100, 1, 0, 44100, inf},
  };
  const uint32_t wave = kSoundLoadedWaveCreate();
  for (const Case& c : cases) {
    PlantU32(wave + 24, c.size);
    PlantU16(wave + 40, c.tag);
    PlantU16(wave + 42, c.channels);
    PlantU32(wave + 44, c.rate);
    EXPECT_EQ(kSoundWaveGetDuration(wave), c.seconds) << c.size << " " << c.tag;
  }
  PlantU16(wave + 42, 0);
  PlantU32(wave + 24, 0);
  EXPECT_TRUE(std::isnan(kSoundWaveGetDuration(wave)));
  DeleteWave(wave);
}

TEST_F(SoundPlaybackWavesTest, TheDeletingDestructorFreesOnlyWithBitZero) {
  const uint32_t wave = kSoundLoadedWaveCreate();
  EXPECT_EQ(kSoundWaveDelete(wave, 0), wave);
  EXPECT_EQ(ReadU32(wave), 0x8200D930u);
  EXPECT_EQ(live_blocks_.count(wave), 1u);
  EXPECT_EQ(kSoundWaveDelete(wave, 1), wave);
  EXPECT_EQ(live_blocks_.count(wave), 0u);
}

}  // namespace
}  // namespace tavo::sound::playback::test
