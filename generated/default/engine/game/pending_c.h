// Entries and globals of other parts of this module that the level load, set-up and unload
// call, declared here until their owners' headers carry them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// Display globals (owner: the display set-up): the main view-group number.
inline constexpr vdk::guest::Entry<0x828067F8, uint32_t()> kGetMainViewGroup;
// Level loop (owner: the level loop): the level-end reset of the object lists.
inline constexpr vdk::guest::Entry<0x820FFB18, void()> kResetLevelObjects;
// Level loop's global: non-zero: a level start pauses the frame clock (written by the
// level-data loader).
inline constexpr vdk::GuestPtr<vdk::be_u8> kStartPausedFlag{0x82875ACA};
// Game main (owner: the game main): launch option word D, 1 when launch option D is present.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLaunchOptionWordD{0x829A3E80};
// Boot (owner: the engine boot): the boot byte, 255 after the boot and every level load.
inline constexpr vdk::GuestPtr<vdk::be_u8> kBootByte{0x82C05F40};
// Seamless transition (owner: the level transition): parks the old level; installs the staged one.
inline constexpr vdk::guest::Entry<0x82103AE0, void()> kPrepareLevelTransition;
inline constexpr vdk::guest::Entry<0x82103D98, void()> kCommitLevelTransition;
// World sequencing (owner: the child-node operations): the append entry the unload step calls;
// detaches the node and appends it as the parent's last child, returning the new child count.
inline constexpr vdk::guest::Entry<0x82100998, uint32_t(uint32_t parent, uint32_t node)>
    kAppendChildNodeForUnload;
// Object placement (owner: the object placement): resets the placement state.
inline constexpr vdk::guest::Entry<0x8210EEB0, void()> kResetObjectPlacement;
// View slots and player views (owner: the view slots and the player views).
inline constexpr vdk::guest::Entry<0x821101E8, void()> kApplyPlayerCameras;
inline constexpr vdk::guest::Entry<0x82110468, void()> kReapplyViewCameras;
inline constexpr vdk::guest::Entry<0x82110BF8, void()> kResetPlayerViews;

}  // namespace tavo::engine::game
