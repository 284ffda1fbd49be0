// The follow controller set-up procedures: the set-up for a target and the object it follows,
// the six kind words, the binding of variable slots to script variables, and the follow switch.
//
// Scripts are hostile: a target whose state names no controller (a view slot outside 0 to 2) is
// reported and changes nothing; a set-up without an object to follow changes nothing; a node
// without a global transform gives no position address (0), never one near address 0; a variable
// the subject's model does not describe inside its storage (or with fewer bytes left in the
// storage than the slot's readers and writers use) binds nothing; a controller whose followed
// object has no motion record and that no set-up gave a motion vector gets storage of its own.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/vectors/follow_internal.h"
#include "script/vectors/follow_records.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::vectors {

namespace {

using builtins::ArgumentReader;
using follow::Controller;
using view_control::ViewMotionRecord;

// The first procedure index of the variable binding and the first slot of each of its groups.
inline constexpr uint32_t kFirstBindIndex = 631;
inline constexpr uint32_t kBindGroupBase[] = {0, 5, 20, 10, 15};
inline constexpr uint32_t kBindGroups = 5;
inline constexpr uint32_t kBindGroupSize = 5;
// The motion record's offset of a motion vector taken from the followed object's motion record.
inline constexpr uint32_t kMotionVectorOffset = 60;

// An object argument's scene node (0 for none).
uint32_t NodeArgument(ArgumentReader& args) {
  return interpreter::ResolveObjectHandle(args.Object());
}

// The address of a node's world position: the translation row of its global transform; 0 for a
// node without one (which the readers of the address take as no position).
uint32_t WorldPositionOf(uint32_t node) {
  const uint32_t global = vdk::GuestPtr<engine::scene::SceneNode>(node)->global.get().address();
  if (global == 0) return 0;
  return global + offsetof(engine::transform::Transform, matrix) + 3 * 16;
}

uint32_t SlotIndexOf(Controller controller) {
  return (controller.address() - view_control::kViewMotionTable.address()) /
         uint32_t{sizeof(ViewMotionRecord)};
}

// The bytes a slot's readers and writers use at its address: a byte, three floats or a word.
uint32_t SlotWidth(uint32_t slot) {
  if (slot >= view_control::kSlotGateByte && slot <= view_control::kSlotInputCSwitch) return 1;
  if (slot == view_control::kSlotAimDirection || slot == view_control::kSlotResetPosition) {
    return 12;
  }
  return 4;
}

void CopyZeroWord(vdk::GuestPtr<vdk::be_f32> field) {
  *field.As<vdk::be_u32>() = uint32_t{*image::kZero.As<vdk::be_u32>()};
}

void NoController() {
  interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
}

}  // namespace

uint32_t ProcSetUpFollowController(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetUpFollowController);
  ArgumentReader args(owner, first);
  const uint32_t target = builtins::ResolveProcedureTarget(owner, args.own_index());
  const Controller controller(LocateFollowController(target));
  const uint32_t record = follow::CurrentStateRecord();
  const uint32_t followed = NodeArgument(args);
  const uint32_t second = NodeArgument(args);
  const uint32_t quad_slot = args.RawWord();
  const uint32_t free_mode = args.RawWord();
  const uint32_t no_scan = args.RawWord();
  if (controller.address() == 0) {
    NoController();
    return args.next();
  }
  if (followed == 0) return args.next();

  controller->state_record = record;
  controller->driven_node = target;
  controller->driven_position = WorldPositionOf(target);
  controller->subject_node = followed;
  controller->second_node = second;
  controller->quad_slot = quad_slot;
  controller->free_mode = free_mode;
  controller->no_candidate_scan = no_scan;
  controller->subject_position = WorldPositionOf(followed);

  const uint32_t object = vdk::GuestPtr<engine::scene::SceneNode>(followed)->owner;
  const uint32_t motion_link =
      object == 0 ? 0 : uint32_t{vdk::GuestPtr<engine::objects::GameObject>(object)->motion_link};
  const uint32_t motion = motion_link == 0 ? 0 : engine::objects::kReadCellWord(motion_link);
  if (motion != 0) {
    controller->subject_motion = motion + kMotionVectorOffset;
  } else {
    if (controller->subject_motion == 0) {
      controller->subject_motion = kFollowMotionFallback.address();
    }
    const vdk::GuestPtr<engine::transform::Vector3> vector(controller->subject_motion);
    CopyZeroWord(vector.Field(&engine::transform::Vector3::x));
    CopyZeroWord(vector.Field(&engine::transform::Vector3::y));
    CopyZeroWord(vector.Field(&engine::transform::Vector3::z));
  }

  CopyZeroWord(controller.Field(&ViewMotionRecord::tuning_b0));
  CopyZeroWord(controller.Field(&ViewMotionRecord::yaw_offset));
  CopyZeroWord(controller.Field(&ViewMotionRecord::value_170));
  CopyZeroWord(controller.Field(&ViewMotionRecord::value_16c));
  controller->last_input_d = 0;
  controller->word_298 = 0;
  controller->candidate_count = 0;
  controller->tuning_ac = *image::kImageFloatF3F4;
  controller->tuning_b4 = *image::kImageFloatFC0C;
  CopyZeroWord(controller.Field(&ViewMotionRecord::value_180));

  const uint32_t slot = SlotIndexOf(controller);
  controller->render_view = kFollowRenderViews + kRenderViewSize * slot;
  if (engine::game::kGetPlayerViewCount() == 1) {
    controller->view_number = 0;
    controller->reticle_half_width = *image::kImageFloat9390;
    controller->reticle_half_height = *image::kImageFloat15210;
  } else {
    controller->reticle_half_width = *image::kImageFloat93C0;
    controller->reticle_half_height = *image::kImageFloat5DA4;
    controller->view_number = slot + 1;
  }
  InitMotionParamBlock();
  view_control::kResetFollowControllerState(controller.address());
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetUpFollowController, ProcSetUpFollowController);

uint32_t ProcSetFollowWords(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetFollowWords);
  ArgumentReader args(owner, first);
  const uint32_t target = builtins::ResolveProcedureTarget(owner, args.own_index());
  const Controller controller(LocateFollowController(target));
  uint32_t words[6];
  for (uint32_t& word : words)
    word = args.RawWord();
  if (controller.address() == 0) {
    NoController();
    return args.next();
  }
  controller->late_state = words[0];
  controller->word_218 = words[1];
  controller->second_state = words[2];
  controller->focus_state = words[3];
  controller->word_204 = words[4];
  controller->word_200 = words[5];
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetFollowWords, ProcSetFollowWords);

uint32_t ProcBindFollowVariable(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcBindFollowVariable);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = builtins::ResolveProcedureTarget(owner, index);
  const Controller controller(LocateFollowController(target));
  const uint8_t slot_number = args.RawByte();
  const builtins::VariableReference variable = builtins::ReadVariableReference(owner, args.next());
  const uint32_t group = index - kFirstBindIndex;
  if (group >= kBindGroups || slot_number >= kBindGroupSize) return variable.next;
  if (controller.address() == 0) {
    NoController();
    return variable.next;
  }
  const uint32_t slot = kBindGroupBase[group] + slot_number;
  uint32_t storage = 0;
  uint32_t room = 0;
  if (variable.object == 0 || !interpreter::LocateVariable(variable.number, variable.object,
                                                           variable.named, storage, room)) {
    return variable.next;
  }
  if (room < SlotWidth(slot)) {
    interpreter::kReportScriptError(interpreter::kErrorBadVariable, 0);
    return variable.next;
  }
  controller->variable_slots[slot] = storage;
  return variable.next;
}
VDK_GUEST_FUNCTION(kProcBindFollowVariable, ProcBindFollowVariable);

uint32_t ProcSetFollowSwitch(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetFollowSwitch);
  ArgumentReader args(owner, first);
  const uint32_t value = args.RawWord();
  *view_control::kMotionAimLock = value;
  const auto chosen = value != 0 ? image::kImageFloat9198 : kSwitchOffValue;
  *view_control::kMotionRecentreDelay.As<vdk::be_u32>() = uint32_t{*chosen.As<vdk::be_u32>()};
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetFollowSwitch, ProcSetFollowSwitch);

}  // namespace tavo::script::vectors
