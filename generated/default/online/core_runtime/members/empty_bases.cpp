// The empty bases' destructor bodies and the heap-freed deleting destructors.
#include "online/core_runtime/members/empty_bases.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/members/class_tables.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

// Holds the destructor bodies of classes that have little or nothing to destroy: the empty bases
// just get their table back, while the holder first gives up its reference. Table and storage
// handling is left to the helpers in class_tables.
void EmptyBaseDestroyA(uint32_t object) {
  RuntimeSmallClassReset(object, RuntimeSmallClass::kEmptyBaseA);
}

void EmptyBaseDestroyB(uint32_t object) {
  RuntimeSmallClassReset(object, RuntimeSmallClass::kEmptyBaseB);
}

uint32_t EmptyBaseDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"EmptyBaseDeletingDestroy">();
  return RuntimeSmallClassDeleteToHeap(object, flags, RuntimeSmallClass::kEmptyBaseC);
}

uint32_t HolderDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"HolderDeletingDestroy">();
  // The reference must be released before the storage can be freed. A zero word means that nothing
  // is held.
  const uint32_t held = At<vdk::be_u32>(object + 8);
  if (held != 0) foundation::RefCountedReleaseCall(held);
  return RuntimeSmallClassDeleteToHeap(object, flags, RuntimeSmallClass::kHolder);
}

}  // namespace tavo::online::core_runtime
