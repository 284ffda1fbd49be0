// Object and vector operands: the object a built-in acts on from an evaluated operand, object
// field reads and writes with their error report, and single components of vector values.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::interpreter {

namespace {

// The operator indexes of the vector components x, y and z.
enum ComponentIndex : uint32_t {
  kComponentX = 14,
  kComponentY = 15,
  kComponentZ = 16,
};

}  // namespace

namespace {

using engine::objects::IsLiveRecord;
using engine::objects::LiveKind;

// An object a script named that is no live object of the game: reported, no object.
uint32_t UnreadableObject() {
  kReportScriptError(kErrorBadScriptAddress, 0);
  return 0;
}

bool IsLiveObject(uint32_t object) {
  return IsLiveRecord(LiveKind::kGameObject, object, sizeof(engine::objects::GameObject));
}
bool IsLiveHandle(uint32_t handle) {
  return IsLiveRecord(LiveKind::kHandle, handle, sizeof(engine::scene::SceneNode));
}

}  // namespace

// The object comes from a script (a constant's payload, a value a built-in left): only a live
// game object of the object layer is read, and only its live handle is answered, so no forged
// object (a record laid out in memory the script may write) leads a walk anywhere. A game
// object's handle addresses the object again at +4; a handle that does not is no object's.
uint32_t ResolveObjectHandle(uint32_t object) {
  if (object == 0) return 0;
  if (!IsLiveObject(object)) return UnreadableObject();
  const uint32_t state = vdk::GuestPtr<engine::objects::GameObject>(object)->descriptor;
  if (state == 0) return 0;
  const uint32_t handle =
      engine::objects::kGetDescriptorNode(engine::objects::component::DescriptorRef(state))
          .address();
  if (handle == 0) return 0;
  if (!IsLiveHandle(handle) || vdk::GuestPtr<engine::scene::SceneNode>(handle)->owner != object) {
    return UnreadableObject();
  }
  return handle;
}

namespace {

// The two walks, compiled once for each kind of links so that the running owner's (the hot path)
// carries no test of a named object's checks.

// A named object's handle and its object must be live records of the object layer; the running
// owner's are read directly.
template <Links links>
bool FollowObjectIn(uint32_t handle, uint32_t& object) {
  object = 0;
  if (handle == 0) return true;
  if (links == Links::kNamed && !IsLiveHandle(handle)) return false;
  const uint32_t owner = vdk::GuestPtr<engine::scene::SceneNode>(handle)->owner;
  if (links == Links::kNamed && owner != 0 && !IsLiveObject(owner)) return false;
  object = owner;
  return true;
}

template <Links links>
bool FollowHolderIn(uint32_t handle, uint32_t& holder) {
  holder = 0;
  uint32_t object = 0;
  if (!FollowObjectIn<links>(handle, object)) return false;
  if (object == 0) return true;
  const vdk::GuestPtr<engine::objects::GameObject> game_object(object);
  if (!CanFollow(links, game_object.Field(&engine::objects::GameObject::script_slot))) return false;
  const uint32_t slot = game_object->script_slot;
  if (slot == 0) return true;
  const vdk::GuestPtr<engine::objects::ScriptSlot> script_slot(slot);
  if (!CanFollow(links, script_slot.Field(&engine::objects::ScriptSlot::model))) return false;
  holder = script_slot->model;
  return true;
}

}  // namespace

bool FollowHandleObject(Links links, uint32_t handle, uint32_t& object) {
  return links == Links::kOwn ? FollowObjectIn<Links::kOwn>(handle, object)
                              : FollowObjectIn<Links::kNamed>(handle, object);
}

bool FollowVariableHolder(Links links, uint32_t handle, uint32_t& holder) {
  return links == Links::kOwn ? FollowHolderIn<Links::kOwn>(handle, holder)
                              : FollowHolderIn<Links::kNamed>(handle, holder);
}

uint32_t HandleObject(uint32_t handle) {
  uint32_t object = 0;
  FollowObjectIn<Links::kOwn>(handle, object);
  return object;
}

uint32_t GameObjectOfHandle(uint32_t handle) {
  if (handle == 0) return 0;
  const vdk::GuestPtr<engine::scene::SceneNode> node(handle);
  return node->owner_kind == engine::scene::kOwnerGameObject ? node->owner.get() : 0;
}

uint32_t VariableHolderOf(uint32_t handle) {
  uint32_t holder = 0;
  FollowHolderIn<Links::kOwn>(handle, holder);
  return holder;
}

uint32_t EvaluateObjectOperand(uint32_t owner, uint32_t node, uint32_t handle_word) {
  vdk::guest::Enter(kEvaluateObjectOperand);
  vdk::guest::StackLocal<ScriptValue> value;
  const uint32_t next = EvaluateScriptNode(owner, node, value.address());
  vdk::guest::At<vdk::be_u32>(handle_word) = ResolveObjectHandle(value->word[0]);
  return next;
}
VDK_GUEST_FUNCTION(kEvaluateObjectOperand, EvaluateObjectOperand);

void ReadObjectFieldChecked(uint32_t field, uint32_t handle, uint32_t value) {
  vdk::guest::Enter(kReadObjectFieldChecked);
  if (vectors::kReadValueOfKind(field, handle, value) == 0)
    kReportScriptError(kErrorFieldAccess, 0);
}
VDK_GUEST_FUNCTION(kReadObjectFieldChecked, ReadObjectFieldChecked);

void WriteObjectFieldChecked(uint32_t field, uint32_t handle, uint32_t value) {
  vdk::guest::Enter(kWriteObjectFieldChecked);
  if (vectors::kWriteValueOfKind(field, handle, value) == 0)
    kReportScriptError(kErrorFieldAccess, 0);
}
VDK_GUEST_FUNCTION(kWriteObjectFieldChecked, WriteObjectFieldChecked);

uint32_t SelectVectorComponent(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kSelectVectorComponent);
  const uint32_t index = ReadScriptNode(first - kNodeSize).payload;
  const uint32_t next = EvaluateScriptNode(owner, first, result);
  const ValueRef r(result);
  if (r->type != kVectorValue) return next;
  switch (index) {
    case kComponentX:
      break;
    case kComponentY:
      r->word[0] = uint32_t{r->word[1]};
      break;
    case kComponentZ:
      r->word[0] = uint32_t{r->word[2]};
      break;
    default:
      return next;
  }
  r->type = kFloatValue;  // the component moved as its word
  return next;
}
VDK_GUEST_FUNCTION(kSelectVectorComponent, SelectVectorComponent);

void SetVectorComponent(uint8_t component, uint32_t value, float f) {
  vdk::guest::Enter(kSetVectorComponent);
  if (component < 1 || component > 3) return;
  ValueRef(value)->word[component - 1] = std::bit_cast<uint32_t>(f);
}
VDK_GUEST_FUNCTION(kSetVectorComponent, SetVectorComponent);

void MakeAxisVector(uint8_t component, uint32_t value, float f) {
  vdk::guest::Enter(kMakeAxisVector);
  const ValueRef v(value);
  for (auto& word : v->word)
    word = uint32_t{image::kZero.As<vdk::be_u32>()[0]};
  SetVectorComponent(component, value, f);
  v->type = kVectorValue;
}
VDK_GUEST_FUNCTION(kMakeAxisVector, MakeAxisVector);

}  // namespace tavo::script::interpreter
