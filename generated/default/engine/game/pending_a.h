// Entries of this module whose bodies come with other topics of the game entry module (boot,
// level load and set-up, game-state update, view drawing, object placement, view slots).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Module initialisation and the engine boot (B, module initialisation and engine boot).
inline constexpr vdk::guest::Entry<0x82100550, void()> kInitEngineModules;
inline constexpr vdk::guest::Entry<0x82100330, void()> kBootEngine;
// The start level's load, the level load, the object and scene set-up and the level unload (C).
inline constexpr vdk::guest::Entry<0x82101948, void()> kLoadStartLevel;
inline constexpr vdk::guest::Entry<0x821014F0, void()> kLoadLevel;
inline constexpr vdk::guest::Entry<0x82101228, void()> kSetUpLevelObjects;
inline constexpr vdk::guest::Entry<0x82100BB8, void()> kUnloadLevel;
// The game-state update callback (G) and the per-view drawing callback (E).
inline constexpr vdk::guest::Entry<0x8210FA88, void(uint32_t unused)> kGameStateUpdate;
inline constexpr vdk::guest::Entry<0x8210DF38, void(uint32_t view)> kDrawView;
// The object placement's reset (F).
inline constexpr vdk::guest::Entry<0x8210EEB0, void()> kResetObjectPlacement;
// The view cameras' re-application and the secondary views' release at its second entry (H).
inline constexpr vdk::guest::Entry<0x82110468, void()> kReapplyViewCameras;
inline constexpr vdk::guest::Entry<0x82110B70, void()> kReleaseSecondaryViewsEntry;

}  // namespace tavo::engine::game
