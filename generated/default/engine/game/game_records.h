// Globals of the game's entry and world sequencing that other subsystems read.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/settings/volume_settings_records.h"
#include "placed_globals.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::game {

// The root scene node of the loaded level (written by the level-data loader); its direct
// children include the level's volume nodes.
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kLevelSceneRoot{0x82C060A4};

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

// Fields of the engine state block, from its record: the current level name
// (+1, a zero-terminated text), the player view count and view columns (+0xD4, +0xD5), and the
// entry word (+0x6C4: entry number N in the upper 16 bits, M in the lower 16).
inline constexpr uint32_t kCurrentLevelName = kCurrentLevelNameField.address();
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
inline constexpr auto kEntryWord = kEntryWordField;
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
// The view cycle counter: non-zero while a view cycle runs.
inline constexpr vdk::GuestPtr<vdk::be_u8> kViewCycleCounter{0x82876158};
// System bytes the script conditions read: one beside the loading-screen flag, one of the front
// end's and one of the scene layer's.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSystemByteA{0x82875E0A};
inline constexpr vdk::GuestPtr<vdk::be_u8> kFrontEndStateByte{0x8287615C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSceneStateByte{0x82B3C6AE};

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

// The loading-screen flag: frames wanted until a script ends the loading screen.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLoadingScreenFlag{0x82875E09};
// The level-transition flag: set when a level's loading frames begin, cleared when the
// transition is committed.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLevelTransitionFlag{0x82875E0C};
// The current memory phase (0, 1 or 2).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentMemoryPhase{0x82875DF8};
// The level variant mask: the mask bit of the variant the main loop selected (16 bits).
inline constexpr vdk::GuestPtr<vdk::be_u16> kVariantMask{0x82875DF4};
// Word 0 of the audio settings block (0x82BF73E0), stored unchanged.
inline constexpr auto kAudioSettingsWord0 = kAudioSettings.As<vdk::be_u32>();
// The lowest level the letterbox bars may reach, 1 to 100 (initial value from the image).
inline constexpr vdk::GuestPtr<vdk::be_s32> kLetterboxFloor{0x82837034};

// Word +100 of the engine state block: the engine frame counter, whose bit 0 also lets the object
// drawing show objects whose node has lighting mode 4.
inline constexpr auto kEngineFrameCounter =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, frame_counter));
// The index (0 to 4) of the view slot being drawn.
inline constexpr vdk::GuestPtr<vdk::be_u8> kCurrentViewSlot{0x82875A70};
// The byte that says the object shader parameters of the render context are in use; the
// marked-node pass clears it and puts it back, the scene colour block's enable byte.
inline constexpr vdk::GuestPtr<vdk::be_u8> kObjectShaderParamsSaved{0x82B397B4};

// The launch option word, which TestLaunchOption reads (0 unless a launch option sets bits).
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchOptionWord{placed::kLaunchOptionWord.first};

}  // namespace tavo::engine::game
