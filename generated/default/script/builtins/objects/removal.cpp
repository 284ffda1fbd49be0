// The object removal and script control procedures: removing an object (given by an expression
// or held in an object variable) with the path slots that refer to it, restarting the level,
// rebinding the owner's motion, restarting the owner's sequence and clearing a shared word.

#include <vdk/guest/guest.h>

#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/flow/loop_records.h"
#include "script/builtins/paths/slot_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/segment_trace_records.h"

namespace tavo::script::builtins {

namespace objects = engine::objects;
using interpreter::InstanceRef;
using ObjectPtr = vdk::GuestPtr<objects::GameObject>;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;

inline constexpr vdk::guest::Entry<0x82244370, interpreter::ProcedureFn> kRemoveObjectProcedures;
inline constexpr vdk::guest::Entry<0x82244260, interpreter::ProcedureFn> kScriptControlProcedures;

// The segment trace's geometry skip mask; procedure 95 clears it.
inline constexpr auto kSharedScriptWord = queries::kGeometrySkipMask;

// Statuses these procedures leave: the owner removed itself (the script stops after this
// statement), and the owner's sequence restarted.
inline constexpr uint32_t kStatusOwnerRemoved = 3;
inline constexpr uint32_t kStatusSequenceRestarted = 11;

namespace {

bool SlotRefersTo(const PathSlot& slot, uint32_t object) {
  if (slot.point_count == 0 || slot.owner == 0) return false;
  const NodePtr owner(slot.owner);
  return owner->owner_kind == engine::scene::kOwnerGameObject && owner->owner == object;
}

// The path slots that refer to the object are emptied (the count read again after each), then
// the object is destroyed; the owner removing its own object stops its script.
void RemoveObject(uint32_t owner, uint32_t object) {
  for (uint32_t i = 0; i < *kPathSlotCount && i < kPathSlotCapacity; ++i) {
    if (SlotRefersTo(kPathSlotTable[i], object)) kResetPathSlot(i);
  }
  objects::kEndObject(ObjectPtr(object));
  if (NodePtr(owner)->owner_kind == engine::scene::kOwnerGameObject &&
      NodePtr(owner)->owner == object)
    interpreter::kSetProcedureStatus(kStatusOwnerRemoved);
}

uint32_t RemoveObjectInVariable(uint32_t owner, uint32_t first) {
  uint32_t holder_of = owner;
  uint32_t variable_node = first;
  if (interpreter::ReadScriptNode(first).type == interpreter::kOperatorNode) {
    vdk::guest::StackLocal<vdk::be_u32> named;
    variable_node = interpreter::kEvaluateObjectOperand(owner, first + 8, named.address());
    holder_of = *named;
  }
  const uint8_t variable = static_cast<uint8_t>(interpreter::ReadScriptNode(variable_node).payload);
  const uint32_t holder = interpreter::VariableHolderOf(holder_of);
  vdk::guest::StackLocal<interpreter::ScriptValue> value;
  if (holder != 0 &&
      (interpreter::kLoadObjectVariable(variable, 0, holder, value.address()) & 0xFF) == 1) {
    // A variable that holds no object (0, as a removal through it leaves it) removes nothing.
    if (value->word[0] != 0) RemoveObject(owner, value->word[0]);
    value->word[0] = 0;
    interpreter::kStoreObjectVariable(variable, 0, holder, value.address());
  }
  return variable_node + interpreter::kNodeSize;
}

}  // namespace

uint32_t RemoveObjectProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kRemoveObjectProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  if (index == 150) {
    const uint32_t object = args.Object();
    if (object != 0) RemoveObject(owner, object);
    return args.next();
  }
  if (index == 151) return RemoveObjectInVariable(owner, first);
  return first;
}
VDK_GUEST_FUNCTION(kRemoveObjectProcedures, RemoveObjectProcedures);

uint32_t ScriptControlProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kScriptControlProcedures);
  switch (OwnIndex(first)) {
    case 92:  // RestartLevel
      objects::kRestartLevel();
      break;
    case 93: {  // RebindOwnerMotion
      const ObjectPtr object(interpreter::HandleObject(owner));
      const uint32_t cell = object ? uint32_t{object->motion_link} : 0u;
      const uint32_t motion = cell == 0 ? 0u : uint32_t{vdk::guest::At<vdk::be_u32>(cell)};
      if (motion == 0) break;
      const uint32_t source = objects::kGetObjectControllerWord116(owner);
      if (source != 0) motion::camera::kSetCameraMode(motion, source);  // SetMotionSource
      break;
    }
    case 94: {  // RestartOwnSequence
      const InstanceRef instance(interpreter::RunningInstanceOf(owner));
      if (!instance) break;
      interpreter::kClearSuspensionTable(instance.address());
      const vdk::GuestPtr<interpreter::ScriptState> state = instance->state;
      const uint32_t cell = state ? uint32_t{state->sequence_cell} : 0u;
      instance->sequence_node = cell == 0 ? 0u : uint32_t{vdk::guest::At<vdk::be_u32>(cell)};
      *kCountedLoopDepth = 0;
      interpreter::kSetProcedureStatus(kStatusSequenceRestarted);
      break;
    }
    case 95:  // ClearSharedScriptWord
      *kSharedScriptWord = 0;
      break;
    default:
      break;
  }
  return first;
}
VDK_GUEST_FUNCTION(kScriptControlProcedures, ScriptControlProcedures);

}  // namespace tavo::script::builtins
