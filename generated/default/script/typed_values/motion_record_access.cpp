// The motion record of an object node, bounded by its size class.

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "motion/camera/camera_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

namespace objects = engine::objects;

MotionRef MotionRecordOf(uint32_t node) {
  if (node == 0) return MotionRef(0);
  const vdk::GuestPtr<objects::GameObject> object(interpreter::HandleObject(node));
  if (!object) return MotionRef(0);
  const uint32_t cell = object->motion_link;
  // Level data's words: a cell naming no whole cell, or a cell naming no whole motion record (by
  // the size its flags give), is no record.
  if (!vdk::guest::Holds<vdk::be_u32>(cell)) return MotionRef(0);
  const uint32_t record = objects::kReadCellWord(cell);
  return MotionRef(motion::camera::MotionRecordInMemory(record) ? record : 0);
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
