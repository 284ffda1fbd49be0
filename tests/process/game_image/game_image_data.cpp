// The values the game's start reads from its console image by address. Texts are the names the
// end-to-end data set uses; floats are the values their readers' names give; words are the
// initial values of the globals no guest code writes before reading. docs/e2e-image-data.md gives
// the reason for each.
#include "process/game_image/game_image_data.h"

#include <bit>
#include <initializer_list>
#include <iterator>

#include <vdk/guest/registry.h>

#include "sound/objects/asset_template_internal.h"
#include "sound/playback/child_set_api.h"
#include "sound/playback/parameter_combiners_records.h"
#include "sound/playback/parameter_registry_api.h"
#include "sound/playback/parameter_registry_records.h"
#include "sound/playback/sound_emitter_api.h"
#include "sound/playback/sound_emitter_records.h"
#include "sound/playback/wave_classes_records.h"
#include "sound/values/float_type_api.h"
#include "sound/values/float_type_records.h"

namespace tavo::test {
namespace {

GameImageDatum Text(uint32_t address, std::string text) {
  return {address, GameImageDatum::kText, std::move(text), {}, {}};
}
GameImageDatum Words(uint32_t address, std::initializer_list<uint32_t> words) {
  return {address, GameImageDatum::kWords, {}, words, {}};
}
GameImageDatum Float(uint32_t address, float value) {
  return {address, GameImageDatum::kWords, {}, {std::bit_cast<uint32_t>(value)}, {}};
}

// The first words of a slot list, as many as fit before the next datum of the image.
GameImageDatum SlotsUpTo(uint32_t table, const uint32_t* slots, size_t count, uint32_t next) {
  GameImageDatum datum{table, GameImageDatum::kWords, {}, {}, {}};
  for (size_t i = 0; i < count && table + 4 * i < next; ++i) datum.words.push_back(slots[i]);
  return datum;
}

// Method tables whose slots hold functions with no entry address of their own (they register at
// the table and slot): each slot gets a code address of its own, from a stretch of the code range
// no function lies in, which binding the image's slots then gives the registered function.
inline constexpr uint32_t kSlotCodeStart = 0x82411000;

uint32_t AddSlotCodes(std::vector<GameImageDatum>& data, uint32_t code,
                      std::initializer_list<vdk::guest::ImageTable> tables) {
  for (const vdk::guest::ImageTable& table : tables) {
    GameImageDatum datum{table.address, GameImageDatum::kWords, {}, {}, {}};
    for (uint32_t slot = 0; slot < table.count; ++slot, code += 4) datum.words.push_back(code);
    data.push_back(std::move(datum));
  }
  return code;
}

namespace pb = sound::playback;
namespace values = sound::values;

// The sound engine's class tables the engine's parameter and emitter calls go through.
void AddSoundTables(std::vector<GameImageDatum>& data) {
  data.push_back(Words(pb::kSoundParameterRegistryTable,
                       {pb::kSoundParameterRegistryFind.kAddress,
                        pb::kSoundParameterRegistryCreate.kAddress}));
  data.push_back(SlotsUpTo(values::kSoundFloatTypeStandardTable,
                           values::kSoundFloatTypeStandardSlots,
                           std::size(values::kSoundFloatTypeStandardSlots),
                           values::kSoundFloatTypeName));
  data.push_back(SlotsUpTo(values::kSoundFloatValueTable, values::kSoundFloatValueSlots,
                           std::size(values::kSoundFloatValueSlots),
                           values::kSoundFloatNamedParameterTable));
  data.push_back(Words(values::kSoundFloatNamedParameterTable,
                       {values::kSoundFloatNamedParameterDelete.kAddress}));
  // The emitter's fourth slot has no entry of its own.
  const uint32_t emitter_slot3 = kSlotCodeStart;
  data.push_back(Words(pb::kSoundEmitterTable, {0x8215BA38, 0x8215BA88, 0x8215B790, emitter_slot3}));
  AddSlotCodes(data, emitter_slot3 + 4, {pb::kCombinerBaseMethods, pb::kSumCombinerMethods,
                      pb::kProductCombinerMethods, pb::kChildSetMethodTable,
                      pb::kChildSetRegistryMethodTable,
                      vdk::guest::ImageTable{pb::kSoundAssetTemplateTable, 4, 7},
                      vdk::guest::ImageTable{sound::objects::kSoundAssetTemplateBaseTable, 4, 7}});
}

}  // namespace

std::vector<GameImageDatum> GameImageData() {
  std::vector<GameImageDatum> data = {
      // ---- Game main: launch options, the start-up settings file --------------------------------
      Text(0x820A6334, "-optionA"),
      Text(0x820A6340, "-optionB"),
      Text(0x820A634C, "-optionC"),
      Text(0x820A6358, "-optionD"),
      Text(0x820A6364, "\\startup.ini"),
      Words(0x82837F20, {1}),
      // ---- The settings file reader -------------------------------------------------------------
      Text(0x82874CF0, "["),
      Text(0x82874CF4, "]"),
      Text(0x82874CF8, "["),
      Text(0x82874CFC, "]"),
      Text(0x82874D00, "%d"),
      Text(0x82874D04, "d:"),
      // ---- Start-up setting values and the level option -----------------------------------------
      Words(0x82836F34, {0xFFFFFFFF}),
      Words(0x82836F38, {0xFFFFFFFE}),
      Text(0x82005394, "-level="),
      Text(0x8200545C, "%s"),
      // ---- Boot ---------------------------------------------------------------------------------
      Words(0x82836E00, {1, 2, 3, 4, 5, 6}),
      Float(0x82005388, 1.0f),
      Float(0x8200538C, 2.0f),
      Float(0x82005390, 0.0f),
      // ---- Frame step ---------------------------------------------------------------------------
      Words(0x82836CE8, {0x82806200}),
  };
  AddSoundTables(data);
  return data;
}

}  // namespace tavo::test
