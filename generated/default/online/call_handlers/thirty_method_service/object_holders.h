// The thirty-method service's object holder (ObjectHolder): the owning pointer of
// protocol_types/record_roots/owning_pointer.h (OwningPointerRecord: class, object), a single owner of one
// polymorphic object deleted through its slot 0 with flags 1 when the holder is reset, refilled
// or destroyed. A copy is a transfer: the source gives up its object. Objects reach and leave
// the wire through the installed holder factory (protocol_types/small_types/holder_factory.h). Addresses are
// guest addresses; `message` is a message stream.
#pragma once

#include <cstdint>

#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"

namespace tavo::online::call_handlers {

// The holder's class with no object. Returns the holder.
inline uint32_t InitObjectHolder(uint32_t holder) {
  return protocol_types::ConstructOwningPointer(holder, 0);
}
// The holder's class, taking `object` (0 allowed). Returns the holder.
inline uint32_t ConstructObjectHolder(uint32_t holder, uint32_t object) {
  return protocol_types::ConstructOwningPointer(holder, object);
}
// Construction from `source`: the holder's class and the source's object, the source emptied.
// Returns the object moved.
uint32_t TransferObjectHolder(uint32_t holder, uint32_t source);
// TransferObjectHolder into raw `storage`; nothing for null storage (the source keeps its object).
void TransferObjectHolderInto(uint32_t storage, uint32_t source);
// The held object deleted when there is one (unless it is `object` itself, which is kept), then
// `object` taken. Returns the holder.
uint32_t ResetOwnedPointer(uint32_t holder, uint32_t object);
// Transfer assignment: the source emptied first, the holder's previous object deleted, the
// taken object stored (self-assignment keeps the object). Returns the holder.
inline uint32_t AssignObjectHolder(uint32_t holder, uint32_t source) {
  return protocol_types::OwningPointerTake(holder, source);
}
// The object handed to the caller, the holder emptied.
uint32_t ReleaseHeldObject(uint32_t holder);
// The object, ownership kept; 0 for none.
inline uint32_t HeldObject(uint32_t holder) { return protocol_types::OwnedObject(holder); }
inline bool IsObjectHolderEmpty(uint32_t holder) { return HeldObject(holder) == 0; }
// The destructor (the held object deleted) and the deleting destructor (then the holder freed on
// flags bit 0).
inline void DestroyObjectHolder(uint32_t holder) { protocol_types::DestroyOwningPointer(holder); }
inline uint32_t DeleteObjectHolder(uint32_t holder, uint32_t flags) {
  return protocol_types::DeleteOwningPointer(holder, flags);
}
// The installed factory reads one object into the holder (FillHolderFromFactory, message
// first).
inline bool ReadObjectHolder(uint32_t message, uint32_t holder) {
  return protocol_types::FillHolderFromFactory(holder, message);
}
// The installed factory writes the held object (none included); the holder keeps it. False,
// nothing written, without a factory that writes.
bool WriteObjectHolder(uint32_t message, uint32_t holder);

}  // namespace tavo::online::call_handlers
