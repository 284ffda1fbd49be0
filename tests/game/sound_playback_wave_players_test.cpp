// The loaded waves as assets of a template: a wave read from its stored form, asked through its
// class's table by the template for an instance, makes a source player over its back end with the
// template as owner; a wave with labels makes the cued player whose cue map is its label table.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_waves_fixture.h"
#include "sound/backend/buffer_back_end_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/playback/playback_api.h"

namespace tavo::sound::playback::test {
namespace {

namespace be = tavo::sound::backend;
namespace fw = tavo::sound::framework;

// Code addresses the test gives slot 6 of the two loaded-wave tables (the slot binding serves
// them) and the back end slots a player's construction calls.
constexpr uint32_t kLoadedWaveInstanceSlot = 0x82170140;
constexpr uint32_t kLoadedWaveAltInstanceSlot = 0x82170150;
constexpr uint32_t kBackEndCreateVoiceSlot = 0x82170160;
constexpr uint32_t kDescriptor1009 = 0x82887C70;
constexpr uint32_t kCreationListener = 0x8288B0A8;
constexpr uint32_t kPlainPlayerTable = 0x8200A4D8;
constexpr uint32_t kPlainPlayerPartTable = 0x8200A4C8;

class SoundPlaybackWavePlayersTest : public WaveDataTest {
 protected:
  void SetUp() override {
    WaveDataTest::SetUp();
    PlantU32(kLoadedWaveTable + 4 * 6, kLoadedWaveInstanceSlot);
    PlantU32(kLoadedWaveAltTable + 4 * 6, kLoadedWaveAltInstanceSlot);
    BindRegisteredSlots();
    PlantU32(kBackEndTable + 4 * 2, kBackEndCreateVoiceSlot);
    RegisterDouble<uint32_t(uint32_t)>(kBackEndCreateVoiceSlot, [this](uint32_t) -> uint32_t {
      ++voices_asked_;
      return 0;  // no voice: the player holds none
    });
    RegisterDouble(be::kSoundBufferBackEndSetLoop,
                   [this](uint32_t, uint8_t loop) { loop_ = loop; });
    RegisterDouble(be::kSoundBufferBackEndSetBufferFlag,
                   [this](uint32_t, uint8_t flag) { mode_ = flag; });
    RegisterDouble(fw::kGetClassInfoWithMessages1009, []() -> uint32_t { return kDescriptor1009; });
    PlantU32(kCreationListener, 0);
    // The template: owner flags (bit 0 loops), level offset, second value; its asset reference
    // resolves to the wave of the case.
    template_ = Scratch(68);
    PlantFloat(template_ + 24, 0.0f);
    PlantFloat(template_ + 28, 1.0f);
    RegisterDouble(fw::kSoundRefGetObject,
                   [this](uint32_t ref) -> uint32_t { return ref == template_ + 64 ? asset_ : 0; });
  }

  // A PCM wave's stored record (mono 16-bit, 48,000 Hz), its labels when any, then its samples.
  static std::vector<uint8_t> StoredTone(
      const std::vector<std::pair<uint32_t, std::string>>& labels) {
    BankBytes format;
    format.U16(kPcmWord).U16(1).U32(48000).U32(96000).U16(2).U16(4);
    format.bytes.resize(52, 0);
    StoredWave stored;
    stored.data_size = 16;
    stored.format = format.bytes;
    stored.has_labels = labels.empty() ? 0 : 1;
    BankBytes b = WaveRecord(stored);
    if (!labels.empty()) {
      b.U32(static_cast<uint32_t>(labels.size()));
      for (const auto& [key, text] : labels)
        b.U32(key).Text(text);
    }
    for (uint32_t i = 0; i < 16; ++i)
      b.U8(static_cast<uint8_t>(i));
    return b.bytes;
  }

  uint32_t template_ = 0;
  uint32_t asset_ = 0;
  int voices_asked_ = 0;
  int loop_ = -1;
  int mode_ = -1;
};

// Both loaded-wave classes answer the template: the plain player for a wave without labels, the
// cued player (mode byte 1, the wave's label table as its cue map) for one with labels.
TEST_F(SoundPlaybackWavePlayersTest, TheTemplateGetsThePlayerItsWavesLabelsCallFor) {
  struct Case {
    const char* what;
    uint32_t (*create)();
    uint32_t table;
    bool labelled;
  };
  const Case cases[] = {
      {"loaded wave", [] { return kSoundLoadedWaveCreate(); }, kLoadedWaveTable, false},
      {"loaded wave with labels", [] { return kSoundLoadedWaveCreate(); }, kLoadedWaveTable, true},
      {"second class", [] { return kSoundLoadedWaveAltCreate(); }, kLoadedWaveAltTable, false},
      {"second class with labels", [] { return kSoundLoadedWaveAltCreate(); }, kLoadedWaveAltTable,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t wave = c.create();
    ASSERT_NE(wave, 0u);
    EXPECT_EQ(ReadU32(wave), c.table);
    const uint32_t stream = MemoryStream(
        StoredTone(c.labelled ? std::vector<std::pair<uint32_t, std::string>>{{4800, "hit"}}
                              : std::vector<std::pair<uint32_t, std::string>>{}));
    kSoundWaveLoadSamples(wave, stream);
    DestroyMemoryStream(stream);
    const uint32_t back_end = ReadU32(wave + 100);
    ASSERT_NE(back_end, 0u) << "the samples made no back end";
    ASSERT_EQ(ReadU32(wave + 96) != 0, c.labelled);

    asset_ = wave;
    PlantU8(template_ + 60, 0x01);  // loops
    loop_ = mode_ = -1;
    const int voices = voices_asked_;
    const uint32_t part = objects::kSoundAssetTemplateCreateInstance(template_);
    ASSERT_NE(part, 0u) << "the template made no instance";
    const uint32_t player = part - 4;
    EXPECT_EQ(voices_asked_, voices + 1) << "the player asked the wave's back end for no voice";
    EXPECT_EQ(ReadU32(part + 8), template_) << "the owner";
    EXPECT_EQ(ReadU32(part + 32), back_end) << "the back end";
    EXPECT_EQ(loop_, 1) << "the template's loop bit";
    if (c.labelled) {
      EXPECT_EQ(ReadU32(player), kCuedSourcePlayerTable);
      EXPECT_EQ(ReadU32(part), kCuedSourcePlayerPartTable);
      EXPECT_EQ(mode_, 1);
      EXPECT_EQ(ReadU32(player + 84), ReadU32(wave + 96)) << "the cue map";
      CuedSourcePlayerDelete(player, 1);
    } else {
      EXPECT_EQ(ReadU32(player), kPlainPlayerTable);
      EXPECT_EQ(ReadU32(part), kPlainPlayerPartTable);
      EXPECT_EQ(mode_, 0);
      SourcePlayerDelete(player, 1);
    }
    DeleteWave(wave);
  }
}

// A wave whose samples could not be read has no back end: the template gets no instance.
TEST_F(SoundPlaybackWavePlayersTest, AWaveWithoutSamplesMakesNoInstance) {
  const uint32_t wave = kSoundLoadedWaveCreate();
  ASSERT_NE(wave, 0u);
  asset_ = wave;
  EXPECT_EQ(objects::kSoundAssetTemplateCreateInstance(template_), 0u);
  EXPECT_EQ(voices_asked_, 0);
  DeleteWave(wave);
}

}  // namespace
}  // namespace tavo::sound::playback::test
