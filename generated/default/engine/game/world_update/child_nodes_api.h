// The scene-node list operations of the world sequencing: a node moved under a new parent as its
// last or first child. The image has several entries with identical code for each.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

namespace tavo::engine::game {

// Detaches the node from its parent and siblings and appends it as the parent's last child;
// returns the parent's new child count.
inline constexpr vdk::guest::Entry<0x821029F8, uint32_t(uint32_t parent, uint32_t node)>
    kAppendChildNode;
inline constexpr vdk::guest::EntrySet<kAppendChildNode, 0x821039C8, 0x8210E1E8, 0x82100998>
    kAppendChildNodes;
// Detaches the node and inserts it as the parent's first child; returns the new child count.
inline constexpr vdk::guest::Entry<0x82102AC8, uint32_t(uint32_t parent, uint32_t node)>
    kPrependChildNode;
inline constexpr vdk::guest::EntrySet<kPrependChildNode, 0x8210E2B8> kPrependChildNodes;

}  // namespace tavo::engine::game
