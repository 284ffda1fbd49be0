// The locked object list's removals and the object pointer set's release-all.
#pragma once

#include <cstdint>

#include "online/shared_objects/collections/shared_objects_collection_records.h"

namespace tavo::online::shared_objects {

// Under the list's lock removes every entry whose value is `object`; references untouched.
void LockedListRemoveAll(uint32_t list, uint32_t object);
// Under the list's lock removes the first entry of `object` and releases it (the entry's
// reference); false when there is none.
bool LockedListTakeAndRelease(uint32_t list, uint32_t object);
// Releases every element in ascending order, erasing each; the set ends empty. No lock.
void ObjectPointerSetReleaseAll(uint32_t set);

}  // namespace tavo::online::shared_objects
