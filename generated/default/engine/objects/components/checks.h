// The checks the component functions make before they touch a component: a null object raises
// error 14, an empty slot error 15 and, for creation, a filled slot error 13, each after the error
// record of context 0 is cleared. The reports are fatal; the function then does nothing further,
// so that no null record is written through and no existing component is replaced.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"

namespace tavo::engine::objects {

// The word of the kind in the object (the component's guest address).
inline vdk::GuestPtr<vdk::be_u32> ComponentSlot(vdk::GuestPtr<GameObject> object,
                                                ComponentKind kind) {
  return object.Field(&GameObject::animation) + kind;
}

// Clears the error record of context 0, then raises the (fatal) code.
void RaiseCheckError(uint16_t code);

// True when the object is not null and has a component of the kind; otherwise reports.
bool ComponentPresent(vdk::GuestPtr<GameObject> object, ComponentKind kind);
// True when the object is not null and its slot of the kind is empty; otherwise reports.
bool ComponentSlotFree(vdk::GuestPtr<GameObject> object, ComponentKind kind);

}  // namespace tavo::engine::objects
