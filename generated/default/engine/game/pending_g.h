// Entries of other parts of this module that the sector pass and the game-state update call,
// declared here until their own headers land.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// Owner: the object tree walks (share F).
inline constexpr vdk::guest::Entry<0x8210EB88, void(uint32_t root)> kPrepareObjectTree;
inline constexpr vdk::guest::Entry<0x8210E948,
                                   void(uint32_t node, uint32_t anchor, uint32_t position)>
    kUpdateObjectTree;
// Owner: the object placement and sector operations (share F).
inline constexpr vdk::guest::Entry<0x8210E178, void()> kCommitSectorStates;
// Owner: world sequencing, the child-list operations (share D). Return the new child count.
inline constexpr vdk::guest::Entry<0x821029F8, uint32_t(uint32_t parent, uint32_t node)>
    kAppendChildNode;
inline constexpr vdk::guest::Entry<0x82102AC8, uint32_t(uint32_t parent, uint32_t node)>
    kPrependChildNode;
// Owner: the level-load step (share C). The sector of each player at the last sector pass.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPlayerSectorTable{0x82C06080};

}  // namespace tavo::engine::game
