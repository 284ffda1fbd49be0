// The set of children (routes) of a playing object: its 80-byte record, the monitor word, the
// purge's scratch array and the link statistics. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/memory/sound_locks_records.h"
#include "sound/playback/emitter/queued_entries_records.h"

namespace tavo::sound::playback {

// Embedded at +172 of its owner (the emitter); also: SoundRouteSet. The sentinel link's next
// word (+40) is the head of the child list; the owner learns of each new link (its state send).
struct SoundChildSet {
  vdk::be_u32 table;                 // kSoundChildSetTable
  vdk::be_u32 global_registry;       // the parameter registry, fetched at construction
  vdk::be_u32 local_registry;        // the address of the interface below
  vdk::be_u32 local_registry_table;  // kSoundChildSetRegistryTable: slot 0 find, 1 create
  ChildLink sentinel;                // child 0; its next word is the list head
  vdk::be_u32 owner;                 // the embedding object
  framework::SoundOrderedContainer parameters;  // name -> owned object, byte-wise name order
  framework::SoundLockHolder lock;              // a recursive sound lock block
};
VDK_RECORD_SIZE(SoundChildSet, 80);
VDK_RECORD_OFFSET(SoundChildSet, global_registry, 4);
VDK_RECORD_OFFSET(SoundChildSet, local_registry, 8);
VDK_RECORD_OFFSET(SoundChildSet, local_registry_table, 12);
VDK_RECORD_OFFSET(SoundChildSet, sentinel, 16);
VDK_RECORD_OFFSET(SoundChildSet, owner, 56);
VDK_RECORD_OFFSET(SoundChildSet, parameters, 60);
VDK_RECORD_OFFSET(SoundChildSet, lock, 76);
using SoundRouteSet = SoundChildSet;

// An element of the set's parameter map: the name word it is ordered by, and the owned object
// (a parameter, named by its name word).
struct ChildSetParameterEntry {
  vdk::be_u32 name;
  vdk::be_u32 object;
};
VDK_RECORD_SIZE(ChildSetParameterEntry, 8);
VDK_RECORD_OFFSET(ChildSetParameterEntry, object, 4);

// Method tables of the image: the set's, and its local registry interface's (two slots, just
// before it).
inline constexpr uint32_t kSoundChildSetTable = 0x8200D5F0;
inline constexpr uint32_t kSoundChildSetRegistryTable = 0x8200D5E8;

// The installed monitor (0 for none; also: SoundPlaybackMonitor, ChildSetMonitor). Its slots: 0
// child attached (owner, child), 1 child released (owner, child), 2 parameter created (owner,
// object), 4 set constructed (owner), 5 set destroyed (owner), 6 emitter renamed (emitter).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundPlaybackMonitor{0x8288AE90};

// The links a purge collects in one call (also: PurgeScratchLinks).
inline constexpr uint32_t kPurgeScratchCapacity = 100;
inline constexpr vdk::GuestPtr<vdk::be_u32> kPurgeScratchLinks{placed::kSoundEmitterGlobals.first};

// Link counts sampled by the statistics step.
struct ChildSetStatistics {
  vdk::be_u32 peak;
  vdk::be_u32 sum;
  vdk::be_u32 samples;
  vdk::be_u32 over_threshold;
};
VDK_RECORD_SIZE(ChildSetStatistics, 16);
inline constexpr vdk::GuestPtr<ChildSetStatistics> kChildSetStatistics{
    placed::kSoundEmitterGlobals.first + 0x190};
// The game's words read by the set: the link count above which a sample counts as over, and the
// address of the class name whose children a release-all tells first (0: none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kChildSetStatisticsThreshold{
    placed::kSoundEmitterGlobals.first + 0x1B4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kChildSetReleaseNoticeName{
    placed::kSoundEmitterGlobals.first + 0x1B8};

// A release-all's or teardown's pass count before the first pass.
inline constexpr uint32_t kChildReleaseCount = 10000;

static_assert(kPurgeScratchCapacity * 4 <= 0x190);
static_assert(0x1D0 + 16 <= placed::kSoundEmitterGlobals.size);

}  // namespace tavo::sound::playback
