// The element arrays of the spark burst and fountain kinds as their updates open them; the bounds
// (capacity, bounded counts, the wide size check and the allocation) are the heap's (heap_api.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"

namespace tavo::effects::classes {

// An instance's element array as its update routines find it.
template <typename Element>
struct ElementArray {
  vdk::GuestPtr<Element> first;  // valid until the next allocation or free
  uint32_t held = 0;             // elements the heap object holds
  bool resolved = false;
};

// The common start of the update routines: an instance without a handle gets an element count
// of 0 and is ended; one whose handle does not resolve is left as it is. Either way the result
// is not resolved and the routine does nothing more.
template <typename Element>
ElementArray<Element> OpenElementArray(EffectInstance& record) {
  const uint32_t handle = record.object;
  if (handle == 0) {
    record.element_count = 0;
    record.flags = record.flags | kEffectInstanceRemove;
    return {};
  }
  const uint32_t data = kResolveEffectHandle(handle);
  if (data == 0) return {};
  return {vdk::GuestPtr<Element>{data}, EffectObjectCapacity(handle, sizeof(Element)), true};
}

// The walk bound of an update: the instance's count as it stands (read again for every element)
// but never past the array.
template <typename Element>
uint32_t LiveElementBound(const EffectInstance& record, const ElementArray<Element>& array) {
  return std::min<uint32_t>(record.element_count, array.held);
}

}  // namespace tavo::effects::classes
