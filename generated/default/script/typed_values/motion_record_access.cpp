// The motion record of an object node, bounded by its size class.

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

namespace objects = engine::objects;

MotionRef MotionRecordOf(uint32_t node) {
  if (node == 0) return MotionRef(0);
  const vdk::GuestPtr<objects::GameObject> object(interpreter::HandleObject(node));
  if (!object) return MotionRef(0);
  const uint32_t cell = object->motion_link;
  if (cell == 0) return MotionRef(0);
  return MotionRef(objects::kReadCellWord(cell));
}

bool MotionHolds(MotionRef record, uint32_t offset, uint32_t size) {
  if (!record) return false;
  const uint32_t code = objects::kMotionSizeCode.Get(record->state_flags);
  for (uint32_t c = 0; c < objects::kMotionClassCount; ++c) {
    if (objects::kMotionSizeCodes[c] == code)
      return offset <= objects::kMotionRecordSizes[c] &&
             size <= objects::kMotionRecordSizes[c] - offset;
  }
  return false;
}

}  // namespace tavo::script::typed_values
