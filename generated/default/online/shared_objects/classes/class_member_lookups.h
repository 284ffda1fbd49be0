// One-step members of shared framework classes: values appended to an array or a list member, a
// name looked up in a name map member, entries removed by id or key from ordered containers, a
// bit mask turned into a list of bit indexes, and a socket address's text as a string or appended
// to a text builder. Containers are the standard ones
// (strings/strings_container_records.h); none of these takes a lock.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// The object's second field (+4) is a vector of 32-bit values: the value appended (growth of the
// framework's vectors, category 7). False, unchanged, when the vector refuses it.
bool ValueListAdd(uint32_t object, uint32_t value);
// The object's list member (+4, after its first word) of 32-bit values: the value appended.
bool AppendToList(uint32_t object, uint32_t value);

// The pointer the name (the FrameworkString at `name`) maps to in the object's name map
// (collections::NameMapInsert's elements), null when absent. The map is the object's first member
// (+0) in one class and its second (+4, after a class identity) in the other.
uint32_t FindByName(uint32_t object, uint32_t name);
uint32_t FindByNameInSecondMember(uint32_t object, uint32_t name);
inline constexpr uint32_t kSecondMemberOffset = 4;

// The index holds a map from a 16-bit id (unsigned order) to a 32-bit value (+0) and an ordered
// multiset of 32-bit values (+8). When the id is there: every element of the set equal to its
// value removed, then the map's entry; true. False when the id is absent.
bool RemoveById(uint32_t index, uint16_t id);
inline constexpr uint32_t kIndexValueSetOffset = 8;

// Every element equal to `key` removed from the ordered multiset of 32-bit values; true when
// exactly one was there.
bool EraseKeyCountOne(uint32_t set, uint32_t key);

// The list of 16-bit values emptied, then for each set bit of the mask from bit 31 down to bit 0
// its index inserted at the front: the list ends in ascending order.
void BitMaskToIndexList(uint32_t mask, uint32_t list);

// The text of the IPv4 socket address at `address` (SocketAddressToText's form, built in a local
// buffer): `out` (a FrameworkString) made a new copy of it, its old block freed.
void SocketAddressToString(uint32_t out, uint32_t address);
// The same text appended to the text builder. Returns the builder.
uint32_t TextBuilderAppendSocketAddress(uint32_t builder, uint32_t address);

}  // namespace tavo::online::shared_objects
