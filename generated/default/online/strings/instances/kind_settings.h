// Framework instances and the kind-settings records. A kind-settings record is a per-instance
// settings entry of the registry chain (per_instance_variables.h): its class, the chain link, the
// per-instance array (none while one instance is configured), the current settings block of
// instance 0 and the defaults. The kind-settings table holds one record per object kind of the
// connection layer, kinds 0 to 15, built by the static initialiser BuildKindSettingsTable.
#pragma once

#include <cstdint>

#include "online/strings/instances/per_instance_variables.h"

namespace tavo::online::strings {

// --- Instances --------------------------------------------------------------------------------

// Under the framework's global lock: the lowest free instance number from 1 up given a new slot
// table, then every registry chain entry told the number (slot 3) in chain order. 0xFFFF, with
// no entry told, when the instance table has fewer than two entries, no free entry, or the slot
// table cannot be had.
uint32_t CreateFrameworkInstance();
inline constexpr uint32_t kNoFrameworkInstance = 0xFFFF;

// --- Kind settings ----------------------------------------------------------------------------

inline constexpr uint32_t kKindSettingsKinds = 16;
inline constexpr uint32_t kKindSettingsRecordSize = 192;
inline constexpr uint32_t kKindSettingsSize = 88;

// The defaults of a settings block; the two factors are this program's choice.
inline constexpr uint32_t kKindDefaultCountA = 20;
inline constexpr uint32_t kKindDefaultIntervalA = 1000;
inline constexpr uint32_t kKindDefaultIntervalB = 5000;
inline constexpr uint32_t kKindDefaultCountB = 8;
inline constexpr float kKindDefaultFactorA = 0.5f;
inline constexpr float kKindDefaultFactorB = 1.5f;
inline constexpr uint32_t kKindDefaultValueC = 50;
inline constexpr uint32_t kKindDefaultValueD = 250;
inline constexpr uint32_t kKindDefaultValueE = 50;

// Writes the default settings block at `block` (its embedded object with its own class).
void KindSettingsFillDefaults(uint32_t block);
// Copies every field of the block at `source` into `destination`; the embedded object keeps its
// class.
void KindSettingsAssign(uint32_t destination, uint32_t source);

// The record's constructor from an initial block: the per-instance entry's constructor (both
// blocks copies of `initial`, no array, appended to the registry chain, the array made when two
// or more instances are configured).
inline void KindSettingsRecordInit(uint32_t record, uint32_t initial) {
  PerInstanceEntryInit(record, initial);
}
// One settings block per configured instance (category 10), each a copy of the defaults: the
// per-instance entry's slot 1.
inline void KindSettingsRecordAllocateInstances(uint32_t record) {
  CreateInstanceEntries(record);
}
// The record constructed from the default block.
void KindSettingsDefaults(uint32_t record);
// The record's destructor: unlinked from the registry chain, its per-instance array released.
void KindSettingsRecordDestroy(uint32_t record);

// The static initialiser and its teardown: the 16 records constructed with KindSettingsDefaults
// in ascending kind order / destroyed in descending order and their storage freed. Each is
// idempotent per framework generation.
void BuildKindSettingsTable();
void DestroyKindSettingsTable();
// The record of `kind` (built on first use); 0 for a kind above 15 or when guest memory refused
// the table.
uint32_t KindSettingsRecordOf(uint32_t kind);
// The settings block a thread of `instance` reads for `kind` (GetInstanceEntry's choice); 0 as
// KindSettingsRecordOf.
uint32_t KindSettingsFor(uint32_t kind, uint32_t instance);

}  // namespace tavo::online::strings
