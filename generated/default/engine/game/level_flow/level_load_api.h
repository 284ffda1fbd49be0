// The level-load step: the first level of the front-end start, the level data loaded while the
// engine state that must survive the loader is kept, the scene's local transforms recorded for
// restarts, and the engine services reset for the new level.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The host's observer of the level steps: told at the end of every level load (kLoadLevel) and of
// every level unload (kUnloadLevel), on the thread that ran the step. None by default; setting
// nullptr removes it.
enum class LevelStep : uint8_t { kLoaded, kUnloaded };
using LevelStepObserver = void (*)(LevelStep step);
void SetLevelStepObserver(LevelStepObserver observer);

// Loads the level the current level name names and brings it to a running state.
inline constexpr vdk::guest::Entry<0x821014F0, void()> kLoadLevel;
// Also LevelLoadStep.
inline constexpr auto kLevelLoadStep = kLoadLevel;
// The front-end start: the next level name (or the start level name) becomes the current level,
// which is loaded with the engine mode 5.
inline constexpr vdk::guest::Entry<0x82101948, void()> kLoadStartLevel;
// Runs the level-data loader for the current level name and puts back the engine state the
// loader must not change (names, clock group, level values, mode, folder list, view cameras).
inline constexpr vdk::guest::Entry<0x82100608, void()> kLoadLevelDataKeepingState;
// Empties the transform snapshot table and records the level scene root's tree.
inline constexpr vdk::guest::Entry<0x82100B18, void()> kSnapshotSceneTransforms;
// Records the node's local transform (unless its flag word has bit 0x4) and recurses into its
// children.
inline constexpr vdk::guest::Entry<0x82100A98, void(uint32_t node)> kSnapshotNodeTransforms;

}  // namespace tavo::engine::game
