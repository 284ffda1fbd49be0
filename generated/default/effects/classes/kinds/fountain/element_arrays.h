// The element arrays that the spark burst and fountain kinds keep in the effect heap: allocation
// with the size computed wide, and every walk bounded by what the heap object really holds.
#pragma once

#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"

namespace tavo::effects::classes {

// A handle for a zeroed array of count elements of stride bytes, or 0 when the heap refuses it.
// The size is computed in 64 bits; one above the largest block the heap can hold (0xFFFF0) is
// refused here, so no count wraps into a small block.
uint32_t AllocElementArray(uint32_t count, uint32_t stride);

// The number of whole elements of stride bytes that the object registered under handle holds
// (0 when no object has that handle).
uint32_t HeldElementCount(uint32_t handle, uint32_t stride);

// count, cut to the elements the object of handle holds.
inline uint32_t BoundedCount(uint32_t count, uint32_t handle, uint32_t stride) {
  return std::min(count, HeldElementCount(handle, stride));
}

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
  return {vdk::GuestPtr<Element>{data}, HeldElementCount(handle, sizeof(Element)), true};
}

// The walk bound of an update: the instance's count as it stands (read again for every element)
// but never past the array.
template <typename Element>
uint32_t LiveElementBound(const EffectInstance& record, const ElementArray<Element>& array) {
  return std::min<uint32_t>(record.element_count, array.held);
}

}  // namespace tavo::effects::classes
