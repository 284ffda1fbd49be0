// Globals of the game's entry and world sequencing that other subsystems read. The engine state
// block's fields, by the names their readers give them, are in engine_state_records.h.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::game {

// The root scene node of the loaded level (written by the level-data loader); its direct
// children include the level's volume nodes.
inline constexpr vdk::GuestPtr<vdk::be_ptr<scene::SceneNode>> kLevelSceneRoot{0x82C060A4};

// The view cycle counter: non-zero while a view cycle runs.
inline constexpr vdk::GuestPtr<vdk::be_u8> kViewCycleCounter{0x82876158};
// System bytes the script conditions read: one beside the loading-screen flag, one of the front
// end's and one of the scene layer's.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSystemByteA{0x82875E0A};
inline constexpr vdk::GuestPtr<vdk::be_u8> kFrontEndStateByte{0x8287615C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSceneStateByte{0x82B3C6AE};

// The loading-screen flag: frames wanted until a script ends the loading screen.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLoadingScreenFlag{0x82875E09};
// The level-transition flag: set when a level's loading frames begin, cleared when the
// transition is committed.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLevelTransitionFlag{0x82875E0C};
// The current memory phase (0, 1 or 2).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentMemoryPhase{0x82875DF8};
// The level variant mask: the mask bit of the variant the main loop selected (16 bits).
inline constexpr vdk::GuestPtr<vdk::be_u16> kVariantMask{0x82875DF4};
// The lowest level the letterbox bars may reach, 1 to 100 (initial value from the image).
inline constexpr vdk::GuestPtr<vdk::be_s32> kLetterboxFloor{0x82837034};

// The index (0 to 4) of the view slot being drawn.
inline constexpr vdk::GuestPtr<vdk::be_u8> kCurrentViewSlot{0x82875A70};
// The byte that says the object shader parameters of the render context are in use; the
// marked-node pass clears it and puts it back, the scene colour block's enable byte.
inline constexpr vdk::GuestPtr<vdk::be_u8> kObjectShaderParamsSaved{0x82B397B4};

// The launch option word, which TestLaunchOption reads (0 unless a launch option sets bits).
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchOptionWord{placed::kLaunchOptionWord.first};

}  // namespace tavo::engine::game
