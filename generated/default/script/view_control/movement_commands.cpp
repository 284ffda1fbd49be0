// The scripted movement commands (latent commands 5 to 12): travel between two points facing a
// point or keeping a heading, hold a pose, swing the faced point, orbit a centre or turn in place,
// over a number of clock units. One start handler fills the slots of every layout; each command
// has its own update handler, which places and aims the owner every frame until its end time.
//
// Slots: 5, 6, 8: V V V L(duration) L(ramp) clock; 7: V V L(hold) clock; 9 to 12: V V X(angle)
// L(duration) L(ramp) clock.
#include <bit>

#include <vdk/ppc/fpu.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/typed_values_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::transform::Transform;
using engine::transform::Vector3;
using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint32_t kFirstMovementCommand = 5;
constexpr uint32_t kLastMovementCommand = 12;
constexpr uint32_t kHoldCommand = 7;

uint32_t CommandNumber(uint32_t first) {
  return At<vdk::be_u32>(first - interpreter::kNodeSize);
}

// The owner's descriptor behaviour flags, or 0 for an owner without a descriptor.
uint32_t MotionFlagWord(uint32_t owner) {
  const uint32_t object = At<vdk::be_u32>(owner + 4);
  if (object == 0) return 0;
  const uint32_t descriptor = At<engine::objects::GameObject>(object).descriptor;
  if (descriptor == 0) return 0;
  return descriptor + offsetof(engine::objects::DescriptorComponent, behaviour_flags);
}

void SetMotionFlag(uint32_t owner, bool on) {
  const uint32_t word = MotionFlagWord(owner);
  if (word == 0) return;
  const uint32_t flags = At<vdk::be_u32>(word);
  At<vdk::be_u32>(word) = on ? flags | kScriptedMotionFlag : flags & ~kScriptedMotionFlag;
}

// The slot's address: the vectors of the frame are passed by address.
uint32_t Slot(uint32_t owner, uint32_t k) {
  return GetLatentSlotAddress(k, owner);
}

// The point the owner faces with the aim reference vector (zero, zero, one).
void Aim(uint32_t owner, uint32_t point) {
  if (point == 0) return;
  StackLocal<Vector3> up;
  up->x = *image::kZero;
  up->y = *image::kZero;
  up->z = *image::kOne;
  typed_values::kAimObject(owner, point, up.address());
}

void Place(uint32_t owner, uint32_t point) {
  if (point != 0) typed_values::kPlaceNodeAt(owner, point);
}

// The owner's position (its global transform's translation) into out.
void OwnerPosition(uint32_t owner, const StackLocal<Vector3>& out) {
  const vdk::GuestPtr<Transform> global = At<engine::scene::SceneNode>(owner).global;
  const uint32_t translation = global.address() + offsetof(Transform, matrix) + 48;
  *out = At<Vector3>(translation);
}

void CopySlot(uint32_t owner, uint32_t k, const StackLocal<Vector3>& out) {
  const uint32_t slot = Slot(owner, k);
  if (slot != 0) *out = At<Vector3>(slot);
}

// a + (b - c), component by component.
void AddDifference(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& c) {
  out.x = a.x + (b.x - c.x);
  out.y = a.y + (b.y - c.y);
  out.z = a.z + (b.z - c.z);
}

// Before the end time (the start slot plus the duration slot, unsigned and wrapping).
bool Running(uint32_t owner, uint32_t start_slot, uint32_t duration_slot) {
  const uint32_t end =
      GetLatentSlotLong(start_slot, owner) + GetLatentSlotLong(duration_slot, owner);
  return uint32_t{*engine::objects::kEngineClock} < end;
}

uint32_t Complete(uint32_t owner) {
  SetMotionFlag(owner, false);
  return kLatentComplete;
}

// The owner's third (about Z) or first axis.
void OwnerAxis(uint32_t owner, bool third, const StackLocal<Vector3>& axis) {
  StackLocal<Vector3> x;
  StackLocal<Vector3> y;
  StackLocal<Vector3> z;
  const vdk::GuestPtr<Transform> global = At<engine::scene::SceneNode>(owner).global;
  engine::transform::kGetTransformAxes(global, x.ptr(), y.ptr(), z.ptr());
  *axis = third ? *z : *x;
}

int32_t SlotInt(uint32_t owner, uint32_t k) {
  return static_cast<int32_t>(GetLatentSlotLong(k, owner));
}

// The straight travel of commands 5 and 6 this frame: the owner placed at the step's point,
// answered in b.
void TravelStep(uint32_t owner, const StackLocal<Vector3>& b) {
  StackLocal<Vector3> current;
  OwnerPosition(owner, current);
  CopySlot(owner, 1, b);
  StepTowardsTarget(owner, Slot(owner, 0), b.address(), current.address(), SlotInt(owner, 3),
                    SlotInt(owner, 4));
  Place(owner, b.address());
}

uint32_t Orbit(uint32_t owner, bool third) {
  if (!Running(owner, 5, 3)) return Complete(owner);
  StackLocal<Vector3> current;
  OwnerPosition(owner, current);
  StackLocal<Vector3> axis;
  OwnerAxis(owner, third, axis);
  StackLocal<Vector3> p;
  StepAboutCenter(owner, p.address(), Slot(owner, 1), axis.address(), current.address(),
                  GetLatentSlotFloat(2, owner), SlotInt(owner, 3), SlotInt(owner, 4));
  Place(owner, p.address());
  Aim(owner, Slot(owner, 1));
  return kLatentRunning;
}

uint32_t Turn(uint32_t owner, bool third) {
  if (!Running(owner, 5, 3)) return Complete(owner);
  StackLocal<Vector3> current;
  OwnerPosition(owner, current);
  StackLocal<Vector3> axis;
  OwnerAxis(owner, third, axis);
  StackLocal<Vector3> faced;
  CopySlot(owner, 0, faced);
  StackLocal<Vector3> p;
  StepAboutCenter(owner, p.address(), current.address(), axis.address(), faced.address(),
                  GetLatentSlotFloat(2, owner), SlotInt(owner, 3), SlotInt(owner, 4));
  Aim(owner, p.address());
  kSetLatentSlotVector(0, owner, p.address());
  return kLatentRunning;
}

}  // namespace

uint32_t StartMovementCommand(uint32_t owner, uint32_t first, uint32_t, uint32_t) {
  vdk::guest::Enter<"StartMovementCommand">();
  const uint32_t n = CommandNumber(first);
  SetMotionFlag(owner, true);
  if (n - kFirstMovementCommand > kLastMovementCommand - kFirstMovementCommand) return first;
  // Layout letters in slot order; the clock follows in the next slot.
  const char* layout = n == kHoldCommand ? "VVL" : (n >= 9 ? "VVXLL" : "VVVLL");
  StackLocal<ScriptValue> value;
  uint32_t node = first;
  uint32_t k = 0;
  for (; layout[k] != 0; ++k) {
    node = interpreter::kEvaluateScriptNode(owner, node, value.address());
    const uint32_t word = value->word[0];
    switch (layout[k]) {
      case 'V':
        kSetLatentSlotVector(k, owner, value.address());
        break;
      case 'X':
        kSetLatentSlotFloat(k, owner, std::bit_cast<float>(word));
        break;
      default:
        kSetLatentSlotLong(k, owner,
                           value->type == interpreter::kFloatValue
                               ? static_cast<uint32_t>(
                                     vdk::ppc::ConvertToInt32TowardZero(std::bit_cast<float>(word)))
                               : word);
        break;
    }
  }
  kSetLatentSlotLong(k, owner, *engine::objects::kEngineClock);
  Place(owner, Slot(owner, 0));
  const bool faces_second = n == kHoldCommand || n >= 8;
  Aim(owner, Slot(owner, faces_second ? 1 : 2));
  if (n == 8 || n == 10 || n == 12) {
    const uint32_t second = Slot(owner, 1);
    if (second != 0) kSetLatentSlotVector(0, owner, second);
  }
  return node;
}
VDK_GUEST_SLOT(interpreter::kActionStartTable, 5, StartMovementCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 6, StartMovementCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 7, StartMovementCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 8, StartMovementCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 9, StartMovementCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 10, StartMovementCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 11, StartMovementCommand);
VDK_GUEST_SLOT(interpreter::kActionStartTable, 12, StartMovementCommand);

// Travel from slot 0 to slot 1 facing slot 2; at the end, at slot 1.
uint32_t UpdateMoveLookAtPoint(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateMoveLookAtPoint">();
  if (!Running(owner, 5, 3)) {
    Place(owner, Slot(owner, 1));
    Aim(owner, Slot(owner, 2));
    return Complete(owner);
  }
  StackLocal<Vector3> b;
  TravelStep(owner, b);
  Aim(owner, Slot(owner, 2));
  return kLatentRunning;
}

// Travel from slot 0 to slot 1 keeping the heading from slot 0 to slot 2.
uint32_t UpdateMoveKeepHeading(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateMoveKeepHeading">();
  StackLocal<Vector3> s0;
  StackLocal<Vector3> s2;
  CopySlot(owner, 0, s0);
  CopySlot(owner, 2, s2);
  StackLocal<Vector3> faced;
  if (!Running(owner, 5, 3)) {
    StackLocal<Vector3> s1;
    CopySlot(owner, 1, s1);
    Place(owner, Slot(owner, 1));
    AddDifference(*faced, *s1, *s2, *s0);
    Aim(owner, faced.address());
    return Complete(owner);
  }
  StackLocal<Vector3> b;
  TravelStep(owner, b);
  AddDifference(*faced, *b, *s2, *s0);
  Aim(owner, faced.address());
  return kLatentRunning;
}

uint32_t UpdateHoldPose(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateHoldPose">();
  if (Running(owner, 3, 2)) return kLatentRunning;
  return Complete(owner);
}
VDK_GUEST_SLOT(interpreter::kActionStepTable, 7, UpdateHoldPose);

// Swings the faced point (slot 0, from slot 1) towards slot 2.
uint32_t UpdateTurnToPoint(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateTurnToPoint">();
  if (!Running(owner, 5, 3)) {
    Aim(owner, Slot(owner, 2));
    return Complete(owner);
  }
  StackLocal<Vector3> q;
  StackLocal<Vector3> b;
  CopySlot(owner, 0, q);
  CopySlot(owner, 2, b);
  StepTowardsTarget(owner, Slot(owner, 1), b.address(), q.address(), SlotInt(owner, 3),
                    SlotInt(owner, 4));
  Aim(owner, b.address());
  kSetLatentSlotVector(0, owner, b.address());
  return kLatentRunning;
}
VDK_GUEST_SLOT(interpreter::kActionStepTable, 8, UpdateTurnToPoint);

uint32_t UpdateOrbitAboutZ(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateOrbitAboutZ">();
  return Orbit(owner, true);
}

uint32_t UpdateOrbitAboutX(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateOrbitAboutX">();
  return Orbit(owner, false);
}

uint32_t UpdateTurnAboutZ(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateTurnAboutZ">();
  return Turn(owner, true);
}

uint32_t UpdateTurnAboutX(uint32_t owner, uint32_t) {
  vdk::guest::Enter<"UpdateTurnAboutX">();
  return Turn(owner, false);
}

}  // namespace tavo::script::view_control
