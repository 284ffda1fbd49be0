// Records and globals of the level loader that other subsystems read.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/level_flow/level_transition_records.h"
#include "engine/objects/objects_sound_records.h"
#include "frontend/movie/movie_request_records.h"
#include "placed_globals.h"
#include "render/resources/allocation_list_records.h"
#include "script/input/input_records.h"

namespace tavo::resource::level {

// The level's screen object (64 bytes), created at level start for a 1280 by 720 screen. Its
// first two floats are the pair the level render settings give it.
struct LevelScreenObject {
  vdk::be_f32 pair[2];
  vdk::Pad<56> unused_8;
};
VDK_RECORD_SIZE(LevelScreenObject, 64);

// The cell holding the level's screen object. Not placed by the console image's known data:
// placed by this port (placed_globals.h).
inline constexpr vdk::GuestPtr<vdk::be_ptr<LevelScreenObject>> kLevelScreenObjectCell{
    placed::kLevelScreenObjectCell.first};

}  // namespace tavo::resource::level

namespace tavo::resource::level {

// ---- Stream reading ---------------------------------------------------------------------------

// The image's table of element sizes (u16) by stream type code.
inline constexpr vdk::GuestPtr<vdk::be_u16> kStreamTypeSizes{0x8283E110};
inline constexpr uint32_t kStreamTypeCount = 256;

// ---- The game-data file -----------------------------------------------------------------------

// The version the game-data file's word +12 must hold.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameDataVersion{0x8283E2F4};
// Set to 1 when a game-data load starts.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameDataLoadStarted{0x82B3CD90};
// The address of the game-data file's bytes 16 to 67, used in place.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameDataHeaderCell{0x82C9BFB0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameDataWord68{0x82C44A80};
// The game data's records of types 200 (the object layer's sound support record) and 107 (the
// input block).
inline constexpr uint32_t kGameDataElement200 = engine::objects::kSoundSupportRecord.address();
inline constexpr uint32_t kGameDataElement107 = script::input::kInputBlock.address();
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameDataWordAfter107{0x82C8E27C};
inline constexpr uint32_t kGameDataElement106 = 0x82C05F60;
// The saved-value table: one 24-byte entry a persistent object (0 when there are none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kPersistentStateArray{0x82C9BFB4};
// The game data's sound references: their count and the address of their offsets.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameSoundReferenceCount{0x82C9BFA8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameSoundReferenceOffsets{0x82C9BFA0};
// Three bytes of the game data: the count of the word run, and the counts of the two arrays.
inline constexpr vdk::GuestPtr<vdk::be_u8> kGameDataWordRunCount{0x82B3C296};
inline constexpr vdk::GuestPtr<vdk::be_u8> kGameDataArrayACount{0x82B3C294};
inline constexpr vdk::GuestPtr<vdk::be_u8> kGameDataArrayBCount{0x82B3C295};
// The arrays of type-229 elements and the word run, each up to the next global the image holds.
inline constexpr uint32_t kGameDataArrayA = 0x82C50880;
inline constexpr uint32_t kGameDataArrayB = 0x82C44B80;
inline constexpr uint32_t kGameDataArrayBytes = 48384;
inline constexpr uint32_t kGameDataWordRun = 0x82C44AA0;
inline constexpr uint32_t kGameDataWordRunWords = 56;
// The movie module's request block.
inline constexpr uint32_t kGameDataElement230 = frontend::movie::kMovieRequest.address();
inline constexpr uint32_t kGameDataElements241 = 0x82BF76C0;
inline constexpr uint32_t kGameDataElements241Count = 207;
// The 35 records of 592 bytes whose first word the game data sets.
inline constexpr uint32_t kGameDataRecordWords = 0x82BF8F40;
inline constexpr uint32_t kGameDataRecordStride = 592;
inline constexpr uint32_t kGameDataRecordCount = 35;

// The render allocation list: 1024 resource words, then (below them) 1024 channel words.
inline constexpr uint32_t kRenderAllocationEntries = render::resources::kRenderAllocationEntries;
inline constexpr vdk::GuestPtr<vdk::be_u32> kRenderAllocationResources{
    render::resources::kRenderAllocationList.address() +
    offsetof(render::resources::RenderAllocationList, resources)};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRenderAllocationChannels{
    render::resources::kRenderAllocationList.address()};

// The engine state block's fields the game data fills (the block is at 0x82C06220).
inline constexpr uint32_t kEngineState = engine::game::kEngineStateAddress;
inline constexpr uint32_t kShortNameListA = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, pair_first_names));
inline constexpr uint32_t kShortNameListB = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, pair_second_names));
inline constexpr uint32_t kShortNameBytes = 12;
inline constexpr uint32_t kShortNameSlots = 30;
inline constexpr uint32_t kLevelNameList =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, level_names));
inline constexpr uint32_t kLevelNameBytes = 30;
inline constexpr uint32_t kLevelNameSlots = 150;
inline constexpr uint32_t kNextLevelName = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, next_level_name));
inline constexpr uint32_t kSecondLevelName = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, start_level_name));
inline constexpr vdk::GuestPtr<vdk::be_u8> kLevelNameCount{engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, level_name_count))};
inline constexpr vdk::GuestPtr<vdk::be_u8> kShortNameCount{engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, name_pair_count))};
inline constexpr vdk::GuestPtr<vdk::be_u8> kGameDataByte1B39{engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, world_table_byte_b))};
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameDataWord614{engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, world_table_word))};
inline constexpr vdk::GuestPtr<vdk::be_u16> kOverlayMaterialId{
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, view_group))};

}  // namespace tavo::resource::level

namespace tavo::resource::level {

// ---- The level loader's globals -----------------------------------------------------------------

// A saved object transform of the snapshot.
struct SavedTransformEntry {
  vdk::be_u32 object;
  vdk::be_u8 transform[84];  // a Transform record, copied as its bytes
  vdk::be_u32 word_48;       // for the object's word +48
  vdk::be_u8 float_72;       // for the object's float +72 (and its node's byte +346)
  vdk::Pad<3> unused_93;
};
VDK_RECORD_SIZE(SavedTransformEntry, 96);
VDK_RECORD_OFFSET(SavedTransformEntry, word_48, 88);
VDK_RECORD_OFFSET(SavedTransformEntry, float_72, 92);
inline constexpr uint32_t kSavedTransformSlots = 256;
inline constexpr vdk::GuestPtr<SavedTransformEntry> kSavedTransformTable{
    placed::kSavedTransformTable.first};
static_assert(sizeof(SavedTransformEntry) * kSavedTransformSlots <= placed::kSavedTransformTable.size);
// The number of entries of the saved-transform table.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSavedTransformCount{0x82B3CD94};

struct LevelTableBlock {
  vdk::be_u32 word_00;
  vdk::be_u32 word_04;
  vdk::be_u32 word_08;
  vdk::be_u32 word_0c;       // not touched by the loader
  vdk::be_u32 objects;       // array of object addresses
  vdk::be_u32 object_count;  // its entries
  vdk::be_u32 word_18;
  vdk::be_u32 slot4_block;   // an engine block the slot-4 release frees
};
VDK_RECORD_SIZE(LevelTableBlock, 32);
inline constexpr vdk::GuestPtr<LevelTableBlock> kLevelTableBlock{placed::kLevelTableBlock.first};

// The words the level file and the snapshot restore (their readers are other subsystems). The
// root node is the level scene root of engine/game (kLevelSceneRoot).
struct LevelGlobals {
  vdk::be_u32 render_level_word;
  vdk::be_u32 root_word_b;
  vdk::be_u32 root_word_c;
  vdk::be_u32 incoming_root_node;
  vdk::be_u32 pending_root_a;
  vdk::be_u32 pending_root_c;
  vdk::be_u32 pending_word_d;
  vdk::be_u32 active_word_d;
  vdk::be_u32 word_e;
  vdk::be_u32 word_f;
  vdk::be_u32 word_g;
  vdk::be_u32 word_h;
  vdk::be_u32 word_i;
  vdk::be_u32 word_k;
  vdk::be_u32 word_l;
  vdk::be_u32 word_m;
  // The pending state word lies in the level transition's save area (kPendingStateWord).
  vdk::Pad<4> unused_40;
  vdk::be_u32 sound_object;
  vdk::be_u32 snapshot_body;
  vdk::be_u32 sound_id;
  vdk::be_u32 sound_count_a;  // references based in the snapshot
  vdk::be_u32 sound_count_b;  // references based in the level file
  vdk::be_u32 sound_offsets;  // address of the offsets
  vdk::be_u8 byte_j;
  vdk::be_u8 byte_n;
  vdk::be_u8 sound_object_found;
  vdk::Pad<1> unused_5f;
};
VDK_RECORD_SIZE(LevelGlobals, 96);
inline constexpr vdk::GuestPtr<LevelGlobals> kLevelGlobals{placed::kLevelGlobals.first};
static_assert(sizeof(LevelGlobals) <= placed::kLevelGlobals.size);
inline constexpr uint32_t kLevelRecord192 = placed::kLevelRecord192.first;
inline constexpr uint32_t kLevelRecord192Bytes = placed::kLevelRecord192.size;

// The scene nodes moved under the incoming root by a load with a level file.
inline constexpr uint32_t kRelinkedNodeSlots = 256;
struct RelinkedNodes {
  vdk::be_u32 count;
  vdk::be_u32 nodes[kRelinkedNodeSlots];
};
VDK_RECORD_SIZE(RelinkedNodes, 4 + 4 * 256);
inline constexpr vdk::GuestPtr<RelinkedNodes> kRelinkedNodes{placed::kRelinkedNodes.first};

// The loader callback: it runs the routine while the second guard word is 0.
struct LoaderCallback {
  vdk::be_u32 first_guard;
  vdk::be_u32 second_guard;
  vdk::be_u32 routine;
};
VDK_RECORD_SIZE(LoaderCallback, 12);
inline constexpr vdk::GuestPtr<LoaderCallback> kLoaderCallback{placed::kLoaderCallbackWords.first};

// The level transition's save area, which the commit of a seamless transition installs: the
// pending state word (the snapshot's, for the engine state block's +0x1B54), then the spare level
// information, which takes the level file's type-212 record at +0 (the player record list header)
// and its header word at +12 (for +0x5D8) while the previous level's file stays in memory.
inline constexpr uint32_t kPendingStateWord = engine::game::kStagedNamedRecordList.address();
inline constexpr uint32_t kSpareLevelInfo = engine::game::kStagedPlayerRecords.address();
inline constexpr uint32_t kSpareLevelInfoBytes = 16;
static_assert(kSpareLevelInfo + 12 == engine::game::kStagedViewParameterRecords.address());
static_assert(kPendingStateWord + 4 == kSpareLevelInfo);

// The level table block's +0x18, +0x00 and +0x04 from before a load.
struct PreviousLevelTableWords {
  vdk::be_u32 word_18;
  vdk::be_u32 word_00;
  vdk::be_u32 word_04;
};
VDK_RECORD_SIZE(PreviousLevelTableWords, 12);
inline constexpr vdk::GuestPtr<PreviousLevelTableWords> kPreviousLevelTableWords{
    placed::kPreviousLevelTableWords.first};

struct LoaderWords {
  vdk::be_u32 load_count;
  vdk::be_u32 reference_tick;     // milliseconds
  vdk::be_u32 after_ten_seconds;  // 0 or 1
  vdk::be_u32 skip_loading_screen_once;
  vdk::be_u32 short_loading_screen;
};
VDK_RECORD_SIZE(LoaderWords, 20);
inline constexpr vdk::GuestPtr<LoaderWords> kLoaderWords{placed::kLoaderWords.first};

// The loader's own resource table, filled while a level loads: count resources, the address of
// their pointers and the address of one byte per resource (non-zero: its part geometry goes with
// the level's flagged release).
struct LevelResourceTable {
  vdk::be_u32 count;
  vdk::be_u32 resources;
  vdk::be_u32 flags;
};
VDK_RECORD_SIZE(LevelResourceTable, 12);
inline constexpr vdk::GuestPtr<LevelResourceTable> kLevelResourceTable{
    placed::kLevelResourceTable.first};
// More entries than any level holds: a count past it is taken as this many.
inline constexpr uint32_t kLevelResourceTableLimit = 16384;

// The resource handlers the boot registers: count entries (at most kResourceHandlerSlots), each
// the owner kinds of the scene nodes whose meshes it lists and the handler's number.
inline constexpr uint32_t kResourceHandlerSlots = 4;
struct ResourceHandlerEntry {
  vdk::be_u32 owner_kinds;  // a node is the handler's when its owner kind has one of these bits
  vdk::be_u32 handler;      // kResourceHandler...
};
VDK_RECORD_SIZE(ResourceHandlerEntry, 8);
struct ResourceHandlerTable {
  vdk::be_u32 count;
  ResourceHandlerEntry entries[kResourceHandlerSlots];
};
VDK_RECORD_SIZE(ResourceHandlerTable, 36);
static_assert(sizeof(ResourceHandlerTable) <= placed::kResourceHandlerTable.size);
inline constexpr vdk::GuestPtr<ResourceHandlerTable> kResourceHandlerTable{
    placed::kResourceHandlerTable.first};
// The handlers: the owner is a mesh; the owner's word +0 is a mesh; the owner is a model (its
// level table's meshes); the owner's word +0 is a model.
inline constexpr uint32_t kResourceHandlerMesh = 0;
inline constexpr uint32_t kResourceHandlerMeshCell = 1;
inline constexpr uint32_t kResourceHandlerModel = 2;
inline constexpr uint32_t kResourceHandlerModelCell = 3;

}  // namespace tavo::resource::level
