// A game object's channel entries, collision sets and zones: what other subsystems call. The
// "kind" (channel) 0 .. 3 selects one of the slot record's four value lists, index chains and
// slot-state words; kinds 4 and above have none. Functions taking a node read its game object
// from the node's owner word.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_zones_records.h"

namespace tavo::engine::objects {

using vdk::guest::Entry;
using IndexedListPtr = vdk::GuestPtr<IndexedList>;

// ---- Value lists, index chains and slot states ---------------------------------------------

// The u16 at +4 of a chain element (also read from list items).
inline constexpr Entry<0x8212C3F0, uint16_t(uint32_t element)> kGetItemIndex;
// The value of the item at the position in the kind's list; 0 for a position the list does not
// hold.
inline constexpr Entry<0x8212C3F8, uint32_t(uint8_t kind, uint16_t position, uint32_t node)>
    kGetListItemValue;
// The kind's item count, 0 without a list. Also GetChannelEntryCount.
inline constexpr Entry<0x8212C5A0, int32_t(uint8_t kind, uint32_t node)> kGetSlotListCount;
// Gives the list the indices 0 .. n - 1 in order, inserting items of value 0 where indices are
// missing; 1 when the count differed from n on entry (a surplus is reported as error 64).
inline constexpr Entry<0x8212C940, uint32_t(uint32_t list, uint32_t n)> kEnsureListIndices;
inline constexpr Entry<0x8212C2F8, void(uint32_t list, uint32_t item)> kInsertListItemByIndex;
// The slot's two-bit state (0 default, 1 active, 2 and 3 inactive); 3 without a slot record.
// Also GetChannelMode.
inline constexpr Entry<0x8212CD10, uint8_t(uint8_t kind, uint32_t node, int16_t slot)>
    kGetSlotState;
// 1 without a slot record or when the kind's state word is 0. Also ChannelModesAllZero.
inline constexpr Entry<0x8212CD30, uint8_t(uint8_t kind, uint32_t node)> kHasNoSlotStates;
// The kind's index chain record (the channel's current value), 0 without.
inline constexpr Entry<0x8212C730, uint32_t(uint32_t kind, uint32_t node)>
    kGetChannelCurrentRecord;
// The value of the slot's item when the slot is active (state 1, or state 0 with the slot in the
// index chain), else 0. Also GetActiveSlotValue.
inline constexpr Entry<0x8212CD80, uint32_t(uint32_t node, uint32_t kind, uint8_t slot)>
    kGetChannelEntryValue;
// A zeroed 12-byte list item from the engine allocator. Also NewIndexedListItem.
inline constexpr Entry<0x8212C5E0, uint32_t()> kNewChannelNode;

// ---- Collision sets ----------------------------------------------------------------------------

// The first ten present collision items of the kind merged into the collision set; returns it.
inline constexpr Entry<0x8212DA88, uint32_t(uint32_t kind, uint32_t node, uint32_t set)>
    kBuildChannelCollisionSet;
// The same into the shared collision set (the word at 0x82C06070; the B form: at 0x82C06090).
inline constexpr Entry<0x8212E0F0, uint32_t(uint32_t channel, uint32_t node)>
    kGetObjectCollisionMesh;
inline constexpr Entry<0x8212E100, uint32_t(uint32_t channel, uint32_t node)>
    kGetObjectCollisionMeshB;

// The first surface word of the mesh's parts (triangle parts' surface, sphere and box elements'
// surfaces) that passes the key; 0 when none does. Key 0 passes every surface. Also
// ZoneHasFilteredElement, ItemMatchesKey.
inline constexpr Entry<0x8212C190, uint32_t(uint32_t mesh, uint16_t key)> kFindMatchingSurface;

// ---- Zone queries ------------------------------------------------------------------------------

// Non-zero when the node's object is zone-testable and its position, carried into the zone's
// space, lies inside the zone. Also IsNodeInsideZone.
inline constexpr Entry<0x8212C6B0, uint32_t(uint32_t zone, uint32_t transform, uint32_t node)>
    kObjectInZoneVolume;
// 1 when the zone placed by the transform touches one of the node's active touch zones (or its
// channel nodes' zones), the contact's material passing the filter (0: any).
inline constexpr Entry<0x8212CEB8,
                       uint8_t(uint32_t zone, uint32_t transform, uint32_t node, uint16_t filter)>
    kZoneTouchesObject;
// 1 when a touch zone of a (passing filter a) touches b (with filter b).
inline constexpr Entry<0x8212D430,
                       uint32_t(uint32_t a, uint16_t filter_a, uint32_t b, uint16_t filter_b)>
    kObjectTouchesObject;
// The objects of the node's volume and its neighbour volumes that the zone touches, appended at
// *count below the capacity. Also CollectObjectsTouchingZone.
inline constexpr Entry<0x8212DC70, void(uint32_t node, uint32_t zone, uint32_t transform,
                                        uint32_t out, uint16_t filter, int32_t capacity,
                                        uint32_t count)>
    kCollectZoneCandidatesA;
// The objects of those volumes that the node touches (ObjectTouchesObject with the two filters),
// at most the u16 the cell holds, which ends with how many were stored.
inline constexpr Entry<0x8212DF68, void(uint32_t node, uint32_t filter_a, uint32_t filter_b,
                                        uint32_t out, uint32_t count_cell)>
    kCollectZoneCandidatesB;
inline constexpr Entry<0x8212DEA0, void(uint32_t node, uint8_t channel, uint32_t out,
                                        uint16_t filter, int32_t capacity, uint32_t count)>
    kCollectObjectsTouchingChannelZone;

// The objects of the node's volume and of its first linked volumes that lie inside (touch) the
// zone placed by the transform, the node itself left out, into out at *count and up, below the
// capacity.
inline constexpr Entry<0x8212CB90, void(uint32_t node, uint32_t zone, uint32_t transform,
                                        uint32_t out, int32_t capacity, uint32_t count)>
    kCollectObjectsInZone;
// The zone of the node: mode 0 the active slot index - 1 of the kind (placed by the node's global
// transform), else channel index's node's zone (placed by that node). 0 without one.
inline constexpr Entry<0x8212D238, uint32_t(uint32_t node, uint8_t kind, uint8_t mode,
                                            uint8_t index, uint32_t transform_cell)>
    kGetObjectZone;
inline constexpr Entry<0x8212D918, void(uint32_t node, uint8_t channel, uint32_t out,
                                        int32_t capacity, uint32_t count)>
    kCollectObjectsInChannelZone;
// The objects inside (touching, with the material filter) the node's zone of the mode and index,
// at most the u16 the count cell holds on entry; the cell ends with how many were stored.
inline constexpr Entry<0x8212D9D8, void(uint32_t node, uint32_t mode, uint8_t index,
                                        uint32_t out, uint32_t count_cell)>
    kFindObjectsInZone;
inline constexpr Entry<0x8212E110, void(uint32_t node, uint32_t mode, uint8_t index,
                                        uint32_t out, uint32_t count_cell, uint32_t filter)>
    kFindObjectsTouchingZone;

// The channels' current values taken from the channel lists at the position of the object's
// current animation in its animation list (channel 1: the list node's value word).
inline constexpr Entry<0x8212C750, void(uint32_t node)> kSyncChannelsToAnimation;
// ObjectInZoneVolume with the zone of GetObjectZone (kind 0) of the holder.
inline constexpr Entry<0x8212D6E0,
                       uint32_t(uint32_t holder, uint8_t mode, uint8_t index, uint32_t node)>
    kObjectInFoundZone;
// The first non-zero ObjectInZoneVolume over the holder's present kind-0 zones.
inline constexpr Entry<0x8212D748, uint32_t(uint32_t holder, uint32_t node)> kObjectInAnyZoneOf;
inline constexpr Entry<0x8212D338, uint8_t(uint32_t a, uint8_t mode, uint8_t index, uint32_t b,
                                           uint16_t filter)>
    kObjectZoneTouchesObject;
inline constexpr Entry<0x8212D398, uint8_t(uint32_t a, uint8_t mode_a, uint8_t index_a, uint32_t b,
                                           uint8_t mode_b, uint8_t index_b)>
    kObjectZonesTouch;

}  // namespace tavo::engine::objects
