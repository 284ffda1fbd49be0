// The level's set-up, restart and unload steps, the subtree mask bits and the refresh of the
// flagged objects.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Brings the loaded level's objects and scene to their start state (end of every level load,
// and engine mode 7 on its own).
inline constexpr vdk::guest::Entry<0x82101228, void()> kSetUpLevelObjects;
// Puts the running level back to its loaded state: sounds stopped, the restart group's saved
// values, transforms, views, controls, effects and the clock reset (also LevelStartStep,
// ResetLevelStep, RunLevelTeardownStep, RestartLevel; named apart from the object layer's
// kRestartLevel).
inline constexpr vdk::guest::Entry<0x82100F60, void()> kRestartRunningLevel;
inline constexpr auto kLevelStartStep = kRestartRunningLevel;
// Takes the level down at its end (engine modes 2 and 6), keeping the carried-over objects.
inline constexpr vdk::guest::Entry<0x82100BB8, void()> kUnloadLevel;
// For the node and every descendant: mask word (+44) |= 0xEE7FFFFF.
inline constexpr vdk::guest::Entry<0x82100B60, void(uint32_t node)> kSetSubtreeMaskBits;
// Runs the two per-object script steps on the flagged objects of the engine's object-entry list
// and of the global root's children when flag is 0; flag 1 changes nothing.
inline constexpr vdk::guest::Entry<0x82100E58, void(uint32_t flag)> kRefreshFlaggedObjects;
// RefreshFlaggedObjects(0) and RefreshFlaggedObjects(1), reached through the image's pointers.
inline constexpr vdk::guest::Entry<0x82100F50, void()> kRefreshFlaggedObjectsA;
inline constexpr vdk::guest::Entry<0x82100F58, void()> kRefreshFlaggedObjectsB;

// The entry of the child append (kAppendChildNode, the same code) that the unload step calls to
// put the kept nodes back under the global root.
inline constexpr vdk::guest::Entry<0x82100998, uint32_t(uint32_t parent, uint32_t node)>
    kAppendChildNodeForUnload;

}  // namespace tavo::engine::game
