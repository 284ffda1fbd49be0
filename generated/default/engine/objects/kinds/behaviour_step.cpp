// The per-object behaviour step: the end action at the end of the animation, the object's two
// script lists through the interpreter, and the camera-mode callback of its motion record.

#include <vdk/guest/held.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/motion_cell_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/script_records_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::engine::objects {

using kinds::NodeRef;
using kinds::ObjectRef;

namespace {

using DescriptorRef = vdk::GuestPtr<DescriptorComponent>;

bool ConditionSet(DescriptorRef descriptor) {
  return kStateCondition.Get(descriptor->flags);
}

// The camera-mode record of the object's current animation state, 0 without a state.
}  // namespace

void RunObjectScripts(NodeRef node) {
  vdk::guest::Enter(kRunObjectScripts);
  kAdvanceScriptFrameCounter(node);
  const ObjectRef object(node->owner);
  const kinds::AnimationRef animation(object->animation);
  if (animation.address() != 0 && animation->script_counter != 0) return;
  const vdk::GuestPtr<ScriptSlot> slot(object->script_slot);
  // A slot word of the level data that names no whole slot in the game's memory runs nothing.
  if (!vdk::guest::Holds<ScriptSlot>(slot.address()) || slot->model == 0) return;
  if (slot->run_while_loading == 0 && game::kIsLevelTransitionActive() != 0) return;
  uint8_t tick = 0;
  if (animation.address() != 0) {
    animation->script_runs = static_cast<uint16_t>(animation->script_runs + 1);
    tick = static_cast<uint8_t>(animation->script_runs & 0xFF);
  }
  *kScriptRunTick = tick;
  script::interpreter::kResetScriptParameters();
  script::typed_values::kResetScriptRunFloatsB();
  script::typed_values::kClearScriptRunWord();
  if (script::typed_values::kRunSecondRunner(node.address()) != 0) return;
  const vdk::GuestPtr<ScriptSlot> again(ObjectRef(node->owner)->script_slot);
  if (again.address() != 0 && again->model != 0) {
    script::typed_values::kRunFirstRunner(node.address());
  }
}
VDK_GUEST_FUNCTION(kRunObjectScripts, RunObjectScripts);

void RunObjectCameraCallback(NodeRef node) {
  vdk::guest::Enter(kRunObjectCameraCallback);
  const ObjectRef object(node->owner);
  const vdk::GuestPtr<MotionLink> link(object->motion_link);
  // A link or record word of the level data that names no whole link or record in the game's
  // memory moves nothing, as no link or record does.
  if (!vdk::guest::Holds<MotionLink>(link.address())) return;
  const vdk::GuestPtr<CameraMotionRecord> camera(link->record);
  if (!motion::camera::MotionRecordInMemory(camera.address())) return;
  const uint32_t mode = kGetObjectControllerWord116(object.address());
  if (camera->descriptor != mode) motion::camera::kSetCameraMode(camera.address(), mode);
  // Nor does a descriptor word naming no memory (the install above leaves it out).
  if (mode == 0 || !vdk::guest::Holds<vdk::be_u32>(mode)) return;
  const uint32_t kind = vdk::guest::At<vdk::be_u32>(mode);
  // A kind beyond the two callbacks names no table word after them.
  if (kind >= kCameraCallbackKinds) return;
  const uint32_t callback = kCameraCallbackTable[kind];
  const float frame = static_cast<float>(static_cast<double>(*game::kFrameTimeCount));
  const float time = frame * *image::kImageFloat5DA0;
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, float)>(
      callback, camera.address(), node.address(), link->camera_pose, mode, time);
  if ((camera->state_flags & motion::camera::kMotionHasStatus) != 0) {
    // A record claiming a status without one has nothing to copy.
    const vdk::GuestPtr<motion::camera::MotionStatus> status(camera->status);
    if (status.address() != 0) status->previous_status = uint32_t{status->current_status};
  }
  link->last_kind = vdk::guest::At<vdk::be_u32>(mode);
}
VDK_GUEST_FUNCTION(kRunObjectCameraCallback, RunObjectCameraCallback);

void UpdateObjectBehaviour(NodeRef node) {
  vdk::guest::Enter(kUpdateObjectBehaviour);
  if (*kObjectStepsSuspended != 0) return;
  ObjectRef object(node->owner);
  DescriptorRef descriptor(object->descriptor);
  if (descriptor->setup == kNeverSetUp) return;
  uint32_t flags = descriptor->behaviour_flags;
  if ((flags & kBehaviourEndAtAnimationEnd) != 0 &&
      motion::animation::kIsAnimationAtEnd(node.address()) != 0) {
    EndObject(object);
    return;
  }
  if ((flags & kBehaviourNoStep) == kBehaviourNoStep) return;
  const bool scripts_off =
      (flags & kBehaviourNoScripts) != 0 ||
      ((flags & kBehaviourNoScriptsOnCondition) != 0 && ConditionSet(descriptor));
  if (!scripts_off) {
    RunObjectScripts(node);
    object = ObjectRef(node->owner);
    descriptor = DescriptorRef(object->descriptor);
    if (descriptor.address() == 0) return;  // a script removed the object
    flags = descriptor->behaviour_flags;
  }
  if ((flags & kBehaviourNoCamera) != 0) return;
  if ((flags & kBehaviourNoCameraOnCondition) != 0 && ConditionSet(descriptor)) return;
  if (game::kIsLevelTransitionActive() != 0) return;
  const uint32_t state = object->object_state;
  if (state != 0 && kGetObjectCameraHold(state) != 0) return;
  RunObjectCameraCallback(node);
}
VDK_GUEST_FUNCTION(kUpdateObjectBehaviour, UpdateObjectBehaviour);

void InstallCameraCallbacks(uint32_t table) {
  vdk::guest::Enter(kInstallCameraCallbacks);
  vdk::guest::At<vdk::be_u32>(table) = motion::camera::kCameraKind0Step;
  vdk::guest::At<vdk::be_u32>(table + 4) = motion::camera::kCameraKind1Step;
}
VDK_GUEST_FUNCTION(kInstallCameraCallbacks, InstallCameraCallbacks);

}  // namespace tavo::engine::objects
