// What the sector pass reads and writes: the player records, the fixed-object list, the object
// descriptors' wake bits and the sectors' link and object lists.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"

namespace tavo::engine::game {

// A player record: +0 pending object node, +4 current object node, +8 next record.
using PlayerRecord = objects::DistinguishedRecord;
// The player-record chain head (engine state block +0x600).
inline constexpr auto kPlayerRecordChain = objects::kDistinguishedRecords;
// The player-sector table has one entry per player; a chain is walked for at most this many.
inline constexpr uint32_t kMaxPlayerRecords = 4;

// A fixed-object list element: +0 next, +0x0C object node, +0x10 skip byte.
using FixedObjectElement = objects::FlaggedObjectEntry;
// The fixed-object list head (engine state block +0x5F4).
inline constexpr auto kFixedObjectList = objects::kFlaggedObjects;

// A sector (a volume node: its +4 word is its descriptor) and its descriptor's lists.
using SectorNode = objects::LevelVolume;
using SectorDescriptor = objects::VolumeDescriptor;

// Wake bits of an object descriptor's flag byte (+0x29).
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kWakeOnlyForced;  // also: a player shows no sector
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kParkable;
inline constexpr vdk::Lsb0Bit<uint8_t, 2> kAwake;
static_assert(kWakeOnlyForced.kMask == 0x01 && kParkable.kMask == 0x02 && kAwake.kMask == 0x04);
// A forced wake of a kWakeOnlyForced object happens only while its wake level (+0x11) is below.
inline constexpr uint8_t kForcedWakeLevelLimit = 2;

// The most elements a walk of a list from level data visits (child lists, object lists, the
// fixed-object list); a walk also stops at a null element and at an element that links to itself.
inline constexpr uint32_t kMaxSectorListWalk = 0x10000;

}  // namespace tavo::engine::game
