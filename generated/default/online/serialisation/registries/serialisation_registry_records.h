// Records of the serialisation layer's registries and keyed holders: the named registration, the
// handler registry's owner view, the owning triple-map record and its holder, the small keyed
// records (a timestamped map, a sequence set, a named map) and the named table of owned records.
// Ordered maps are the standard containers' trees (strings/strings_container_records.h); an
// element keyed by a 32-bit number is a strings::WordMapElement {key, value}.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

// An object entered by name in the process-wide name registry for its lifetime.
struct NamedRegistrationRecord {
  vdk::be_u32 table;
  vdk::be_u32 name;  // FrameworkString: the registration's own copy
};
VDK_RECORD_SIZE(NamedRegistrationRecord, 8);
VDK_RECORD_OFFSET(NamedRegistrationRecord, name, 4);

// An object that reaches a handler registry through its owner: the object's owner pointer follows
// its class identity, and the owner embeds its registry after its own class identity.
struct RegistryMemberView {
  vdk::be_u32 table;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(RegistryMemberView, 8);
struct RegistryOwnerView {
  vdk::be_u32 table;
  strings::OrderedTree registry;  // signed 32-bit key -> handler
};
VDK_RECORD_SIZE(RegistryOwnerView, 12);
VDK_RECORD_OFFSET(RegistryOwnerView, registry, 4);

// Three maps keyed by a 32-bit number: owned objects, owned lists (each a list object of its own,
// category 3, with category-7 nodes), owned objects; then an owned block (category 8).
struct OwningTripleMapRecord {
  strings::OrderedTree objects;
  strings::OrderedTree lists;
  strings::OrderedTree more_objects;
  vdk::be_u32 owned_block;
};
VDK_RECORD_SIZE(OwningTripleMapRecord, 28);
VDK_RECORD_OFFSET(OwningTripleMapRecord, owned_block, 24);
// The holder embeds the record after its 16-byte base part.
inline constexpr uint32_t kOwningTripleMapHolderBase = 16;

// A map with its owner and the framework time it was made at.
struct TimestampedMapRecord {
  strings::OrderedTree map;
  vdk::be_u32 owner;
  vdk::Pad<4> pad;
  vdk::be_u64 created;
};
VDK_RECORD_SIZE(TimestampedMapRecord, 24);
VDK_RECORD_OFFSET(TimestampedMapRecord, created, 16);

// An ordered set and the next number it hands out.
struct SequenceSetRecord {
  strings::OrderedTree set;
  vdk::be_u16 next;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(SequenceSetRecord, 12);

// A name (owned copy) and an ordered map.
struct NamedMapRecord {
  vdk::be_u32 name;
  strings::OrderedTree map;
};
VDK_RECORD_SIZE(NamedMapRecord, 12);
VDK_RECORD_OFFSET(NamedMapRecord, map, 4);

// The named table of owned records: its name and a map from a 32-bit key to a record (category 3)
// that begins with two self-registering named statistics (core_runtime::NamedStatistic, 28 bytes
// each, one after the other).
struct NamedRecordTableRecord {
  vdk::be_u32 name;
  strings::OrderedTree records;
};
VDK_RECORD_SIZE(NamedRecordTableRecord, 12);
VDK_RECORD_OFFSET(NamedRecordTableRecord, records, 4);
inline constexpr uint32_t kOwnedRecordStatisticSize = 28;

}  // namespace tavo::online::serialisation
