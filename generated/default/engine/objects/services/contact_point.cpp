// The contact point of an object (objects_services_api.h).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_services_api.h"
#include "script/interpreter/interpreter_api.h"

namespace tavo::engine::objects {

// Writes to out one entry's point from the node's contact fields, or three zeros when the node has
// none; mode has no effect.
void GetContactPoint(uint32_t node, uint32_t out, uint32_t selector, uint32_t mode) {
  vdk::guest::Enter<"GetContactPoint">();
  static_cast<void>(mode);
  const vdk::GuestPtr<transform::Vector3> point(out);
  const vdk::GuestPtr<MotionSecondBufferFields> contacts(
      script::interpreter::kGetMotionWord328(node));
  if (!contacts) {
    const vdk::be_f32 zero = *image::kZero;  // the bytes, moved as they are
    point->x = zero;
    point->y = zero;
    point->z = zero;
    return;
  }
  // Selector 0 and selectors from kContactEntryCount up, such as 0xFFFFFFFF, fall back to entry 0,
  // keeping the index below the count.
  const uint32_t entry = selector >= 1 && selector < kContactEntryCount ? selector : 0;
  *point = contacts->entries[entry].point;
}

}  // namespace tavo::engine::objects
