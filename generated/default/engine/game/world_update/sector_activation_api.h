// Sector activation of objects: object nodes of sectors that matter to the players hang under the
// global root, every other non-permanent object node is parked under the dormant root.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The per-frame sector pass: when a player's sector changed, hides the old sector groups, shows
// the players' ones, applies the changes to the objects and commits the sector states. Nothing
// during a level transition.
inline constexpr vdk::guest::Entry<0x8210F8B8, void()> kUpdateSectorActivation;
// Parks the objects of hidden sectors, wakes those of shown sectors and the global objects
// (forced on a first pass), finishes the objects parked while awake.
inline constexpr vdk::guest::Entry<0x8210F878, void(uint8_t first_time)> kApplySectorChanges;
// Requests the sector and each of its linked sectors hidden (shown).
inline constexpr vdk::guest::Entry<0x8210F500, void(uint32_t sector)> kHideSectorGroup;
inline constexpr vdk::guest::Entry<0x8210F568, void(uint32_t sector)> kShowSectorGroup;
// Parks every non-permanent object node of the global root; with a sector (not 0), stamps it and
// its linked sectors with the frame's sector stamp.
inline constexpr vdk::guest::Entry<0x8210F050, void(uint32_t sector)> kParkDormantObjects;
// Parks the non-permanent object nodes of the global root whose sector was just hidden (their
// awake bit cleared).
inline constexpr vdk::guest::Entry<0x8210F5D0, void()> kParkObjectsOfHiddenSectors;
// Wakes, forced, every object of every sector that was just shown.
inline constexpr vdk::guest::Entry<0x8210F6A0, void()> kWakeObjectsOfShownSectors;
// Wakes the fixed-object list, the persistent nodes and the marked-node table.
inline constexpr vdk::guest::Entry<0x8210F728, void(uint8_t force)> kWakeGlobalObjects;
// Wakes the objects of the sector and of its linked sectors (forced, or for a stale sector),
// then the global objects.
inline constexpr vdk::guest::Entry<0x8210F2E8, void(uint32_t sector, uint8_t force)>
    kWakeSectorObjects;
// Moves one parkable object node from the dormant root to the global root and marks it awake.
inline constexpr vdk::guest::Entry<0x8210F220, void(uint32_t node, uint8_t force)> kWakeObject;
// Finishes the dormant root's children still marked awake (animation parked, sound signalled).
inline constexpr vdk::guest::Entry<0x8210F140, void()> kFinishParkedObjects;

}  // namespace tavo::engine::game
