// Moving an object's node in the scene tree as scripts ask (attached to another object through
// its motion record, placed under another object, detached to the root), listing its child
// objects, and the motion vectors and shared motion float scripts write. A node is never linked
// under node 0: an attach or reparent that finds no node to go under leaves the node where it is.

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_list_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::ResolveProcedureTarget;
using Procedure = interpreter::ProcedureFn;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;
namespace camera = motion::camera;
namespace objects = engine::objects;

inline constexpr vdk::guest::Entry<0x82249EF0, Procedure> kAttachToObject;
inline constexpr vdk::guest::Entry<0x82249FA0, Procedure> kSetParentObject;
inline constexpr vdk::guest::Entry<0x8224A1A8, Procedure> kAddVectorToListedMotion;
inline constexpr vdk::guest::Entry<0x8224A328, Procedure> kSetMotionVectors;
inline constexpr vdk::guest::Entry<0x8224A428, Procedure> kSetMotionGlobalFloat;

namespace {

// A script list, when its header and items lie in records the game made; a list outside them is
// reported and answered as 0.
vdk::GuestPtr<interpreter::ScriptList> CheckedList(uint32_t list) {
  if (list != 0 && !interpreter::IsLiveScriptList(list)) {
    interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
    list = 0;
  }
  return vdk::GuestPtr<interpreter::ScriptList>(list);
}

// True when the object is placed under other objects through the attach service: its motion
// record's mode word is 1.
bool InAttachMode(MotionRef record) {
  return record && record->descriptor != 0 && camera::kIsMotionSourceActive(record->descriptor) == 1;
}

// The motion record of a listed item: the item must be a live handle of a live game object.
MotionRef ListedMotionRecord(uint32_t item) {
  if (!objects::IsLiveRecord(objects::LiveKind::kHandle, item,
                             sizeof(engine::scene::SceneNode)))
    return MotionRef(0);
  if (!objects::IsLiveRecord(objects::LiveKind::kGameObject, interpreter::HandleObject(item),
                             sizeof(objects::GameObject)))
    return MotionRef(0);
  return MotionRecordOf(item);
}

void ListChildObjects(NodePtr target, vdk::GuestPtr<interpreter::ScriptList> list) {
  list->count = 0;
  if (list->capacity == 0) return;
  NodePtr child = target->first_child;
  for (uint32_t i = 0; child && i < kMaxChildWalk; ++i) {
    if (child->owner_kind == engine::scene::kOwnerGameObject) {
      const uint8_t before = list->count;
      interpreter::kAppendListItem(list.address(), child.address());
      // Full, or refused (a header without an item array has no room): the walk ends.
      if (list->count == before || list->count >= list->capacity) return;
    }
    child = child->next_sibling;
  }
}

}  // namespace

uint32_t AttachToObject(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kAttachToObject);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const MotionRef record = MotionRecordOf(target);
  if (!record) return first;
  if (index == 318) {
    const uint32_t follow = objects::NodeOfObject(args.Object()).address();
    if (follow != 0) camera::kAttachNodeToFollowedNode(record.address(), target, follow);
    return args.next();
  }
  if (index == 319) camera::kDetachMotionFromNode(record.address(), target);
  return first;
}
VDK_GUEST_FUNCTION(kAttachToObject, AttachToObject);

uint32_t SetParentObject(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetParentObject);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const NodePtr target(ResolveProcedureTarget(owner, index));
  const MotionRef record = MotionRecordOf(target.address());
  const bool attach_mode = InAttachMode(record);
  switch (index) {
    case 330: {
      const uint32_t v = args.RawWord();
      if (!target) return args.next();
      if (v == 0) {
        // Re-inserted under its present parent, first or last by the object's link flag.
        const NodePtr parent = target->parent;
        if (parent)
          engine::scene::kReparentNode(
              target, parent, static_cast<uint8_t>(objects::kNodeAttachesFirst(target)));
        return args.next();
      }
      const uint32_t parent = objects::NodeOfObject(builtins::CheckedObject(v)).address();
      if (parent == 0) return args.next();
      if (attach_mode) {
        camera::kAttachNodeToFollowedNode(record.address(), target.address(), parent);
      } else {
        engine::scene::kReparentNode(target, NodePtr(parent), 0);
      }
      return args.next();
    }
    case 331:
      if (attach_mode) {
        camera::kDetachMotionFromNode(record.address(), target.address());
      } else if (target) {
        engine::game::kAttachObjectNodeToRoot(target.address());
      }
      return first;
    case 332: {
      const vdk::GuestPtr<interpreter::ScriptList> list = CheckedList(args.RawWord());
      if (list && target) ListChildObjects(target, list);
      return args.next();
    }
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kSetParentObject, SetParentObject);

uint32_t AddVectorToListedMotion(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kAddVectorToListedMotion);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const vdk::GuestPtr<interpreter::ScriptList> list = CheckedList(args.RawWord());
  vdk::guest::StackLocal<engine::transform::Vector3> vector;
  args.Vector(vector.ptr());
  if (index != 308 || !list) return args.next();
  const float x = vector->x;
  const float y = vector->y;
  const float z = vector->z;
  const uint32_t n = list->count;
  for (uint32_t i = 0; i < n; ++i) {
    const MotionRef record =
        ListedMotionRecord(interpreter::kGetListItem(list.address(), static_cast<uint8_t>(i)));
    if (!record) break;
    if (!MotionHolds(record, offsetof(MotionRecord, drift_direction), 12)) continue;
    record->drift_direction.x = record->drift_direction.x + x;
    record->drift_direction.y = record->drift_direction.y + y;
    record->drift_direction.z = record->drift_direction.z + z;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kAddVectorToListedMotion, AddVectorToListedMotion);

uint32_t SetMotionVectors(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionVectors);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const MotionRef record = MotionRecordOf(ResolveProcedureTarget(owner, index));
  if (!record) return first;
  const uint32_t a = args.RawWord();
  const uint32_t b = args.RawWord();
  const uint32_t c = args.RawWord();
  if (index == 320 && MotionHolds(record, offsetof(MotionRecord, scale), 12)) {
    StoreWords(Words(record->scale), a, b, c);
    record->state_flags = record->state_flags | kMotionVector72Set;
  }
  if (index == 321 && MotionHolds(record, offsetof(MotionRecord, ground_rates), 12))
    StoreWords(Words(record->ground_rates), a, b, c);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetMotionVectors, SetMotionVectors);

uint32_t SetMotionGlobalFloat(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionGlobalFloat);
  ArgumentReader args(owner, first);
  ResolveProcedureTarget(owner, args.own_index());  // consumes a pending target, not used
  vdk::guest::At<vdk::be_u32>(camera::kMotionSharedFloat.address()) = args.RawWord();
  return args.next();
}
VDK_GUEST_FUNCTION(kSetMotionGlobalFloat, SetMotionGlobalFloat);

}  // namespace tavo::script::typed_values
