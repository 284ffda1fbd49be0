// Entries of other parts of this module that the sector pass and the game-state update call,
// declared here until their own headers land.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Owner: world sequencing, the child-list operations (share D). Return the new child count.
inline constexpr vdk::guest::Entry<0x821029F8, uint32_t(uint32_t parent, uint32_t node)>
    kAppendChildNode;
inline constexpr vdk::guest::Entry<0x82102AC8, uint32_t(uint32_t parent, uint32_t node)>
    kPrependChildNode;

}  // namespace tavo::engine::game
