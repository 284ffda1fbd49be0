// Small records of the serialisation layer that belong to no larger class here: the addressed
// targets of the time-ordered target queue (the delivery queue's timed entries), the per-key
// table of named record pairs, the dual-list record and the owned byte vector's release.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/delivery_queue.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/containers/call_size_statistics.h"
#include "online/serialisation/registries/serialisation_registry_records.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::serialisation {

// --- Addressed and timed targets ------------------------------------------------------------

// `copy` gets the source's object (one reference added) and its 32 address bytes. Returns copy.
uint32_t AddressedTargetCopyInit(uint32_t copy, uint32_t source);
// The timed target is the delivery queue's timed entry, its queue the delayed packet queue.
inline constexpr auto TimedTargetInit = &TimedEntryInit;
inline constexpr auto TimedTargetQueueInit = &ConstructDelayedPacketQueue;

// --- Named record pairs ---------------------------------------------------------------------

// A pair is the call-size statistics pair of the containers layer: two named statistics named
// after one name with their two suffixes (containers::kRequestSuffix, kReplySuffix).
using NamedRecordPairRecord = containers::CallSizeStatistics;
// Builds both records from the FrameworkString word at `name`.
inline constexpr auto NamedRecordPairInit = &containers::CallSizeStatisticsInit;

// The table: a name prefix and an ordered map from a 32-bit key to a NamedRecordPairRecord (or
// 0), the named record table's record.
using NamedRecordPairTableRecord = NamedRecordTableRecord;

// The pair mapped to `key`; made (its name the prefix followed by the key in decimal) and mapped
// on first use. A pair that cannot be allocated is mapped as 0, so the key answers 0 from then on.
uint32_t NamedRecordPairTableGet(uint32_t table, uint32_t key);

// --- Small constructors and members ---------------------------------------------------------

// Two linked lists with two words between them that the constructor leaves, then a flag byte.
struct DualListRecord {
  strings::LinkedList first;
  vdk::be_u32 words[2];
  strings::LinkedList second;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(DualListRecord, 28);
VDK_RECORD_OFFSET(DualListRecord, second, 16);
VDK_RECORD_OFFSET(DualListRecord, flag, 24);

// Both lists empty, the flag stored. Returns the record.
uint32_t DualListRecordInit(uint32_t record, bool flag);

// The owner's first word points to a separately allocated byte vector (a strings::Vector of
// category 3) or is 0: when set, the vector is emptied and deleted and the pointer cleared.
void OwnedByteVectorRelease(uint32_t owner);

}  // namespace tavo::online::serialisation
