// The dual-base object's constructor and destructor body.
#include "online/foundation/classes/dual_base_object.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/foundation/classes/class_tables.h"
#include "online/foundation/classes/classes_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::foundation {

using vdk::guest::At;

// Builds and tears down an object of two base parts in guest memory, following the C++ order: base
// tables first on construction, and the first part's base table last on destruction.
uint32_t DualBaseObjectInit(uint32_t object) {
  vdk::guest::Enter<"DualBaseObjectInit">();
  SmallClassReset(object, SmallClass::kInterfaceBaseA);
  const uint32_t part = object + offsetof(DualBaseObjectRecord, counted);
  RefCountedInit(part);
  SmallClassReset(object, SmallClass::kDualBaseInterface);
  // Has to follow RefCountedInit, which sets the part up as a plain RefCounted; slot 0 of this
  // table is what deletes the whole object.
  At<RefCountedRecord>(part).table = DualBaseObjectCountedTable();
  return object;
}

void DualBaseObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"DualBaseObjectDestroy">();
  const uint32_t part = object + offsetof(DualBaseObjectRecord, counted);
  At<RefCountedRecord>(part).table = DualBaseObjectCountedTable();
  RefCountedDestroy(part);
  SmallClassReset(object, SmallClass::kInterfaceBaseA);
}

}  // namespace tavo::online::foundation
