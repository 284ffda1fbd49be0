// The walks over the scene tree that decide which objects update in a frame, each node's
// transform pushed on the scene transform stack while it updates.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Updates the awake objects under the node (once per frame each): children of an ordinary
// object only for the first player's current object, children of a group object last to first
// (the group object itself is not updated); the anchor gets its out-of-range bit cleared
// instead of computed. The position is passed on to the nested walks only.
inline constexpr vdk::guest::Entry<0x8210E948,
                                   void(uint32_t node, uint32_t anchor, uint32_t position)>
    kUpdateObjectTree;
// Updates the awake group objects at the front of the root's children, stopping at the first
// awake object that is not a group object; the anchor is view slot 0's designated object.
inline constexpr vdk::guest::Entry<0x8210EB88, void(uint32_t root)> kPrepareObjectTree;
// Updates the parkable objects of the subtree; the flag tells the children whether their
// parent took part in the frame.
inline constexpr vdk::guest::Entry<0x8210ECC0, void(uint32_t node, uint8_t flag)>
    kUpdateObjectSubtree;

}  // namespace tavo::engine::game
