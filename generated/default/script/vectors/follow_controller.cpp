// The follow controllers' state: how a controller is found from a script object, the kind test,
// the axis reader and the writers into the owner's state blocks that the follow update calls.
//
// A controller is the view motion record of the slot its owner's current state block names
// (script/view_control/view_control_records.h); the slot comes from object state that scripts
// write, so a slot outside 0 to 2 names no controller. An axis slot no variable was bound to
// reads 0.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/follow_internal.h"
#include "script/vectors/follow_records.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::vectors {

namespace {

using follow::Controller;
using follow::FlagWord;
using follow::StateBlockRef;
using follow::StateRecordRef;
namespace objects = engine::objects;

uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The int32 a variable slot's address names; 0 for a slot no variable was bound to.
int32_t SlotValue(Controller controller, uint32_t slot) {
  const uint32_t address = controller->variable_slots[slot];
  if (address == 0) return 0;
  return vdk::guest::At<vdk::be_s32>(address);
}

uint32_t OutsideDeadZone(int32_t value) {
  return value < -kFollowAxisDeadZone || value > kFollowAxisDeadZone ? 1 : 0;
}

vdk::GuestPtr<vdk::be_u16> FlagWordOf(StateBlockRef block, FlagWord word) {
  return word == FlagWord::kA ? block.Field(&objects::ObjectStateBlock::half_70)
                              : block.Field(&objects::ObjectStateBlock::half_72);
}

}  // namespace

namespace follow {

void UpdateStateFlags(uint32_t record, FlagWord word, uint32_t mode, uint32_t set, uint16_t mask) {
  const StateRecordRef r(record);
  typed_values::kUpdateFlagWords(
      record, FlagWordOf(StateBlockRef(r->current_block), word).address(),
      FlagWordOf(StateBlockRef(r->initial_block), word).address(),
      FlagWordOf(StateBlockRef(r->saved_block), word).address(), mode, set, mask);
}

void StoreFloatProperty(uint32_t record, uint32_t id, uint32_t mode, float value) {
  view_control::kSetStateFloatProperty(record, id, mode, 1, value);
}

void ApplyPresetC(Controller controller) {
  const auto params = view_control::kMotionParamBlock;
  controller->base_pitch = params->focus_pitch;
  controller->nominal_distance = params->focus_distance;
  controller->distance = params->focus_distance;
}

}  // namespace follow

uint32_t LocateFollowController(uint32_t node) {
  if (node == 0) return 0;
  const uint32_t object = vdk::GuestPtr<engine::scene::SceneNode>(node)->owner;
  if (object == 0) return 0;
  const uint32_t record = vdk::GuestPtr<objects::GameObject>(object)->object_state;
  if (record == 0) return 0;
  view_control::kMotionGlobals->current_state_record = record;
  const StateBlockRef current(StateRecordRef(record)->current_block);
  if (current.address() == 0) return 0;
  const int32_t slot = current->word_74;
  if (slot < 0 || static_cast<uint32_t>(slot) >= view_control::kViewMotionSlots) return 0;
  return view_control::kViewMotionTable.address() +
         static_cast<uint32_t>(slot) * uint32_t{sizeof(view_control::ViewMotionRecord)};
}

// The node's game object, its script slot (+12), the slot's actor record (+0) and the actor's kind
// descriptor (+4): every link is tested, so an object without a script answers 0.
uint32_t IsObjectOfKind(uint32_t node, uint32_t kind) {
  vdk::guest::Enter(kIsObjectOfKind);
  if (node == 0) return 0;
  const uint32_t object = vdk::GuestPtr<engine::scene::SceneNode>(node)->owner;
  if (object == 0) return 0;
  const uint32_t slot = vdk::GuestPtr<objects::GameObject>(object)->script_slot;
  if (slot == 0) return 0;
  const uint32_t actor = Word(slot);
  if (actor == 0) return 0;
  const uint32_t descriptor = Word(actor + 4);
  if (descriptor == 0) return 0;
  return Word(descriptor + 8) == kind ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsObjectOfKind, IsObjectOfKind);

void ReadFollowAxes(uint32_t controller_address) {
  vdk::guest::Enter(kReadFollowAxes);
  const Controller controller(controller_address);
  const auto globals = view_control::kMotionGlobals;
  const int32_t a = SlotValue(controller, view_control::kSlotInputA);
  globals->input_a = a;
  const int32_t b = SlotValue(controller, view_control::kSlotInputB);
  globals->input_b = b;
  const int32_t c =
      controller->input_c_off != 0 ? 0 : SlotValue(controller, view_control::kSlotInputC);
  globals->input_c = c;
  const int32_t d = SlotValue(controller, view_control::kSlotInputD);
  globals->input_d = d;
  globals->input_a_active = OutsideDeadZone(a);
  globals->input_b_active = OutsideDeadZone(b);
  if (controller->free_mode != 0) {
    globals->input_c_active = c != 0 ? 1 : 0;
    globals->input_d_active = d != 0 ? 1 : 0;
  } else {
    globals->input_c_active = OutsideDeadZone(c);
    globals->input_d_active = OutsideDeadZone(d);
  }
}
VDK_GUEST_FUNCTION(kReadFollowAxes, ReadFollowAxes);

void SetFollowStateVectors(uint32_t record, uint32_t mode, uint32_t set, uint32_t vector_a,
                           uint32_t vector_b) {
  vdk::guest::Enter(kSetFollowStateVectors);
  const StateRecordRef r(record);
  if (set == 1) {
    // Bit for bit: the words move, never through a float.
    const auto to_a = r.Field(&objects::ObjectStateRecord::vector_40).As<vdk::be_u32>();
    const auto to_b = r.Field(&objects::ObjectStateRecord::vector_4c).As<vdk::be_u32>();
    for (uint32_t i = 0; i < 3; ++i)
      to_a[i] = Word(vector_a + 4 * i);
    for (uint32_t i = 0; i < 3; ++i)
      to_b[i] = Word(vector_b + 4 * i);
  }
  follow::UpdateStateFlags(record, FlagWord::kB, mode, set, 0x4000);
}
VDK_GUEST_FUNCTION(kSetFollowStateVectors, SetFollowStateVectors);

void SetFollowTarget(uint32_t record, uint32_t node) {
  vdk::guest::Enter(kSetFollowTarget);
  const StateRecordRef r(record);
  StateBlockRef(r->current_block)->target_node = node;
  StateBlockRef(r->initial_block)->target_node = node;
  StateBlockRef(r->saved_block)->target_node = node;
  objects::kResetStateTrail(objects::component::StateRef(record));
}
VDK_GUEST_FUNCTION(kSetFollowTarget, SetFollowTarget);

uint32_t GetNodeGameObject(uint32_t node) {
  vdk::guest::Enter(kGetNodeGameObject);
  return vdk::GuestPtr<engine::scene::SceneNode>(node)->owner;
}
VDK_GUEST_FUNCTION(kGetNodeGameObject, GetNodeGameObject);

uint32_t ProjectPointToViewEntry(uint32_t out, uint32_t point, uint32_t view) {
  vdk::guest::Enter(kProjectPointToViewEntry);
  return view_control::kProjectPointToView(out, point, view);
}
VDK_GUEST_FUNCTION(kProjectPointToViewEntry, ProjectPointToViewEntry);

}  // namespace tavo::script::vectors
