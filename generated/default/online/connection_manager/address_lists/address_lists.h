// Lists of endpoint addresses (connection_manager_address_records.h): linked lists whose nodes
// (container storage, category 7) hold EndpointAddressRecords the list owns. Every walk is bounded
// by the list's count and the loop guard; a copy is ConstructEndpointAddressCopy, a removal
// destroys the address before its node goes back. Addresses are guest addresses; `list`
// arguments are the address of a LinkedList record.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// An empty list. False (head 0) when no storage can be had.
bool ConstructAddressList(uint32_t list);
// An empty list, then a copy of every address of `source`.
void CopyConstructAddressList(uint32_t list, uint32_t source);
// A copy of `address` in a new node before `position` (the head: at the end). The node, or 0.
uint32_t InsertAddressCopy(uint32_t list, uint32_t position, uint32_t address);
// A copy of `address` at the end. Whether it went in.
bool AppendAddressCopy(uint32_t list, uint32_t address);
// Copies of the addresses of `source` from node `first` (0: its first node) up to (not including)
// node `end` (the source's head: to its end), inserted before `position` of `list`. A `first` that
// is not one of the source's nodes inserts nothing.
void InsertAddressRange(uint32_t list, uint32_t position, uint32_t source, uint32_t first,
                        uint32_t end);
// The list becomes copies of the range [first, end) of `source` (which may be the list itself:
// the range is copied before the old addresses go).
void AssignAddressRange(uint32_t list, uint32_t source, uint32_t first, uint32_t end);
// The list becomes copies of every address of `source`; nothing when both are the same list.
void AssignAddressList(uint32_t list, uint32_t source);
// Every address destroyed and its node given back; the list stays usable.
void ClearAddressList(uint32_t list);
// ClearAddressList, then the head node given back (head 0).
void DestroyAddressList(uint32_t list);
// The number of addresses.
uint32_t AddressListCount(uint32_t list);
// The first address whose text form equals `address`'s (shared_objects::EndpointAddressEquals)
// destroyed and its node given back. Whether there was one.
bool EraseEqualAddress(uint32_t list, uint32_t address);
// Calls visit(address) for each address, front to back, while it answers false; the address it
// stopped at, or 0.
template <typename Visit>
uint32_t FindInAddressList(uint32_t list, Visit&& visit);

// The locked list: its lock's critical section and an empty list / every address destroyed, the
// list storage freed, the lock freed (category 8) and its word cleared. Construction and
// destruction run while no other thread reaches the list.
void ConstructLockedAddressList(uint32_t locked);
void DestroyLockedAddressList(uint32_t locked);

}  // namespace tavo::online::connection_manager

#include "online/connection_manager/address_lists/address_lists_walk.h"
