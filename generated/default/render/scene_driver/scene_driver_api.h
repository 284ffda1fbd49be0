// The scene drawing driver's volumes: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/scene_driver/scene_driver_records.h"
#include "render/scene_driver/volumes/volumes_api.h"

namespace tavo::render::scene_driver {

// ---- List nodes of the volumes' object and light lists ----------------------------------------

// A 16-byte list node (first channel) with its links and list word cleared.
inline constexpr vdk::guest::Entry<0x82284CE8, uint32_t()> kNewVolumeListNode;
inline constexpr vdk::guest::Entry<0x82284D28, uint32_t()> kNewLightListNode;
// Stores the value as the node's owner word (+0).
inline constexpr vdk::guest::Entry<0x82284D20, void(uint32_t node, uint32_t owner)>
    kSetVolumeListNodeOwner;
inline constexpr vdk::guest::Entry<0x82284D60, void(uint32_t node, uint32_t owner)>
    kSetLightListNodeOwner;

// Takes the node out of its list and clears its links and list word.
inline constexpr vdk::guest::Entry<0x82285408, void(uint32_t node)> kUnlinkListNode;
// The same at a second entry (UnlinkListNodeB).
inline constexpr vdk::guest::Entry<0x822851D0, void(uint32_t node)> kUnlinkListNodeB;
// Unlinks the node, then links it at the head / the tail of the object list of the owner (a
// volume node, whose owner record begins with the list header); the count rises by one.
inline constexpr vdk::guest::Entry<0x82285330, void(uint32_t owner, uint32_t node)>
    kLinkListNodeAtHead;
inline constexpr vdk::guest::Entry<0x82285258, void(uint32_t owner, uint32_t node)>
    kLinkListNodeAtTail;
// Unlinks the node, then appends it to the shared light list of the owner (a volume).
inline constexpr vdk::guest::Entry<0x82285490, void(uint32_t owner, uint32_t node)>
    kRelinkNodeToSharedList;

// ---- Entries -----------------------------------------------------------------------------------

// 1 when the value is among the registered values, 0 when not (or none are registered).
uint32_t IsValueRegistered(uint32_t value);

}  // namespace tavo::render::scene_driver
