// The element array an effect instance keeps in the heap (its handle at +0x70, its count at +0x74)
// as the kinds' set-ups make it and their updates open it. The bounds (capacity, bounded counts,
// the wide size check and the allocation) are the heap's (heap_api.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"

namespace tavo::effects::classes {

// The common start of the set-ups that keep an element array: the record's count becomes
// stored_count, an array of count elements of element_size bytes is allocated (refused when its
// wide size passes the largest object) and its handle kept in the record. A refused array ends
// the record with a count of 0. Returns the array's address, or 0 when it was refused or its
// handle does not resolve: the set-up then refuses the instance.
inline uint32_t StartElementArray(EffectInstance& record, uint32_t stored_count, uint32_t count,
                                  uint32_t element_size) {
  record.element_count = stored_count;
  const uint32_t handle = AllocElementArray(count, element_size);
  record.object = handle;
  if (handle == kNoEffectHandle) {
    record.element_count = 0;
    record.flags = record.flags | kEffectInstanceRemove;
    return 0;
  }
  return kResolveEffectHandle(handle);
}

// The common start of the update routines: an instance without a handle gets an element count
// of 0 and is ended; one whose handle does not resolve is left as it is. Returns the array's
// address, or 0 in either case (the routine then does nothing more).
inline uint32_t OpenElementArrayData(EffectInstance& record) {
  const uint32_t handle = record.object;
  if (handle == kNoEffectHandle) {
    record.element_count = 0;
    record.flags = record.flags | kEffectInstanceRemove;
    return 0;
  }
  return kResolveEffectHandle(handle);
}

// An instance's element array as its update routines find it.
template <typename Element>
struct ElementArray {
  vdk::GuestPtr<Element> first;  // valid until the next allocation or free
  uint32_t held = 0;             // elements the heap object holds
  bool resolved = false;
};

// OpenElementArrayData with the array's capacity: not resolved when that gives 0.
template <typename Element>
ElementArray<Element> OpenElementArray(EffectInstance& record) {
  const uint32_t data = OpenElementArrayData(record);
  if (data == 0) return {};
  return {vdk::GuestPtr<Element>{data}, EffectObjectCapacity(record.object, sizeof(Element)), true};
}

// The walk bound of an update: the instance's count as it stands (read again for every element)
// but never past the array.
template <typename Element>
uint32_t LiveElementBound(const EffectInstance& record, const ElementArray<Element>& array) {
  return std::min<uint32_t>(record.element_count, array.held);
}

}  // namespace tavo::effects::classes
