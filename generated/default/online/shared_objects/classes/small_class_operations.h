// Small operations of shared framework classes whose other members live elsewhere: the front of
// a locked word list taken off, the empty entries of a list of lists purged, an entry of an
// address pair table written and looked up, the locked value's construction and teardown, the
// named object group's teardown and type test, the locked object's and the string pair's deleting
// destructors, a string assigned through a held pointer and the collections of a holder emptied
// (shared_objects_member_records.h). The framework's empty virtual operations are
// serialisation::NoOperation.
#pragma once

#include <cstdint>

#include "online/serialisation/teardown/small_destructors.h"
#include "online/serialisation/codecs/transform_stage.h"
#include "online/shared_objects/shared_objects_member_methods.h"

namespace tavo::online::shared_objects {

// Under the list's lock: the front value taken off (its node freed), or 0 for an empty list (a
// stored 0 looks the same). With LockedWordListPush at the end the list is a first-in first-out
// queue.
uint32_t LockedWordListPop(uint32_t list);

// Every element of the list (each begins with an intrusive list) whose intrusive list counts 0 is
// erased (its node freed); the others keep their order. At most as many nodes as the list counted
// are visited, and a node met twice ends the walk (logged).
void PurgeEmptyEntries(uint32_t list);

// The entry {first 32 bytes of `first`, first 32 bytes of `second`, the table's tag} added to the
// table (unique by the first address: signed order of address << 32 | port). 0, nothing changed,
// when `second`'s IPv4 address is 0, when both addresses have the same address and port, or when
// the first address is there and `replace` is 0; with `replace` set the existing entry takes the
// second address and the tag (its first address stays). 1 when an entry was added or replaced.
uint32_t AddressPairTableSet(uint32_t table, uint32_t first, uint32_t second, uint8_t replace);
// When the socket address at `first` (its IPv4 address and port) is a first address of the
// table: that entry takes the table's tag, its second address (32 bytes) is copied to `out` and
// the result is true; otherwise false, nothing changed.
bool AddressPairTableGet(uint32_t table, uint32_t first, uint32_t out);

// Value 0, the lock object built in place (tag 0x40000000). Returns the object.
uint32_t LockedValueInit(uint32_t object);
// The lock's critical section freed (category 8) and its pointer cleared.
void LockedValueDestroy(uint32_t object);

// The metered stage is the transform stage: its destructor.
inline constexpr auto MeteredStageDestroy = &serialisation::TransformStageDestroy;

// The named object group (a named object, then a list of counted member pointers at
// kNamedObjectGroupMembers, member_tables.h). Slots: 0 the deleting destructor, 1 and 2 the
// reference-counted base's, 3 its identity, 4 the kind test, 5 the named objects' query.
uint32_t NamedObjectGroupTable();
// The named object part (NamedObjectInit), the class, an empty member list. Returns the group.
uint32_t NamedObjectGroupInit(uint32_t group, uint32_t name);
// Its table, every member released (NamedObjectGroupReleaseAll), the list's nodes and head
// freed, the named object base destroyed.
void NamedObjectGroupDestroy(uint32_t group);
uint32_t NamedObjectGroupDelete(uint32_t group, uint32_t flags);
// Slot 3: the group's identity.
uint32_t NamedObjectGroupGetType(uint32_t group);
// 1 for the group's identity or the named object's, else 0.
uint32_t NamedObjectGroupIsKindOf(uint32_t group, uint32_t type_id);

// The locked object's destructor: the critical-section block its third word names freed
// (category 8) and the word cleared. Slot 0: that, then on flags bit 0 the object freed
// (category 3). Returns the object.
void LockedObjectDestroy(uint32_t object);
uint32_t LockedObjectDelete(uint32_t object, uint32_t flags);

// The string pair's deleting destructor: second, then first freed; on flags bit 0 the pair freed
// with the C runtime's delete (such pairs are made with its new). Returns the pair.
uint32_t StringPairDelete(uint32_t pair, uint32_t flags);

// The string the object's third word points at assigned from the FrameworkString at `source`
// (the same characters change nothing; otherwise the copy is made, then the old block freed). An
// object whose third word names no readable string changes nothing.
void SetHeldString(uint32_t object, uint32_t source);

// The holder's first and second intrusive lists emptied (elements unlinked, links in their words
// 1 and 2), its ordered map emptied (nodes freed, category 7; head kept), then its third list.
void ClearHeldCollections(uint32_t object);

}  // namespace tavo::online::shared_objects
