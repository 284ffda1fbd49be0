// The component functions' checks of the object and its slot.
#include "engine/objects/components/checks.h"

#include "engine/objects/errors.h"

namespace tavo::engine::objects {

void RaiseCheckError(uint16_t code) {
  script::errors::kClearError(0);
  RaiseObjectError(static_cast<ObjectError>(code));
}

bool ComponentPresent(vdk::GuestPtr<GameObject> object, ComponentKind kind) {
  if (object.address() == 0) {
    RaiseCheckError(kErrorNullObject);
    return false;
  }
  // The kind counts words from the animation field, so kind 1 is read four bytes after it. The
  // null test has to come first, because a null object would still give a small nonzero slot
  // address here.
  if (*ComponentSlot(object, kind) == 0) {
    RaiseCheckError(kErrorEmptySlot);
    return false;
  }
  return true;
}

bool ComponentSlotFree(vdk::GuestPtr<GameObject> object, ComponentKind kind) {
  if (object.address() == 0) {
    RaiseCheckError(kErrorNullObject);
    return false;
  }
  if (*ComponentSlot(object, kind) != 0) {
    RaiseCheckError(kErrorSlotInUse);
    return false;
  }
  return true;
}

}  // namespace tavo::engine::objects
