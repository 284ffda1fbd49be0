// Handler registries and owning maps: ordered maps keyed by a number that hold handlers or own
// the objects they map to (serialisation_registry_records.h), and the small keyed records built
// beside them. Maps are the standard containers' trees; their elements are
// strings::WordMapElement {key, value}. A handler's slot 1 is Call(handler, a, b) -> u32, its
// slot 2 Notify(handler, a); an owned object's slot 0 is its deleting destructor (flag 1 given).
//
// A handler or owned object that names no readable method table is not called: the call answers
// as for an absent key, a deletion skips it.
#pragma once

#include <cstdint>

#include "online/serialisation/registries/derived_results.h"

namespace tavo::online::serialisation {

inline constexpr uint32_t kHandlerCallSlot = 1;
inline constexpr uint32_t kHandlerNotifySlot = 2;

// The handler of `key` (signed order) Call(a, b); 0 when the key is absent (the map unchanged).
uint32_t HandlerRegistryCall(uint32_t registry, int32_t key, uint32_t a, uint32_t b);
// The handler of `key` Notify(a). A key that is not registered is refused: nothing is inserted
// and nothing called (logged).
void HandlerRegistryNotify(uint32_t registry, int32_t key, uint32_t a);
// HandlerRegistryNotify on the registry of the object's owner (RegistryMemberView,
// RegistryOwnerView); an object without an owner notifies nothing.
void OwnerRegistryNotify(uint32_t object, int32_t key, uint32_t a);

// The owning map at `holder` (keys unsigned): the entry of `key` erased, its object deleted first
// when it is not null. True when an entry was there.
bool OwningMapEraseAndDelete(uint32_t holder, uint32_t key);
// The triple-map record's teardown: the objects of map 1 deleted in key order, the lists of map 2
// freed (nodes and head category 7, the list object category 3), the objects of map 3 deleted,
// the owned block freed (category 8) and cleared, then maps 3, 2 and 1 emptied and their heads
// freed.
void OwningTripleMapDestroy(uint32_t record);
// OwningTripleMapDestroy on the record after the holder's 16-byte base part, then the base's
// destructor (the reference-counted base: its table back, count 0).
void OwningTripleMapHolderDestroy(uint32_t holder);

// The keyed name lookup: the derived-result cache's lookup (derived_results.h). Under the table's
// lock it finds the key, compares the stored bytes with the PooledBuffer's valid bytes (a buffer
// whose size passes its capacity or guest memory matches nothing) and, when they match, copies the
// stored value (a ByteArray) to `out`: true; false, `out` untouched, otherwise.
inline constexpr auto KeyedNameLookup = &ResultCacheLookup;

// KeyedNameLookup made with a temporary 1,024-byte pooled buffer holding the characters of the C
// string `text` (without its terminator; a null text is the empty name). The text is read up to
// its terminator or the end of guest memory, and at most up to the longest buffer an append can
// make. The lookup's result; false when no buffer could be had. Alias: ResultCacheLookupText.
bool CStringLookup(uint32_t table, uint32_t key, uint32_t text, uint32_t out);
inline constexpr auto ResultCacheLookupText = &CStringLookup;

// Empty map, the owner, the creation time the framework clock now. Returns the record.
uint32_t TimestampedMapInit(uint32_t record, uint32_t owner);
// Empty set, next number 1. Returns the record.
uint32_t SequenceSetInit(uint32_t record);
// The name a copy of the FrameworkString at `name`, an empty map. Returns the record.
uint32_t NamedMapInit(uint32_t record, uint32_t name);

}  // namespace tavo::online::serialisation
