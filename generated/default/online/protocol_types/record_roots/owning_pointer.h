// The owning pointer (OwningPointerRecord, protocol_types_record_root_records.h): a polymorphic
// holder of one object it owns (any framework object whose slot 0 is its deleting destructor with
// a flags word), deleted through that slot with flags 1 when the holder is destroyed or takes
// another. IdNameRecordHolder (also IdNameRecordPointer) derives from it and adds only a class of
// its own; it holds IdNameRecord objects. (strings::CipherHolderRecord has the same shape for the
// keyed transform's holder, a class of its own.) Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

uint32_t OwningPointerTable();
uint32_t IdNameRecordHolderTable();

// The class and the owned object (0 or an object the holder takes over). Returns the holder.
uint32_t ConstructOwningPointer(uint32_t holder, uint32_t object);
// IdNameRecordHolder's constructor: its class and the object to own. Returns the holder.
uint32_t ConstructIdNameRecordHolder(uint32_t holder, uint32_t object);
// The destructor (both classes): the OwningPointer class, then the owned object, when there is
// one, deleted through its slot 0 with flags 1 and the field cleared.
void DestroyOwningPointer(uint32_t holder);
// Slot 0 of each class: DestroyOwningPointer, then the holder freed (FrameworkDelete) on flags
// bit 0. Returns the holder.
uint32_t DeleteOwningPointer(uint32_t holder, uint32_t flags);
uint32_t DeleteIdNameRecordHolder(uint32_t holder, uint32_t flags);
// Move-assignment (also OwningPointerMoveAssign): the other's object taken and the other's field
// cleared first, then this holder's previous object, when there was one, deleted as the
// destructor does (the holder already names the taken object meanwhile). A holder taking from
// itself keeps its object; taking from an empty holder deletes the old object and leaves this
// one empty. Returns the holder.
uint32_t OwningPointerTake(uint32_t holder, uint32_t other);
inline uint32_t OwningPointerMoveAssign(uint32_t holder, uint32_t other) {
  return OwningPointerTake(holder, other);
}
// The owned object, or 0.
uint32_t OwnedObject(uint32_t holder);

}  // namespace tavo::online::protocol_types
