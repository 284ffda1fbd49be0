// The values the game's start reads from its console image by address. Texts are the names the
// end-to-end data set uses; floats are the values their readers' names give; words are the
// initial values of the globals no guest code writes before reading. docs/e2e-image-data.md gives
// the reason for each.
#include "process/game_image/game_image_data.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include <vdk/guest/registry.h>
#include <vdkruntime/own_entries.h>

#include "effects/behaviours/behaviours_records.h"
#include "frontend/menus/front_end_material_records.h"
#include "game/effects_behaviours_method_tables.h"
#include "game_data/asset_script.h"
#include "game_data/game_data_layout.h"
#include "game_data/intro_movie.h"
#include "game_data/level_data_encoders.h"
#include "game_data/pad_controls.h"
#include "game_data/third_level_camera.h"
#include "game_data/third_level_effects.h"
#include "game_data/third_level_player.h"
#include "game_data/third_level_surfaces.h"
#include "game_data/third_level_text.h"
#include "game_data/title_level.h"
#include "process/end_to_end/e2e_code_addresses.h"
#include "process/game_image/front_end_image_data.h"
#include "process/game_image/sound_image_data.h"
#include "script/input/controls_records.h"
#include "script/input/input_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/level_progress_records.h"
#include "sound/objects/asset_template_internal.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/parameters/parameter_combiners_records.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/playback/parameters/parameter_registry_records.h"
#include "sound/playback/emitter/sound_emitter_api.h"
#include "sound/playback/emitter/sound_emitter_records.h"
#include "sound/playback/waves/wave_classes_records.h"
#include "sound/values/float_type_api.h"
#include "sound/values/float_type_records.h"
#include "support/script_node_layout.h"

namespace tavo::test {
namespace {

GameImageDatum Text(uint32_t address, std::string text) {
  return {address, GameImageDatum::kText, std::move(text), {}, {}};
}
GameImageDatum Words(uint32_t address, std::initializer_list<uint32_t> words) {
  return {address, GameImageDatum::kWords, {}, words, {}};
}
// A shared text over its whole place, zero-filled after the text.
GameImageDatum Placed(const game_data::ImageText& text) {
  GameImageDatum datum{text.address, GameImageDatum::kBytes, {}, {}, {}};
  datum.bytes.assign(text.place_bytes, 0);
  std::copy(text.text.begin(), text.text.end(), datum.bytes.begin());
  return datum;
}
GameImageDatum Float(uint32_t address, float value) {
  return {address, GameImageDatum::kWords, {}, {std::bit_cast<uint32_t>(value)}, {}};
}

// The first words of a slot list, as many as fit before the next datum of the image.
GameImageDatum SlotsUpTo(uint32_t table, const uint32_t* slots, size_t count, uint32_t next) {
  GameImageDatum datum{table, GameImageDatum::kWords, {}, {}, {}};
  for (size_t i = 0; i < count && table + 4 * i < next; ++i)
    datum.words.push_back(slots[i]);
  return datum;
}

// Method tables whose slots hold functions with no entry address of their own (they register at
// the table and slot): each slot gets a code address of its own, which binding the image's slots
// then gives the registered function.
uint32_t AddSlotCodes(std::vector<GameImageDatum>& data, uint32_t code,
                      std::initializer_list<vdk::guest::ImageTable> tables) {
  for (const vdk::guest::ImageTable& table : tables) {
    GameImageDatum datum{table.address, GameImageDatum::kWords, {}, {}, {}};
    for (uint32_t slot = 0; slot < table.count; ++slot, code += 4) {
      if (code >= e2e::kSlotCodeEnd) std::abort();  // the stretch is used up
      datum.words.push_back(code);
    }
    data.push_back(std::move(datum));
  }
  return code;
}

namespace pb = sound::playback;
namespace values = sound::values;

// The sound engine's class tables the engine's parameter and emitter calls go through.
uint32_t AddSoundTables(std::vector<GameImageDatum>& data) {
  data.push_back(Words(
      pb::kSoundParameterRegistryTable,
      {pb::kSoundParameterRegistryFind.kAddress, pb::kSoundParameterRegistryCreate.kAddress}));
  data.push_back(
      SlotsUpTo(values::kSoundFloatTypeStandardTable, values::kSoundFloatTypeStandardSlots,
                std::size(values::kSoundFloatTypeStandardSlots), values::kSoundFloatTypeName));
  data.push_back(SlotsUpTo(values::kSoundFloatValueTable, values::kSoundFloatValueSlots,
                           std::size(values::kSoundFloatValueSlots),
                           values::kSoundFloatNamedParameterTable));
  data.push_back(Words(values::kSoundFloatNamedParameterTable,
                       {values::kSoundFloatNamedParameterDelete.kAddress}));
  // The emitter's fourth slot has no entry of its own.
  const uint32_t emitter_slot3 = e2e::kSlotCodeStart;
  data.push_back(
      Words(pb::kSoundEmitterTable, {0x8215BA38, 0x8215BA88, 0x8215B790, emitter_slot3}));
  return AddSlotCodes(
      data, emitter_slot3 + 4,
      {pb::kCombinerBaseMethods, pb::kSumCombinerMethods, pb::kProductCombinerMethods,
       pb::kChildSetMethodTable, pb::kChildSetRegistryMethodTable});
}

// The script interpreter's tables a level script reaches: the node handlers by node type (the
// layout the data set's scripts are built for), and the built-ins the scripts call. Built-ins
// with an entry address hold it; those registered at their table and slot get a code address.
uint32_t AddScriptTables(std::vector<GameImageDatum>& data, uint32_t code) {
  namespace interp = ::tavo::script::interpreter;
  namespace layout = ::tavo::test::script;
  GameImageDatum handlers{interp::kNodeHandlerTable.address, GameImageDatum::kWords, {}, {}, {}};
  handlers.words.assign(interp::kNodeHandlerTable.count, 0);
  for (const layout::PayloadType& t : layout::kPayloadTypes)
    handlers.words.at(t.type) = t.handler;
  for (const layout::PlantedHandler& h : layout::kOtherHandlers)
    handlers.words.at(h.type) = h.handler;
  data.push_back(std::move(handlers));
  // Procedures 0 to 13 (the conditional block and its kin) and conditions 146 and 145 (a
  // control's state) register at their slots; procedure 101 (the world control procedures) and
  // 117 (the quit) have entries. Each entry's flag word after the handler stays 0.
  const auto entry = [&data](const vdk::guest::ImageTable& table, uint32_t slot, uint32_t address) {
    data.push_back(Words(table.EntryAddress(slot), {address}));
  };
  for (uint32_t slot = 0; slot <= 13; ++slot, code += 4)
    entry(interp::kProcedureTable, slot, code);
  entry(interp::kProcedureTable, 101, 0x82244570);
  entry(interp::kProcedureTable, 117, 0x8223C1D0);
  entry(interp::kProcedureTable, game_data::kScriptProcOpenFrontEndMenu,
        game_data::kFrontEndScreenProceduresHandler);
  entry(interp::kProcedureTable, game_data::kScriptProcPlaySoundEvent,
        game_data::kSoundEventProceduresHandler);
  entry(interp::kProcedureTable, game_data::kScriptProcOpenPauseMenu,
        game_data::kFrontEndScreenProceduresHandler);
  // The achievement award the first level's script makes.
  entry(interp::kProcedureTable, game_data::kScriptProcAwardAchievement,
        game_data::kAwardAchievementProcedure);
  // The level progress the first level's script records, and the saved variable it declares (the
  // save-data procedure registers at its slot).
  entry(interp::kProcedureTable, game_data::kScriptProcRecordLevelProgress,
        game_data::kRecordLevelProgressProcedure);
  entry(interp::kProcedureTable, game_data::kScriptProcDeclareSavedVariable, code);
  code += 4;
  // The overlay procedures the third level's text object calls.
  entry(interp::kProcedureTable, game_data::kScriptProcCreateOverlayText,
        game_data::kOverlayProceduresHandler);
  entry(interp::kProcedureTable, game_data::kScriptProcShowOverlayWhileRunning,
        game_data::kOverlayProceduresHandler);
  // The effect procedures the third level's effects object calls.
  entry(interp::kProcedureTable, game_data::kScriptProcSpawnEffect,
        game_data::kEffectProceduresHandler);
  entry(interp::kConditionTable, 146, code);
  code += 4;
  // Condition 145 (a control held down: the third level's walk) registers at its slot too.
  entry(interp::kConditionTable, 145, code);
  code += 4;
  // The rig restart the third level's viewer calls: its entry of the game's own, as the console
  // image's table would name the procedure's code.
  entry(interp::kProcedureTable, game_data::kScriptProcRestartRig,
        vdk::own::kScriptProcedures.Address(0));
  // The node move the level 1 script calls (procedure 175) is the node transform procedure the
  // game's code binds at slot 172: one code address in both slots.
  entry(interp::kProcedureTable, game_data::kScriptProcTransformSlot, code);
  entry(interp::kProcedureTable, game_data::kScriptProcMove, code);
  code += 4;
  if (code > e2e::kSlotCodeEnd) std::abort();  // the stretch is used up
  return code;
}

// The input module's image data a level script's pad test needs: the operator table (a code
// address at each operator number the game registers, 0 elsewhere), the control table of the
// pad control, the input switch on, the button masks and codes (bit k of the device's buttons
// for codes 12 + k and 44 + k; the walked masks past the tested 32 are never down), an empty key
// scan table, and the pad slot table procedure at its number.
uint32_t AddInputControls(std::vector<GameImageDatum>& data, uint32_t code) {
  namespace input = ::tavo::script::input;
  namespace gd = game_data;
  GameImageDatum operators{input::kControlOpTable.address, GameImageDatum::kWords, {}, {}, {}};
  operators.words.assign(input::kControlOpTable.count, 0);
  for (const uint8_t number : input::kControlOperatorNumbers) {
    operators.words.at(number) = code;
    code += 4;
  }
  if (code > e2e::kSlotCodeEnd) std::abort();  // the stretch is used up
  data.push_back(std::move(operators));
  data.push_back({gd::kControlTableAddress, GameImageDatum::kBytes, {}, {}, gd::PadControlTableBytes()});
  const uint32_t block = input::kInputBlock.address();
  data.push_back(Words(block + 5820, {gd::kControlCount, gd::kControlTableAddress}));
  data.push_back({input::kPadReader.address() + 24, GameImageDatum::kBytes, {}, {}, {1}});
  GameImageDatum masks{input::kButtonMaskTable.address(), GameImageDatum::kWords, {}, {}, {}};
  for (uint32_t k = 0; k < input::kButtonMaskCount; ++k)
    masks.words.push_back(k < input::kTestedButtonMasks ? 1u << k : 0xFFFFFFFFu);
  data.push_back(std::move(masks));
  const uint32_t scan = input::kKeyScanTable.address();
  data.push_back({scan + 4, GameImageDatum::kBytes, {}, {}, {0xFF, 0xFF}});
  for (uint32_t k = 0; k < input::kButtonMaskCount; ++k) {
    const uint32_t button_code = k < input::kTestedButtonMasks ? 12 + k : 44 + k - 32;
    data.push_back({scan + input::kButtonCodeListOffset + 8 * k, GameImageDatum::kBytes, {}, {},
                    {static_cast<uint8_t>(button_code >> 8), static_cast<uint8_t>(button_code)}});
  }
  data.push_back(Words(::tavo::script::interpreter::kProcedureTable.EntryAddress(
                           gd::kScriptProcSetPadSlotTableEntry),
                       {gd::kSetPadSlotTableEntryHandler}));
  return code;
}

// Texts of the image writer's own, for the image's words that point at a text no reader gives
// the address of: placed upwards from a stretch of the read-only data no known datum lies in.
class OwnTexts {
 public:
  explicit OwnTexts(std::vector<GameImageDatum>& data) : data_(data) {}
  uint32_t Add(const std::string& text) {
    const uint32_t address = next_;
    data_.push_back(Text(address, text));
    next_ += (static_cast<uint32_t>(text.size()) + 1 + 3) & ~3u;
    if (next_ > kEnd) std::abort();  // the stretch is used up
    return address;
  }

 private:
  static constexpr uint32_t kStart = 0x82060000;
  static constexpr uint32_t kEnd = 0x82070000;
  std::vector<GameImageDatum>& data_;
  uint32_t next_ = kStart;
};

// The front end's texture names: every material slot's texture one name (no such file: the
// materials stay untextured), the two picture-name patterns one format.
void AddFrontEndTextureNames(std::vector<GameImageDatum>& data, OwnTexts& texts) {
  namespace menus = frontend::menus;
  const uint32_t texture = texts.Add("frontend.dds");
  const uint32_t pattern = texts.Add("picture%d.dds");
  GameImageDatum names{menus::kFrontEndTextureNames.address(), GameImageDatum::kWords, {}, {}, {}};
  names.words.assign(menus::kFrontEndMaterialSlotCount, texture);
  data.push_back(std::move(names));
  data.push_back(Words(menus::kPictureNamePatterns.address(), {pattern, pattern}));
}

// The level data loader's name builders by data kind. They register at the table's slots (the
// game data's, the snapshot's, the level file's and each sector file's kind), so each kind's slot
// gets a code address that binding the image's slots gives its builder: one for each of the first
// three kinds and one for all the sector files' kinds (one builder serves them all).
uint32_t AddNameBuilders(std::vector<GameImageDatum>& data, uint32_t code) {
  namespace gd = game_data;
  GameImageDatum table{gd::kNameBuilderTable, GameImageDatum::kWords, {}, {}, {}};
  table.words.assign(gd::kLastSectorKind + 1, 0);
  for (const uint32_t kind : {gd::kGameDataKind, gd::kSnapshotKind, gd::kLevelFileKind}) {
    table.words[kind] = code;
    code += 4;
  }
  for (uint32_t kind = gd::kFirstSectorKind; kind <= gd::kLastSectorKind; ++kind)
    table.words[kind] = code;
  code += 4;
  if (code > e2e::kSlotCodeEnd) std::abort();  // the stretch is used up
  data.push_back(std::move(table));
  return code;
}

}  // namespace

std::vector<GameImageDatum> GameImageData() {
  std::vector<GameImageDatum> data = {
      // ---- Game main: launch options and option word C ------------------------------------------
      Text(0x820A6334, "-optionA"),
      Text(0x820A6340, "-optionB"),
      Text(0x820A634C, "-optionC"),
      Text(0x820A6358, "-optionD"),
      Words(0x82837F20, {1}),
      // ---- Start-up setting values: the two cached integers not read yet
      // -------------------------
      Words(0x82836F34, {0xFFFFFFFF}),
      Words(0x82836F38, {0xFFFFFFFE}),
      // ---- Boot ---------------------------------------------------------------------------------
      Words(0x82836E00, {1, 2, 3, 4, 5, 6}),
      Float(0x82005388, 1.0f),
      Float(0x8200538C, 2.0f),
      Float(0x82005390, 0.0f),
      // ---- Floats whose readers' names give the value (image_constants.h) -----------------------
      Float(0x820056A8, 0.5f),     // kHalf
      // The overlay text form's text size (a text that is neither empty nor starts with a
      // backslash): the default text scale, so a level's overlay text shows at the front end's
      // size; 0 draws its glyphs at no size.
      Float(0x820056A0, 1.0f),
      Float(0x82005DA0, 0.001f),   // milliseconds to seconds
      Float(0x82005DA8, 1000.0f),  // seconds to milliseconds
      Float(0x82005DB8, 255.0f),   // kColourByteScale: 0..1 to 0..255
      Float(0x82005DBC, -1.0f),    // kMinusOne
      Float(0x82005DC0, 100.0f),   // the full screen in percent
      // ---- Sound: the speed of sound of the 3D positioning, in metres a second ------------------
      Float(0x828377B4, 343.5f),
      // ---- Cameras: the view slot cameras' lens (60 degrees across, the display's 720 / 1280) --
      Float(0x8200539C, 1.04719758f),
      Float(0x82005DD0, 0.5625f),
      // ---- The engine state block's initial values: the frame-time scale (a 30 Hz frame in
      // milliseconds: each frame's time is clamped to 16.7..66.7 ms) and the start level name
      // (the first level; the launch line's level option names it too) ---------------------------
      Float(0x82C06220 + 0x0BC, 1000.0f / 30.0f),
      Text(0x82C06220 + 0x03D, std::string(game_data::kStartLevel.name)),
      // ---- Level names the front end and the world sequencing treat specially: none is a level
      // of the data set; the level loop's global-data name format; the renderer path suffix ------
      Text(0x82005418, std::string(game_data::kTitleLevel.name)),  // the reference level (also
                                                                   // the special level's exit name)
      Text(game_data::kStartupMovieNameAddress, std::string(game_data::kStartupMovieName)),
      Text(0x82005514, "special"),  // the special level
      Text(0x820054BC, "hub"),      // a revisit's return level
      Text(0x8200550C, "enda"),
      Text(0x82005500, "endb"),
      Text(0x820054F8, "endc"),
      Text(0x820054EC, "endd"),
      Text(0x820054E0, "ende"),
      Text(0x820054D8, "endf"),
      Text(0x820054D0, "endg"),
      Text(0x820054C4, "endh"),  // the eight world-end levels
      Text(0x82005238, "%sgdt"),  // the data path + the game-data file's name
      Text(0x82005410, "alt"),
      // ---- Frame step: the frame-end routine's word names no routine (the frame step polls the
      // input in its place) -----------------------------------------------------------------------
      Words(0x82836CE8, {0}),
      // ---- Level set-up: the hook words (first word 0: the hook is called), the hook the
      // level's element table preparation (PrepareLevelElementTable: a level whose data filled
      // table 1 gets it as the current animation bank; another gets an empty table 1) --------
      Words(0x82836E2C, {0}),
      Words(0x82836E34, {0x82129E08}),
      // ---- Animation: the rate scale (an action's rate byte is its frames a second), the packed
      // rotations' scale (a component of 32767 is 1) ---------------------------------------------
      Float(0x82837320, 1.0f),
      Float(0x82009F18, 1.0f / 32767.0f),
      // The animation clock's mode: fixed steps (an animation moves on one frame a game frame,
      // whatever time the frame took), so that a run's poses do not depend on the machine's speed.
      Words(0x82885F80, {1}),
  };
  // The modules' error-report numbers, 255 (unassigned) until each module's start registers it;
  // the engine memory module's number is also its heap's.
  for (const uint32_t module_byte :
       {0x82836E18u, 0x8283702Cu, 0x82837410u, 0x82837E3Cu, 0x828391D8u, 0x828391D9u, 0x828392E4u,
        0x828392EDu, 0x828392F0u, 0x82839514u, 0x82839515u, 0x82839830u, 0x8283D624u, 0x8283D62Cu,
        0x8283D6B0u, 0x8283D6B8u, 0x8283DD84u, 0x8283DD94u, 0x8283E415u})
    data.push_back({module_byte, GameImageDatum::kBytes, {}, {}, {0xFF}});
  const auto add = [&data](const std::vector<game_data::ImageBytes>& values) {
    for (const game_data::ImageBytes& value : values)
      data.push_back({value.address, GameImageDatum::kBytes, {}, {}, value.bytes});
  };
  // The level data loaders' values: the stream type sizes and the game-data version accepted.
  add(game_data::LevelDataImageValues());
  // The third level's pad player's motion: two more component kinds and the contact buffer.
  add(game_data::PlayerMotionImageValues());
  // The third level's camera rig: the angle constants its windows wrap by and the tuning
  // block's angle step.
  add(game_data::CameraRigImageValues());
  // The ripple marker text and the ripple surfaces' constants (the third level's pool).
  add(game_data::ThirdLevelSurfaceImageValues());
  // The texts that name the data set's files and folders.
  for (const game_data::ImageText& text : game_data::kAllImageTexts)
    data.push_back(Placed(text));
  // The method tables of the behaviour classes the third level's effects object starts (the
  // spinning sprite and the beam): each table's five slots as the image holds them.
  for (const uint32_t table :
       {effects::behaviours::kSpinningGlowVtable, effects::behaviours::kBeamVtable}) {
    const ClassMethodTable* methods = FindClassMethodTable(table);
    if (methods == nullptr) std::abort();
    data.push_back(Words(table, {methods->methods[0], methods->methods[1], methods->methods[2],
                                 methods->methods[3], methods->methods[4]}));
  }
  const uint32_t codes_after_sound = AddSoundBankTables(data, AddSoundTables(data));
  const uint32_t codes_after_script = AddScriptTables(data, codes_after_sound);
  const uint32_t codes_after_input = AddInputControls(data, codes_after_script);
  AddNameBuilders(data, codes_after_input);
  OwnTexts texts(data);
  AddFrontEndTextureNames(data, texts);
  AddFrontEndImageData(data, [&texts](const std::string& text) { return texts.Add(text); });
  // The level progress table's first entry: the start level, in no counted kind (its script
  // records it visited); the other 47 entries stay empty.
  data.push_back(Words(::tavo::script::queries::kLevelProgressTable.address(),
                       {texts.Add(std::string(game_data::kStartLevel.name)), 0, 0, 0}));
  return data;
}

}  // namespace tavo::test
