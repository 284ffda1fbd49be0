// Members of shared objects kept in standard containers (strings_container_records.h): a named
// object group's list of counted references, a list of plain words, a locked ordered map, a map
// keyed by a word and the address-and-kind map. Each operation takes the object and finds its
// container at the place given below.
//
// Every walk is the containers' bounded walk and every erasure the containers' checked one, so a
// damaged container ends an operation instead of looping or writing through a foreign link.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Where the containers lie in their owners.
inline constexpr uint32_t kNamedObjectGroupMembers = 24;  // after the NamedObject's 24 bytes
inline constexpr uint32_t kWordListHolderList = 4;        // the holder's second word
inline constexpr uint32_t kLockedTableLock = 0;           // a 20-byte lock object
inline constexpr uint32_t kLockedTableMap = 20;           // the ordered map after it
// The word-keyed and address-keyed owners' map is their first member (offset 0); a word-keyed
// element is its 32-bit key followed by the value, an address-keyed one an AddressKindEntry.

// The first occurrence of `member` taken out of the group's list (its node freed), then released
// (slot 2). False, nothing released, when the group does not hold it.
bool NamedObjectGroupRemove(uint32_t group, uint32_t member);
// While the list holds members: the front one unlinked (its node freed), then released (slot 2);
// the count is read again before each step. Always true.
bool NamedObjectGroupReleaseAll(uint32_t group);
// The first node holding `value` erased from the holder's word list; false when there is none.
bool ListRemoveValue(uint32_t holder, uint32_t value);
// Under the owner's lock, every entry of its map erased (the values need no destruction).
void ClearLockedTable(uint32_t owner);
// The entry of `key` erased from the owner's word-keyed map; an absent key changes nothing.
void RemoveByWordKey(uint32_t owner, uint32_t key);
// The entry of {the first 32 bytes of the socket address at `address`, kind} erased from the
// owner's address-and-kind map (equal IPv4 address, port and kind); an absent key changes
// nothing.
void RemoveByAddressKey(uint32_t owner, uint32_t address, uint8_t kind);

}  // namespace tavo::online::shared_objects
