// The protocol id table (ProtocolIdTableRecord, remote_calls_protocol_records.h) and its owner: a
// named object that maps 16-bit protocol ids to objects it does not own, in the way of the
// registry's serving map but per owner, and the service-side object that owns one table for one
// kind of service. The map is read and changed under the master lock of the current framework
// core (none without a live root); an id above 0xFFFF finds, enters and removes nothing.
#pragma once

#include <cstdint>

#include "online/remote_calls/remote_calls_object_methods.h"

namespace tavo::online::remote_calls {

// The table's name (our own text) and its member's count after the table's construction.
inline constexpr const char* kProtocolIdTableName = "protocol id table";
inline constexpr uint32_t kProtocolIdTableLimitCount = 3;

uint32_t ProtocolIdTableTable();
uint32_t CountedLimitObjectTable();
uint32_t ProtocolIdTableOwnerTable();

// The named object with kProtocolIdTableName (count 1), this class, an empty map, the word 0, the
// member constructed (its class, 0, 0, count 1, 0) and its count then 3. Returns the table
// (56 bytes).
uint32_t ConstructProtocolIdTable(uint32_t table);
// This class again, the map emptied (its objects untouched) and its head freed, the member's class
// back, then the named object's teardown.
void DestroyProtocolIdTable(uint32_t table);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the table.
uint32_t DeleteProtocolIdTable(uint32_t table, uint32_t flags);

// Under the master lock: `object` entered under `id` unless the id is there (the first entry
// stays): whether it was entered. False for no table, a null object or an id above 0xFFFF.
bool ProtocolIdTableAdd(uint32_t table, uint32_t id, uint32_t object);
// Under the master lock: the entry of `id` erased when there is one. Always true.
bool ProtocolIdTableRemove(uint32_t table, uint32_t id);
// Under the master lock: the object of `id`, 0 for none.
uint32_t ProtocolIdTableFind(uint32_t table, uint32_t id);

// The owner, in this order: the link word of the instance's service object (slot 1; 0 when there
// is none); the service user base with `kind` and that word (it acquires the service object); the
// word after the base 0 and this class; a new protocol id table (FrameworkNew) as its table, 0
// when the block is refused. Returns the owner (24 bytes).
uint32_t ConstructProtocolIdTableOwner(uint32_t owner, uint32_t kind);
// The owner's table (0 for none).
uint32_t ProtocolIdTableOfOwner(uint32_t owner);
// Slot 0: this class again, the owned table deleted (its slot 0 with flag 1), the service user's
// teardown (the service object released), then with bit 0 of flags the block goes back.
uint32_t DeleteProtocolIdTableOwner(uint32_t owner, uint32_t flags);

}  // namespace tavo::online::remote_calls
