#include "process/game_image/sound_image_data.h"

#include <bit>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "process/end_to_end/e2e_code_addresses.h"
#include "sound/backend/buffer_back_end_records.h"
#include "sound/backend/image_words_records.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/mixer_voices_records.h"
#include "sound/framework/classes/class_registry_records.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/objects/identified_objects_records.h"
#include "sound/framework/objects/string_property_object_records.h"
#include "sound/objects/asset_template_api.h"
#include "sound/objects/asset_template_records.h"
#include "sound/objects/data_template_api.h"
#include "sound/objects/data_template_records.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/objects/emitter_template_records.h"
#include "sound/objects/keyed_selector_records.h"
#include "sound/objects/random_selector_records.h"
#include "sound/objects/target_link_records.h"
#include "sound/playback/player/sound_player_api.h"
#include "sound/playback/player/sound_player_records.h"
#include "sound/playback/player/source_players_api.h"
#include "sound/playback/player/source_players_records.h"
#include "sound/playback/waves/sample_resources_api.h"
#include "sound/playback/waves/sound_waves_records.h"
#include "sound/playback/waves/wave_classes_records.h"
#include "sound/framework/descriptors/class_descriptors_api.h"

namespace tavo::test {
namespace {

namespace be = sound::backend;
namespace fw = sound::framework;
namespace pb = sound::playback;
namespace so = sound::objects;

// A slot word of 0 asks for a code address of its own (the function registered at the table
// and slot); any other word is the function's entry.
constexpr uint32_t kSlotCode = 0;

class Appender {
 public:
  Appender(std::vector<GameImageDatum>& data, uint32_t code) : data_(data), code_(code) {}

  void Words(uint32_t address, std::initializer_list<uint32_t> words) {
    data_.push_back({address, GameImageDatum::kWords, {}, words, {}});
  }
  void Float(uint32_t address, float value) { Words(address, {std::bit_cast<uint32_t>(value)}); }
  void Text(uint32_t address, std::string text) {
    data_.push_back({address, GameImageDatum::kText, std::move(text), {}, {}});
  }
  void Table(uint32_t address, std::initializer_list<uint32_t> slots) {
    GameImageDatum datum{address, GameImageDatum::kWords, {}, {}, {}};
    for (const uint32_t slot : slots) {
      if (slot != kSlotCode) {
        datum.words.push_back(slot);
        continue;
      }
      if (code_ >= e2e::kSlotCodeEnd) std::abort();  // the stretch is used up
      datum.words.push_back(code_);
      code_ += 4;
    }
    data_.push_back(std::move(datum));
  }
  uint32_t code() const { return code_; }

 private:
  std::vector<GameImageDatum>& data_;
  uint32_t code_;
};

}  // namespace

uint32_t AddSoundBankTables(std::vector<GameImageDatum>& data, uint32_t code) {
  Appender a(data, code);
  // The stream classes: the file stream, the sub-stream over part of another and the memory
  // stream a bank list reads from (their methods, then the class's own words), and the serial
  // configuration's table.
  a.Words(0x8200C1D8, {0x82160298, 0x82160288, 0x82160678, 0, 0x821604E8, 0, 24});
  a.Words(0x8200CC58, {0x8216A918, 0x8216A8F8, 0x8216A908, 0, 0x8216A5B0, 0, 24});
  a.Words(0x8200B418, {0x82154128, 0x82154108, 0x82154118, 0x82154138, 0x82153FD8, 0, 20});
  a.Words(0x8200C618, {0x82164738, 0x82164928, 0x82164790});

  // The sound classes' names: a data file's entries name their class by these texts.
  a.Text(fw::kIdentifiedObjectRootClassName, "IdRoot");
  a.Text(fw::kIdentifiedObjectClassName, "Object");
  a.Text(fw::kRegisteredSoundObjectClassName, "Registered");
  a.Text(fw::kSoundResourceClassName, "Resource");
  a.Text(fw::kStringPropertyObjectClassName, "StringProperty");
  a.Text(pb::kSoundWaveClassName, "Wave");
  a.Text(fw::kLoadedWaveClassName, "LoadedWave");
  a.Text(fw::kLoadedWaveAltClassName, "LoadedWaveB");
  a.Text(so::kSoundAssetTemplateBaseClassName, "AssetBase");
  a.Text(so::kSoundAssetTemplateClassName, "AssetTemplate");
  a.Text(fw::kEmitterTemplateClassName, "EmitterTemplate");
  a.Text(so::kSoundDataTemplateClassName, "DataTemplate");
  a.Text(so::kSoundTargetLinkClassName, "TargetLink");
  a.Text(so::kSoundKeyedSelectorClassName, "KeyedSelector");
  a.Text(so::kSoundRandomSelectorClassName, "RandomSelector");

  // The sound objects' method tables: 0 delete, 1 class record, 2 read, 3 write, 4 set the id,
  // 6 or 7 make an instance.
  a.Table(0x8200D930, {kSlotCode, kSlotCode});  // the identified objects' root
  a.Table(0x8200D8D8, {kSlotCode, kSlotCode});  // an identified object
  a.Table(0x8200D834, {kSlotCode, kSlotCode});  // a sound resource
  a.Table(0x8200D7E8, {kSlotCode, kSlotCode});  // a string property object
  a.Table(pb::kSoundLoadedWaveTable,
          {kSlotCode, kSlotCode, pb::kSoundWaveLoadSamples.kAddress, 0,
           fw::kRegisteredSoundObjectSetId.kAddress, 0, kSlotCode});
  a.Table(pb::kSoundLoadedWaveAltTable, {kSlotCode, kSlotCode, 0, 0, 0, 0, kSlotCode});
  const uint32_t set_id = fw::kRegisteredSoundObjectSetId.kAddress;
  a.Table(pb::kSoundAssetTemplateTable,
          {kSlotCode, so::kSoundAssetTemplateGetClassEntry.kAddress,
           so::kSoundAssetTemplateRead.kAddress, so::kSoundAssetTemplateWrite.kAddress, set_id, 0,
           kSlotCode, so::kSoundAssetTemplateCreateInstance.kAddress});
  a.Table(so::kSoundAssetTemplateBaseTable,
          {kSlotCode, kSlotCode, kSlotCode, 0, set_id, 0, kSlotCode, 0});
  a.Table(so::kSoundEmitterTemplateTable,
          {so::kSoundEmitterTemplateDelete.kAddress, so::kSoundEmitterTemplateGetClassEntry.kAddress,
           so::kSoundEmitterTemplateRead.kAddress, so::kSoundEmitterTemplateWrite.kAddress, set_id,
           0, 0, so::kSoundEmitterTemplateCreateInstance.kAddress});
  a.Table(so::kSoundDataTemplateTable,
          {so::kSoundDataTemplateDelete.kAddress, so::kSoundDataTemplateGetClassEntry.kAddress,
           so::kSoundDataTemplateRead.kAddress, so::kSoundDataTemplateWrite.kAddress, set_id, 0, 0,
           so::kSoundDataTemplateCreateInstance.kAddress});

  // The most voice starts between two engine updates: a few, as a level's events come in a frame.
  a.Words(0x828377BC, {4});
  // The invalid id (0, -1) the id registry compares with.
  a.Words(0x828879A0, {0, 0xFFFFFFFF});

  // The wave formats' words: the PCM codec, the other tag, the second codec; the level floor.
  a.Words(be::kPcmCodecWord.address(), {1, 2});
  a.Words(be::kXma2CodecWord.address(), {0x166});
  a.Float(0x8200A43C, -100.0f);
  a.Words(0x8200DD98, {1, 2, 4, 8, 16, 32});

  // The preset PCM formats (18 bytes each, four channel counts by four rates): the tag 1, the
  // channels, the rate, its bytes a second, the block alignment, 16 bits, no extra bytes.
  GameImageDatum presets{be::kPresetWaveFormatsFirst, GameImageDatum::kBytes, {}, {}, {}};
  const auto put = [&presets](uint32_t value, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) presets.bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
  };
  for (const uint32_t channels : be::kPresetChannelCounts) {
    for (const uint32_t rate : be::kPresetSampleRates) {
      put(1, 2);
      put(channels, 2);
      put(rate, 4);
      put(rate * channels * 2, 4);
      put(channels * 2, 2);
      put(16, 2);
      put(0, 2);
    }
  }
  data.push_back(std::move(presets));

  // The voices and players: the buffer back end, the source and mixer voices, the player, the
  // source player's part and the source player.
  a.Table(be::kSoundBufferBackEndTable,
          {0x82161FF0, 0x821628B0, 0x82162788, 0x82162060, 0x82162138, 0x82162198,
           0x821620D0, 0x821621F8, 0x82162200, 0x82162208, 0x82162210, 0x82162238,
           0x82162240, 0x82162270, 0x82162278, 0x82162280, 0x82162288, 0x82162290,
           0x82162298, 0x821622A0, 0x82162050, 0x82162700});
  a.Table(be::kSoundMixerVoiceTable, {kSlotCode, kSlotCode, kSlotCode, kSlotCode, kSlotCode});
  a.Table(be::kSoundSourceVoiceTable,
          {be::kSoundSourceVoiceDelete.kAddress, kSlotCode, kSlotCode, kSlotCode, kSlotCode});
  a.Table(pb::kSoundPlayerTable,
          {kSlotCode, pb::kSoundPlayerHandleMessage.kAddress, pb::kSoundPlayerStart.kAddress,
           pb::kSoundPlayerIsFinished.kAddress});
  a.Table(pb::kSourcePlayerPartTable, {kSlotCode, kSlotCode, pb::kSourcePlayerRestartWithValue.kAddress,
                                       pb::kSoundPlayerIsFinished.kAddress});
  a.Table(pb::kSourcePlayerTable, {kSlotCode, kSlotCode, kSlotCode});
  return a.code();
}

}  // namespace tavo::test
