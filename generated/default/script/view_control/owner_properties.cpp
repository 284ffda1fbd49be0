// Property handlers of the object whose script runs (the owner, a scene node): its position, an
// axis and facing direction of its global transform, its velocity and speed from its motion
// record, two floats of its animation record and the values of its two script instances. The
// readers fill a value and answer 1; the writers take one and answer 1.
#include <bit>
#include <cmath>

#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::AnimationComponent;
using engine::objects::GameObject;
using engine::scene::SceneNode;
using engine::transform::Transform;
using motion::camera::MotionRecord;
using engine::transform::Vector3;
using interpreter::ValueRef;
using vdk::guest::At;
using vdk::guest::StackLocal;
using vdk::ppc::Fmadd;

// A script instance's value as scripts read it (the state it came from).
inline constexpr uint32_t kScriptStateValue = 34;

// The owner handle is the guest address of its scene node, so this only gives the address a type;
// nothing is looked up or checked.
vdk::GuestPtr<SceneNode> Node(uint32_t owner) {
  return vdk::GuestPtr<SceneNode>(owner);
}
// The node's owner word leads from the scene node to the game object, which holds the animation
// and motion links.
vdk::GuestPtr<GameObject> ObjectOf(uint32_t owner) {
  return vdk::GuestPtr<GameObject>(Node(owner)->owner);
}
vdk::GuestPtr<Transform> GlobalOf(uint32_t owner) {
  return Node(owner)->global;
}
// Row 3 of the matrix holds the translation, so the first three components are the position.
vdk::GuestPtr<engine::transform::Vector4> PositionOf(vdk::GuestPtr<Transform> t) {
  return engine::transform::RowOf(engine::transform::MatrixOf(t), 3);
}
// Precondition for the animation handlers: the owner's object has an animation record. Unlike the
// motion handlers they have no zero fallback.
vdk::GuestPtr<AnimationComponent> AnimationOf(uint32_t owner) {
  return vdk::GuestPtr<AnimationComponent>(ObjectOf(owner)->animation);
}

// The owner's motion record (the first word of the object's motion link), or 0.
uint32_t MotionOf(uint32_t owner) {
  // Either step can end in 0, a missing link or a link whose first word is 0, and callers treat
  // both as an owner at rest.
  const uint32_t link = ObjectOf(owner)->motion_link;
  if (link == 0) return 0;
  return engine::objects::kReadWord00(link);
}

// Takes raw words, so values already in guest memory can be moved without passing through a float.
// The type is set along with them, because the words alone don't say that they form a vector.
void StoreVectorWords(uint32_t result, uint32_t x, uint32_t y, uint32_t z) {
  const ValueRef value(result);
  value->word[0] = x;
  value->word[1] = y;
  value->word[2] = z;
  value->type = interpreter::kVectorValue;
}
// Reinterprets the bits instead of converting: 1.0 is stored as 0x3F800000, not as the integer 1.
void StoreVector(uint32_t result, float x, float y, float z) {
  StoreVectorWords(result, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y),
                   std::bit_cast<uint32_t>(z));
}
// Writes only the first word and the type; the value's other words keep what they held. It returns
// the handlers' success answer, so a reader can return this call directly.
uint32_t StoreWord(uint32_t result, uint32_t word, uint32_t type) {
  const ValueRef value(result);
  value->word[0] = word;
  value->type = type;
  return 1;
}

// Each fused step rounds once, so the order of terms can affect the last bit. For (2, 3, 6) the
// sum runs 4, 13, 49 and the root is 7.
float Length(float x, float y, float z) {
  float s = x * x;
  s = Fmadd(y, y, s);
  s = Fmadd(z, z, s);
  return std::sqrt(s);
}

// The word +12 of the holder's instance at +4 (first) or +8 (second); 0 without one.
uint32_t StateValue(uint32_t owner, bool first) {
  // Two things may be missing, the holder and the chosen instance, and each is tested before it is
  // followed; both cases give 0.
  const uint32_t holder = interpreter::VariableHolderOf(owner);
  if (holder == 0) return 0;
  const vdk::GuestPtr<interpreter::ScriptHolder> h(holder);
  const interpreter::InstanceRef instance = first ? h->second_instance : h->first_instance;
  if (instance.address() == 0) return 0;
  return vdk::GuestPtr<interpreter::ScriptState>(instance->previous_state).address();
}

}  // namespace

// Reads the global transform, so the position includes the parents' transforms. The words are
// copied bit for bit and the row's fourth component is left out.
uint32_t ReadOwnerPosition(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadOwnerPosition">();
  const auto p = PositionOf(GlobalOf(owner));
  StoreVectorWords(result, p.As<vdk::be_u32>()[0], p.As<vdk::be_u32>()[1],
                   p.As<vdk::be_u32>()[2]);
  return 1;
}

uint32_t ReadOwnerThirdAxis(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadOwnerThirdAxis">();
  StackLocal<Vector3> x;
  StackLocal<Vector3> y;
  StackLocal<Vector3> z;
  // The call fills all three axes at once, so x and y need storage although only z is read.
  engine::transform::kGetTransformAxes(GlobalOf(owner), x.ptr(), y.ptr(), z.ptr());
  const auto words = z.ptr().As<vdk::be_u32>();
  StoreVectorWords(result, words[0], words[1], words[2]);
  return 1;
}

// Transforms the local point (0, -1, 0), then subtracts the transform's position to leave a pure
// direction. At position (10, 0, 0) with no rotation and a scale of 2, the point lands on (10, -2,
// 0), the difference is (0, -2, 0) and normalising gives (0, -1, 0).
uint32_t ReadOwnerFacing(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadOwnerFacing">();
  const vdk::GuestPtr<Transform> global = GlobalOf(owner);
  StackLocal<Vector3> p;
  p->x = *image::kZero;
  p->y = *image::kMinusOne;
  p->z = *image::kZero;
  StackLocal<Vector3> q;
  engine::transform::kTransformPoint(q.ptr(), global, p.ptr());
  const auto position = PositionOf(global);
  const float dx = q->x - position->x;
  const float dy = q->y - position->y;
  const float dz = q->z - position->z;
  // Normalising removes the scale of the transform, so scripts get a unit vector.
  const float k = *image::kOne / Length(dx, dy, dz);
  StoreVector(result, dx * k, dy * k, dz * k);
  return 1;
}

// Writes three bare words and no type, so out can be a plain vector as well as the start of a
// script value.
void GetOwnerVelocity(uint32_t out, uint32_t owner) {
  vdk::guest::Enter<"GetOwnerVelocity">();
  const uint32_t motion = MotionOf(owner);
  const auto to = vdk::GuestPtr<vdk::be_u32>(out);
  if (motion == 0) {
    const uint32_t zero = *image::kZero.As<vdk::be_u32>();
    for (uint32_t i = 0; i < 3; ++i)
      to[i] = zero;
    return;
  }
  const vdk::GuestPtr<MotionRecord> m(motion);
  const auto from = m.Field(&MotionRecord::velocity).As<vdk::be_u32>();
  for (uint32_t i = 0; i < 3; ++i)
    to[i] = uint32_t{from[i]};
}

// The script value's address is passed as the output vector, which relies on its words lying at
// the start of the value. Only the type is left to set afterwards.
uint32_t ReadOwnerVelocity(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadOwnerVelocity">();
  GetOwnerVelocity(result, owner);
  ValueRef(result)->type = interpreter::kVectorValue;
  return 1;
}

// The length of the velocity vector, so it is never negative and says nothing about direction. An
// owner without a motion record reads as a float zero, not as a failed access.
uint32_t ReadOwnerSpeed(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadOwnerSpeed">();
  const uint32_t motion = MotionOf(owner);
  if (motion == 0) return StoreWord(result, *image::kZero.As<vdk::be_u32>(), interpreter::kFloatValue);
  const vdk::GuestPtr<MotionRecord> m(motion);
  const float speed = Length(m->velocity.x, m->velocity.y, m->velocity.z);
  return StoreWord(result, std::bit_cast<uint32_t>(speed), interpreter::kFloatValue);
}

// The getter and setter pairs work on floats for native callers, while the Read and Write handlers
// below reach the same fields through script values.
float GetAnimFloatA(uint32_t owner) {
  vdk::guest::Enter<"GetAnimFloatA">();
  return AnimationOf(owner)->float_e4;
}
void SetAnimFloatA(uint32_t owner, float value) {
  vdk::guest::Enter<"SetAnimFloatA">();
  AnimationOf(owner)->float_e4 = value;
}
float GetAnimFloatB(uint32_t owner) {
  vdk::guest::Enter<"GetAnimFloatB">();
  return AnimationOf(owner)->float_e8;
}
void SetAnimFloatB(uint32_t owner, float value) {
  vdk::guest::Enter<"SetAnimFloatB">();
  AnimationOf(owner)->float_e8 = value;
}

// The readers and writers move the float's word unchanged.
uint32_t ReadAnimFloatA(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadAnimFloatA">();
  const auto a = AnimationOf(owner);
  // Reading the field as a word keeps each bit pattern, including that of a NaN, which a trip
  // through a float register might alter.
  return StoreWord(result, a.Field(&AnimationComponent::float_e4).As<vdk::be_u32>()[0],
                   interpreter::kFloatValue);
}
uint32_t WriteAnimFloatA(uint32_t owner, uint32_t source) {
  vdk::guest::Enter<"WriteAnimFloatA">();
  // The source's type isn't examined, so it must already be a float value. An integer 1 would be
  // stored as the bits 0x00000001, a float of about 1.4e-45, not as 1.0.
  AnimationOf(owner).Field(&AnimationComponent::float_e4).As<vdk::be_u32>()[0] =
      uint32_t{ValueRef(source)->word[0]};
  return 1;
}
uint32_t ReadAnimFloatB(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadAnimFloatB">();
  const auto a = AnimationOf(owner);
  return StoreWord(result, a.Field(&AnimationComponent::float_e8).As<vdk::be_u32>()[0],
                   interpreter::kFloatValue);
}
uint32_t WriteAnimFloatB(uint32_t owner, uint32_t source) {
  vdk::guest::Enter<"WriteAnimFloatB">();
  // As for float A, the word goes in without conversion, so the source has to hold a float.
  AnimationOf(owner).Field(&AnimationComponent::float_e8).As<vdk::be_u32>()[0] =
      uint32_t{ValueRef(source)->word[0]};
  return 1;
}

// An owner without a variable holder or without the instance reads the empty value (0).
uint32_t ReadFirstStateValue(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadFirstStateValue">();
  // A missing state still answers 1 with the state type, so a script sees an empty value and not a
  // failed read.
  return StoreWord(result, StateValue(owner, true), kScriptStateValue);
}
uint32_t ReadSecondStateValue(uint32_t owner, uint32_t result) {
  vdk::guest::Enter<"ReadSecondStateValue">();
  // Differs from the first reader only in the instance chosen; the two share the holder, the empty
  // case and the type.
  return StoreWord(result, StateValue(owner, false), kScriptStateValue);
}

}  // namespace tavo::script::view_control
