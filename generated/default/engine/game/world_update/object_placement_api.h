// Object node placement under the roots and the sector operations of the world update.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Reparents the node under the world root, keeping its world placement (first or last child by
// the byte +0x28 of its object's descriptor).
inline constexpr vdk::guest::Entry<0x8210EDE0, void(uint32_t node)> kAttachObjectNodeToRoot;
// Moves the object children of the group objects at the front of the root's children to the
// end of the root's children, keeping their world placement.
inline constexpr vdk::guest::Entry<0x8210EDF8, void(uint32_t root)> kFlattenGroupChildren;
// Moves the first player's object children under the world root, then flattens the group
// objects of the world root and of the dormant root.
inline constexpr vdk::guest::Entry<0x8210EEB0, void()> kResetObjectPlacement;
// The number of objects listed in the sector whose descriptor has the parkable bit 0x02.
inline constexpr vdk::guest::Entry<0x8210EF38, uint32_t(uint32_t sector)> kCountParkableObjects;
// The parkable objects of the first player's sector and of its linked sectors (an object listed
// in two of them counts twice). Also CountFlaggedObjects.
inline constexpr vdk::guest::Entry<0x8210EF80, uint32_t()> kCountPlayerAreaObjects;
inline constexpr auto kCountFlaggedObjects = kCountPlayerAreaObjects;
// 1 for an awake object node whose parent or grandparent is the world root, else 0.
inline constexpr vdk::guest::Entry<0x8210EFF8, uint32_t(uint32_t node)> kIsObjectActiveUnderRoot;
// Commits the requested visibility of every sector on the sector layer's changed list.
inline constexpr vdk::guest::Entry<0x8210E178, void()> kCommitSectorStates;
// Reached through the image's function tables: releases an object's script record and detaches
// its animation.
inline constexpr vdk::guest::Entry<0x8210E428, void(uint32_t node)> kReleaseObjectLinks;
// Reached through the image's function tables: moves the object into the sector of the node its
// body record links and files both in their sectors.
inline constexpr vdk::guest::Entry<0x8210E490, void(uint32_t node)> kSyncLinkedObjectSector;

}  // namespace tavo::engine::game
