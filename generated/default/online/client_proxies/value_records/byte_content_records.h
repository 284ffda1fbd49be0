// The records that keep their content as bytes (client_proxies_value_records.h): the
// byte-content record (ByteContentRecord, also PayloadRecord), the opaque record (OpaqueRecord,
// also TypedPayloadRecord: the byte-content record with the type name it stands for, the
// prototype registry's fallback for a type it does not know) and the keyed payload.
//
// Wire form of both records: the content's bytes as they are, with no count: whatever frames the
// record (a tagged data object's content length) tells where they end, so a record is read only
// from a message that holds its content and nothing after it. Clones keep content and type name
// (also ClonePayloadRecord); type names and name tests are value_record_classes.h's, the opaque
// record's type name its own. Addresses are guest addresses; `message` is a message stream.
#pragma once

#include <cstdint>

#include "online/protocol_types/record_roots/class_kinds.h"

namespace tavo::online::client_proxies {

// The byte-content record's type name, the opaque record's initial type name and the prototype
// registry's fallback type name: one text.
inline constexpr const char* kByteContentTypeName = "byte content";
extern const protocol_types::ClassKind kByteContentKind;
// The capacity a content buffer starts with.
inline constexpr uint32_t kContentInitialCapacity = 1024;

// --- The byte-content record ----------------------------------------------------------------

uint32_t ByteContentTable();
// Its table, an empty content buffer of capacity 1,024. Returns the record.
uint32_t ConstructByteContentRecord(uint32_t record);
// Its table, the content buffer destroyed (its storage back), the records' root's table back.
void DestroyByteContentRecord(uint32_t record);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the record.
uint32_t DeleteByteContentRecord(uint32_t record, uint32_t flags);
// Slot 3 (also AssignPayload): the content becomes a copy of the other's bytes. Returns the
// record.
uint32_t AssignByteContentRecord(uint32_t record, uint32_t other);
// Slot 4: equal content sizes and bytes.
uint32_t ByteContentRecordsEqual(uint32_t record, uint32_t other);
// The free forms: the write appends the content's bytes (nothing for an empty content; true
// then too); the read appends every byte from the message's position to its end to the content
// and moves the position to the end (nothing at the end: the content stays as it was).
bool WriteByteContentRecord(uint32_t message, uint32_t record);
bool ReadByteContentRecord(uint32_t message, uint32_t record);
// The method forms (slots 5 and 6).
uint32_t ByteContentRecordWriteTo(uint32_t record, uint32_t message);
uint32_t ByteContentRecordReadFrom(uint32_t record, uint32_t message);
// An empty content buffer of capacity 1,024 at `buffer` (ConstructPayloadBuffer). Returns it.
uint32_t ConstructContentBuffer(uint32_t buffer);

// --- The opaque record ----------------------------------------------------------------------

uint32_t OpaqueTable();
// The byte-content record, the opaque table, the type name a copy of kByteContentTypeName.
uint32_t ConstructOpaqueRecord(uint32_t record);
// The opaque table, the type name freed, then DestroyByteContentRecord.
void DestroyOpaqueRecord(uint32_t record);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`.
uint32_t DeleteOpaqueRecord(uint32_t record, uint32_t flags);
// Slot 2 (also GetPayloadTypeName): `out` becomes a copy of the type name. Returns out.
uint32_t OpaqueRecordTypeName(uint32_t out, uint32_t record);
// The type name becomes a copy of the FrameworkString at `name` (what the prototype registry
// received). Returns the record.
uint32_t SetOpaqueRecordTypeName(uint32_t record, uint32_t name);
// Slot 3: content and type name copied. Slot 4: equal contents and equal type names.
uint32_t AssignOpaqueRecord(uint32_t record, uint32_t other);
uint32_t OpaqueRecordsEqual(uint32_t record, uint32_t other);

// --- The keyed payload ----------------------------------------------------------------------

uint32_t KeyedPayloadTable();
// The reference-counted base (count 1), the class's table, an empty payload of capacity 1,024,
// the two numbers, a copy of the byte array at `key`, ready 1. Returns the record.
uint32_t ConstructKeyedPayload(uint32_t record, uint32_t first, uint32_t second, uint32_t key);
// Its table, the key (wiped) and the payload destroyed, the reference-counted base's table back.
void DestroyKeyedPayload(uint32_t record);
// Slot 0 (a Release to 0 calls it with flags 1): the destructor, then FrameworkDelete on bit 0.
uint32_t DeleteKeyedPayload(uint32_t record, uint32_t flags);

}  // namespace tavo::online::client_proxies
