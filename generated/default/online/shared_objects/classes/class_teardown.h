// Teardown of shared framework classes whose other members live elsewhere: deleting destructors,
// pool releases and destructors of holders (shared_objects_member_records.h), each the derived
// part before the base part. Destructors take no lock: the object is no longer shared.
//
// Destructors built by the classes' own layers, under the names other layers call them by:
//   KeyedCipherDestroy / KeyedCipherBaseDestroy   serialisation/crypto/keyed_cipher.h
//   KeyedHasherDestroy                            serialisation/crypto/hashers.h
//   CompressionCodecDestroy, PayloadCodecDeletingDestroy, CompressionCodecDeletingDestroy
//                                                 serialisation/codecs/payload_codecs.h
//   NamedStatisticDestroy                         core_runtime/statistics/lists.h
//   ObjectRegistryDestroy                         object_registry_notices.h
//   NamedTreeNodeDerivedDestroy, GetTypeId        named_tree_node.h
//   Free192                                       datagram_records.h
#pragma once

#include <cstdint>

#include "online/core_runtime/statistics/lists.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/codecs/payload_codecs.h"
#include "online/shared_objects/network/datagram_records.h"
#include "online/shared_objects/shared_objects_member_methods.h"
#include "online/shared_objects/texts/string_members.h"

namespace tavo::online::shared_objects {

inline constexpr auto KeyedCipherBaseDestroy = &serialisation::KeyedTransformDestroy;
using serialisation::KeyedCipherDestroy;
using serialisation::KeyedHasherDestroy;
using serialisation::CompressionCodecDestroy;
using serialisation::CompressionCodecDeletingDestroy;
using serialisation::PayloadCodecDeletingDestroy;
using core_runtime::NamedStatisticDestroy;

// --- Pooled objects ---------------------------------------------------------------------------

uint32_t PooledRefHolderTable();
// Slot 0 of the pooled reference holder: its table, the owner reference in its tenth word
// released when set, the reference-counted base destroyed (count 0, base table), then on flags
// bit 0 the block back to the 192-byte pool. Returns the holder.
uint32_t PooledRefHolderDelete(uint32_t holder, uint32_t flags);
// A block back to the 240-byte pool (0 ignored). Free240 is FreeBlock240; the 192-byte pool's
// Free192 is datagram_records.h's.
void FreeBlock240(uint32_t block);
inline constexpr auto Free240 = &FreeBlock240;

// The pooled datagram record's deleting destructor: DatagramRecordDestroy (the record's class
// back, the payload's reference given up when set, count 0), then on flags bit 0 the block back to
// the 240-byte pool instead of the allocator. Returns the record.
uint32_t DatagramRecordDeletingDestroy(uint32_t record, uint32_t flags);

// --- Vectors and holders ----------------------------------------------------------------------

// Every element from index 0 while it is below the vector's current count: when not null, its
// slot 0 with flag 1, then the element null; the vector emptied, its storage freed (category 7),
// first, last and end null.
void OwningPointerVectorDestroy(uint32_t vector);
// OwningPointerVectorDestroy, then on flags bit 0 the vector object freed (category 3). Returns it.
uint32_t OwningPointerVectorDelete(uint32_t vector, uint32_t flags);

uint32_t VectorHolderTable();
// The table, an empty vector. Returns the holder.
uint32_t VectorHolderInit(uint32_t holder);
// The storage freed (category 7; elements are not destroyed), the three words null, the class's
// table back.
void VectorHolderDestroy(uint32_t holder);
// Slot 0: VectorHolderDestroy, then on flags bit 0 the object freed (category 3).
uint32_t VectorHolderDeletingDestroy(uint32_t holder, uint32_t flags);

// The heap byte vector {first, last, end}: storage freed (category 7) when present, the three
// words 0, then on flags bit 0 the vector object freed (category 3). Returns the vector.
uint32_t ByteVectorDelete(uint32_t vector, uint32_t flags);

uint32_t ListHolderTable();
// The holder's table, its list's nodes and head freed (category 7).
void ListHolderDestroy(uint32_t holder);

// The record-array holder's reset is the string members' ClearStringRecordArray (count 0, the
// owned array of string records deleted in its array form, the pointer null).
inline constexpr auto RecordArrayHolderReset = &ClearStringRecordArray;

// {value, ByteArray}: the byte array destroyed.
void KeyedBytesRecordDestroy(uint32_t record);

// The connection layer's named list record: its list holder torn down (ListHolderDestroy), its
// embedded named object destroyed, then the record's base table (`base_table`) back.
void NamedListRecordDestroy(uint32_t record, uint32_t base_table);

// The lock block freed (category 8) and cleared, then the second list emptied and its head freed,
// then the first (category 7).
void LockedContainerPairDestroy(uint32_t record);

// --- Locked object lists (shared_objects_collection_records.h) -------------------------------

// Under the list's lock (held for the whole operation, entered again around each step): the first
// entry taken off (its node freed) and its object released (slot 2), until the list is empty.
// Objects go in list order, each entry once; an entry the list cannot give back ends the walk.
void LockedObjectListReleaseAll(uint32_t list);
// Every node freed without touching the objects, the head freed (category 7), the lock's critical
// section freed (category 8) and its pointer cleared.
void LockedObjectListDestroy(uint32_t list);

// --- Held operations --------------------------------------------------------------------------

// CancelJob(core, operation); when the scheduler no longer held it, the operation finished
// (state 5, its completion callback once); then the holder's reference released and the pointer
// null. A holder without an operation does nothing.
void AbortHeldOperation(uint32_t holder);
// AbortHeldOperation; true.
bool HeldOperationCancel(uint32_t holder);

}  // namespace tavo::online::shared_objects
