// The component functions' checks of the object and its slot.
#include "engine/objects/objects_component_checks.h"

#include "engine/objects/objects_errors.h"

namespace tavo::engine::objects {

namespace {

void ReportCheckFailure(ObjectError code) {
  // The clear runs before the raise; in the other order it could wipe the code just raised.
  script::errors::kClearError(0);
  RaiseObjectError(code);
}

}  // namespace

bool ComponentPresent(vdk::GuestPtr<GameObject> object, ComponentKind kind) {
  // Tested first because the slot is found from the object, so a null object's slot is never read.
  if (object.address() == 0) {
    ReportCheckFailure(kErrorNullObject);
    return false;
  }
  if (*ComponentSlot(object, kind) == 0) {
    ReportCheckFailure(kErrorEmptySlot);
    return false;
  }
  return true;
}

// Mirrors ComponentPresent: a zero slot word passes here and fails there, so calling both on one
// non-null object raises an error from one of them.
bool ComponentSlotFree(vdk::GuestPtr<GameObject> object, ComponentKind kind) {
  if (object.address() == 0) {
    ReportCheckFailure(kErrorNullObject);
    return false;
  }
  if (*ComponentSlot(object, kind) != 0) {
    ReportCheckFailure(kErrorSlotInUse);
    return false;
  }
  return true;
}

}  // namespace tavo::engine::objects
