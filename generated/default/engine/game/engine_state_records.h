// The engine state block: the engine's one global state record (0x1B64 bytes at 0x82C06220).
// Code reaches its fields by absolute address or as offsets from the block's start; both name the
// same storage, so by-address constants elsewhere derive from this record's offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::game {

// A level name field: at most 29 characters and the terminator.
inline constexpr uint32_t kLevelNameFieldBytes = 30;
inline constexpr uint32_t kLevelNameTableSlots = 150;
// The short names of the random level pairs: 12 bytes each, 30 pairs.
inline constexpr uint32_t kPairNameBytes = 12;
inline constexpr uint32_t kPairNameSlots = 30;
inline constexpr uint32_t kViewSlotCount = 5;
inline constexpr uint32_t kPlayerViewSlots = 4;
// The game's copy of a renderer view record, as the view slots keep it.
inline constexpr uint32_t kViewRecordCopyBytes = 112;

// A list header of the engine: first node, last node, node count.
struct EngineListHeader {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(EngineListHeader, 12);

// The pair a renderer view keeps a pointer to: a camera word and a float.
struct ViewCameraCell {
  vdk::be_u32 camera;
  vdk::be_f32 value;
};
VDK_RECORD_SIZE(ViewCameraCell, 8);

struct EngineStateBlock {
  vdk::be_u8 engine_mode;  // 1..11; 0 only before module initialisation
  vdk::be_u8 current_level_name[kLevelNameFieldBytes];
  vdk::be_u8 next_level_name[kLevelNameFieldBytes];   // empty when no level change is asked for
  vdk::be_u8 start_level_name[kLevelNameFieldBytes];  // the level the launch option names
  vdk::be_u8 front_end_hold;                    // non-zero: the front end skips its frame step
  vdk::be_u8 boot_marker;                       // 255 after boot
  vdk::Pad<3> reserved_05d;
  vdk::be_u32 engine_flags;  // the feature bits SetEngineFlag sets and clears
  // The frame clock group.
  vdk::be_u32 frame_counter;
  vdk::be_u16 clock_stopwatch;  // the id of the clock's stopwatch (kind 1)
  vdk::Pad<2> reserved_06a;
  vdk::be_u32 game_time_ms;
  vdk::be_u32 last_frame_ms;
  // Counter p (2..15) at index p; ClockRestart sets index 0 to 1.
  vdk::be_u32 frame_phase_counters[16];
  vdk::be_u32 smoothed_frame_ms;
  vdk::be_u32 paused_game_time_ms;
  vdk::be_f32 frame_time_scale;
  // Stopwatch counts as the stopwatch service writes them: the low word, then the high word.
  vdk::be_u32 last_elapsed_count[2];    // the count at the last tick
  vdk::be_u32 paused_elapsed_count[2];  // the count ClockPause saved
  vdk::be_u32 ticks_per_ms;
  // The view layout.
  vdk::be_u8 player_view_count;  // 1..4
  vdk::be_u8 view_columns;
  vdk::be_u8 view_stretch;
  vdk::Pad<1> reserved_0d7;
  vdk::be_u32 player_objects[kPlayerViewSlots];
  vdk::be_u16 view_group;
  vdk::be_u16 primary_view_ids[kViewSlotCount];
  vdk::be_u8 primary_views[kViewSlotCount][kViewRecordCopyBytes];
  vdk::be_u32 applied_primary_cameras[kViewSlotCount];
  vdk::be_u16 secondary_view_ids[kViewSlotCount];
  vdk::Pad<2> reserved_342;
  vdk::be_u8 secondary_views[kViewSlotCount][kViewRecordCopyBytes];
  ViewCameraCell secondary_camera_cells[kViewSlotCount];
  vdk::be_u32 slot_cameras[kViewSlotCount];
  ViewCameraCell primary_camera_cells[kViewSlotCount];
  vdk::be_u32 view_parameter_records;  // five 16-byte records, by slot
  // The engine's object lists and scene references.
  EngineListHeader drawn_objects;
  EngineListHeader level_objects;
  EngineListHeader fixed_objects;
  vdk::be_u32 player_records[3];  // the first word: the first player record (the focus record)
  vdk::be_ptr<scene::SceneNode> reference_node;
  vdk::be_ptr<scene::SceneNode> inset_node;
  vdk::be_u32 world_table_word;
  vdk::be_u32 level_folder_list;
  transform::Transform saved_focus_transform;
  transform::Transform saved_reference_transform;
  vdk::be_u32 entry_word;  // entry number N in the upper 16 bits, M in the lower 16
  vdk::be_u8 pause_byte;   // 1 while the game is paused
  vdk::Pad<1> reserved_6c9;
  vdk::be_u8 second_pause_state;
  vdk::Pad<1> reserved_6cb;
  vdk::be_u8 text_option;
  vdk::be_u8 level_names[kLevelNameTableSlots][kLevelNameFieldBytes];
  vdk::be_u8 pair_first_names[kPairNameSlots][kPairNameBytes];
  vdk::be_u8 pair_second_names[kPairNameSlots][kPairNameBytes];
  vdk::be_u8 name_pair_count;
  vdk::be_u8 level_name_count;  // valid entries of level_names (0..150)
  vdk::be_u8 current_level_index;
  vdk::be_u8 level_value_a;
  vdk::be_u8 level_value_b;
  vdk::be_u8 level_value_c;
  vdk::be_u8 level_value_d;
  vdk::be_u8 game_language;  // 0 French, 1 English, 2 Spanish, 3 Italian, 4 German
  vdk::be_u8 world_table_byte_b;
  vdk::be_u8 start_paused;  // 1 when the level started with the frame clock paused
  vdk::be_u8 focus_transforms_saved;
  vdk::be_u8 follow_check;
  vdk::be_u8 wake_threshold;
  vdk::Pad<2> reserved_1b3e;
  vdk::be_u32 level_value_e;
  vdk::be_u32 level_value_f;
  vdk::be_u32 level_value_g;
  vdk::be_u32 level_value_h;
  vdk::be_u32 transition_list_head;  // elements hold the next element at +4
  vdk::be_u32 named_record_list;
  vdk::be_ptr<scene::SceneNode> dormant_root;
  vdk::be_ptr<scene::SceneNode> level_object_root;
  vdk::be_ptr<scene::SceneNode> global_root;
};
VDK_RECORD_SIZE(EngineStateBlock, 0x1B64);
VDK_RECORD_OFFSET(EngineStateBlock, current_level_name, 0x001);
VDK_RECORD_OFFSET(EngineStateBlock, next_level_name, 0x01F);
VDK_RECORD_OFFSET(EngineStateBlock, start_level_name, 0x03D);
VDK_RECORD_OFFSET(EngineStateBlock, front_end_hold, 0x05B);
VDK_RECORD_OFFSET(EngineStateBlock, engine_flags, 0x060);
VDK_RECORD_OFFSET(EngineStateBlock, frame_counter, 0x064);
VDK_RECORD_OFFSET(EngineStateBlock, clock_stopwatch, 0x068);
VDK_RECORD_OFFSET(EngineStateBlock, game_time_ms, 0x06C);
VDK_RECORD_OFFSET(EngineStateBlock, last_frame_ms, 0x070);
VDK_RECORD_OFFSET(EngineStateBlock, frame_phase_counters, 0x074);
VDK_RECORD_OFFSET(EngineStateBlock, smoothed_frame_ms, 0x0B4);
VDK_RECORD_OFFSET(EngineStateBlock, paused_game_time_ms, 0x0B8);
VDK_RECORD_OFFSET(EngineStateBlock, frame_time_scale, 0x0BC);
VDK_RECORD_OFFSET(EngineStateBlock, last_elapsed_count, 0x0C0);
VDK_RECORD_OFFSET(EngineStateBlock, paused_elapsed_count, 0x0C8);
VDK_RECORD_OFFSET(EngineStateBlock, ticks_per_ms, 0x0D0);
VDK_RECORD_OFFSET(EngineStateBlock, player_view_count, 0x0D4);
VDK_RECORD_OFFSET(EngineStateBlock, view_columns, 0x0D5);
VDK_RECORD_OFFSET(EngineStateBlock, player_objects, 0x0D8);
VDK_RECORD_OFFSET(EngineStateBlock, view_group, 0x0E8);
VDK_RECORD_OFFSET(EngineStateBlock, primary_view_ids, 0x0EA);
VDK_RECORD_OFFSET(EngineStateBlock, primary_views, 0x0F4);
VDK_RECORD_OFFSET(EngineStateBlock, applied_primary_cameras, 0x324);
VDK_RECORD_OFFSET(EngineStateBlock, secondary_view_ids, 0x338);
VDK_RECORD_OFFSET(EngineStateBlock, secondary_views, 0x344);
VDK_RECORD_OFFSET(EngineStateBlock, secondary_camera_cells, 0x574);
VDK_RECORD_OFFSET(EngineStateBlock, slot_cameras, 0x59C);
VDK_RECORD_OFFSET(EngineStateBlock, primary_camera_cells, 0x5B0);
VDK_RECORD_OFFSET(EngineStateBlock, view_parameter_records, 0x5D8);
VDK_RECORD_OFFSET(EngineStateBlock, drawn_objects, 0x5DC);
VDK_RECORD_OFFSET(EngineStateBlock, level_objects, 0x5E8);
VDK_RECORD_OFFSET(EngineStateBlock, fixed_objects, 0x5F4);
VDK_RECORD_OFFSET(EngineStateBlock, player_records, 0x600);
VDK_RECORD_OFFSET(EngineStateBlock, reference_node, 0x60C);
VDK_RECORD_OFFSET(EngineStateBlock, inset_node, 0x610);
VDK_RECORD_OFFSET(EngineStateBlock, world_table_word, 0x614);
VDK_RECORD_OFFSET(EngineStateBlock, level_folder_list, 0x618);
VDK_RECORD_OFFSET(EngineStateBlock, saved_focus_transform, 0x61C);
VDK_RECORD_OFFSET(EngineStateBlock, saved_reference_transform, 0x670);
VDK_RECORD_OFFSET(EngineStateBlock, entry_word, 0x6C4);
VDK_RECORD_OFFSET(EngineStateBlock, pause_byte, 0x6C8);
VDK_RECORD_OFFSET(EngineStateBlock, second_pause_state, 0x6CA);
VDK_RECORD_OFFSET(EngineStateBlock, text_option, 0x6CC);
VDK_RECORD_OFFSET(EngineStateBlock, level_names, 0x6CD);
VDK_RECORD_OFFSET(EngineStateBlock, pair_first_names, 0x1861);
VDK_RECORD_OFFSET(EngineStateBlock, pair_second_names, 0x19C9);
VDK_RECORD_OFFSET(EngineStateBlock, name_pair_count, 0x1B31);
VDK_RECORD_OFFSET(EngineStateBlock, level_name_count, 0x1B32);
VDK_RECORD_OFFSET(EngineStateBlock, current_level_index, 0x1B33);
VDK_RECORD_OFFSET(EngineStateBlock, level_value_a, 0x1B34);
VDK_RECORD_OFFSET(EngineStateBlock, game_language, 0x1B38);
VDK_RECORD_OFFSET(EngineStateBlock, start_paused, 0x1B3A);
VDK_RECORD_OFFSET(EngineStateBlock, focus_transforms_saved, 0x1B3B);
VDK_RECORD_OFFSET(EngineStateBlock, follow_check, 0x1B3C);
VDK_RECORD_OFFSET(EngineStateBlock, wake_threshold, 0x1B3D);
VDK_RECORD_OFFSET(EngineStateBlock, level_value_e, 0x1B40);
VDK_RECORD_OFFSET(EngineStateBlock, transition_list_head, 0x1B50);
VDK_RECORD_OFFSET(EngineStateBlock, named_record_list, 0x1B54);
VDK_RECORD_OFFSET(EngineStateBlock, dormant_root, 0x1B58);
VDK_RECORD_OFFSET(EngineStateBlock, level_object_root, 0x1B5C);
VDK_RECORD_OFFSET(EngineStateBlock, global_root, 0x1B60);

inline constexpr uint32_t kEngineStateAddress = 0x82C06220;
inline constexpr vdk::GuestPtr<EngineStateBlock> kEngineStateBlock{kEngineStateAddress};

// The guest address of a field of the engine state block, for code that passes fields by address:
//   EngineStateFieldAddress(offsetof(EngineStateBlock, next_level_name))
constexpr uint32_t EngineStateFieldAddress(size_t offset) {
  return kEngineStateAddress + static_cast<uint32_t>(offset);
}
// The same as a typed pointer:
//   inline constexpr auto kPauseByte = EngineStateField<vdk::be_u8>(
//       offsetof(EngineStateBlock, pause_byte));
template <typename T>
constexpr vdk::GuestPtr<T> EngineStateField(size_t offset) {
  return vdk::GuestPtr<T>{EngineStateFieldAddress(offset)};
}

// The running level's two scene roots: the global root (the objects taking part in the world)
// and the dormant root (the objects parked by the sector pass).
inline constexpr auto kGlobalRootNode =
    EngineStateField<vdk::be_ptr<scene::SceneNode>>(offsetof(EngineStateBlock, global_root));
inline constexpr auto kDormantRootNode =
    EngineStateField<vdk::be_ptr<scene::SceneNode>>(offsetof(EngineStateBlock, dormant_root));

// ---- Fields of the block by the names their readers give them -------------------------------

// The frame-time count of the engine state block (+0xB4): the time units of the last frame.
inline constexpr auto kFrameTimeCount =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, smoothed_frame_ms));
// The tick length of the engine state block (+0xBC): the time of one frame tick.
inline constexpr auto kFrameTickLength =
    EngineStateField<vdk::be_f32>(offsetof(EngineStateBlock, frame_time_scale));

// The scene root below which the level morph updates and resets its animated models (the engine
// state block's +0x1B5C).
inline constexpr auto kMorphSceneRoot =
    EngineStateField<vdk::be_ptr<scene::SceneNode>>(offsetof(EngineStateBlock, level_object_root));

// The player view count and view columns (+0xD4, +0xD5).
inline constexpr auto kPlayerViewCount =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, player_view_count));
// The text language byte and the byte after it.
inline constexpr auto kTextLanguage =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, game_language));
inline constexpr auto kTextLanguageNext =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, world_table_byte_b));
// The state node list: the count byte (shared with the player view count) and four node words.
inline constexpr auto kStateNodeCount = kPlayerViewCount;
inline constexpr auto kStateNodeList =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, player_objects));
inline constexpr uint32_t kStateNodeCapacity = 4;
// The engine text table (the language entries): the address of an array of 40-byte records,
// each with a text at +20.
inline constexpr auto kEngineTextTable =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, world_table_word));
inline constexpr uint32_t kEngineTextStride = 40;
inline constexpr uint32_t kEngineTextOffset = 20;
inline constexpr auto kViewColumns =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, view_columns));
// The engine state block's half-word +0xE8: the view group the screen gauges lay themselves out on.
inline constexpr auto kGaugeViewGroup =
    EngineStateField<vdk::be_u16>(offsetof(EngineStateBlock, view_group));
// The engine state block's word +0x60C: the second object a level restart places, which the
// script built-ins read as the engine's focus record (0: none).
inline constexpr auto kFocusRecord =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, reference_node));
// A byte scripts set (through a procedure) and the main loop reads.
inline constexpr auto kScriptEngineByte =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, follow_check));
// The engine state block's pause byte (+0x6C8) and the script pause flag (+0x1B3A), which a
// script operation sets while it holds the clock.
inline constexpr auto kPauseByte =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, pause_byte));
inline constexpr auto kScriptPauseFlag =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, start_paused));
// Bytes +0x1B34 to +0x1B37 of the engine state block that scripts set and read back: two values
// and a third, and the guard (non-zero: the two values are not stored and read back as 0).
inline constexpr auto kScriptStateByteA =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, level_value_a));
inline constexpr auto kScriptStateByteB =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, level_value_b));
inline constexpr auto kScriptStateByteC =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, level_value_c));
inline constexpr auto kScriptStateGuard =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, level_value_d));

// Word +100 of the engine state block: the engine frame counter, whose bit 0 also lets the object
// drawing show objects whose node has lighting mode 4.
inline constexpr auto kEngineFrameCounter =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, frame_counter));

}  // namespace tavo::engine::game
