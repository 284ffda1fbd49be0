// Motion dispatcher C: the aiming rig's step. The base pitch follows the elevation of an aim
// target (or a constant without one), the rig's fixed orientation follows the subject's
// horizontal heading, two controller axes are smoothed into yaw and pitch offsets, then the aim
// point and its reticle are updated and the distance is handed to the state variables.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/step_c_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {
namespace {

using engine::transform::Vector3;
using vdk::guest::At;
using vdk::guest::StackLocal;
using vdk::ppc::Fmadd;

uint32_t FieldAddress(MotionRecordRef r, uint32_t offset) {
  return r.address() + offset;
}

void CopyWord(uint32_t to, uint32_t from) {
  At<vdk::be_u32>(to) = uint32_t{At<vdk::be_u32>(from)};
}

bool IsZeroMagnitude(float f) {
  return (std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu) == 0;
}

// The response of an axis value: zero inside the dead zone, else the square of the scaled
// deflection past it, against the deflection's sign.
float AxisResponse(int32_t a) {
  const float ka = *kAimAxisScale;
  const double kb = *kAimResponseGain;
  if (a < -kAimDeadZone) {
    const float t = static_cast<float>(a + kAimDeadZone) * ka;
    return static_cast<float>(kb * static_cast<double>(t * t));
  }
  if (a > kAimDeadZone) {
    const float t = static_cast<float>(a - kAimDeadZone) * ka;
    return -static_cast<float>(kb * static_cast<double>(t * t));
  }
  return *image::kZero;
}

// Moves the offset toward the target by the step (to the target when farther than a step).
void StepOffset(vdk::be_f32& offset, float target, float step) {
  float cur = offset;
  const float d = cur - target;
  if (std::fabs(d) > step) {
    cur = target;
  } else if (cur > target) {
    cur = cur + step;
  } else {
    cur = cur - step;
  }
  offset = cur;
}

// The horizontal unit vector along the subject's second axis into +208 (kept for a vertical
// axis).
void HeadingFromSubject(MotionRecordRef r) {
  const StackLocal<Vector3> v;
  GetNodeAxisY(v.address(), r->subject_node);
  const float c0 = *image::kZero;
  const float x = v->x;
  const float y = v->y;
  if (IsZeroMagnitude(x) && IsZeroMagnitude(y) && IsZeroMagnitude(c0)) return;
  const float f = *image::kOne / std::sqrt(Fmadd(y, y, x * x));
  r->subject_axis.x = x * f;
  r->subject_axis.y = y * f;
  r->subject_axis.z = c0 * f;
}

// The base pitch from the elevation of the aim target seen from the subject.
float PitchTowardTarget(MotionRecordRef r, uint32_t target) {
  const StackLocal<Vector3> d;
  const StackLocal<Vector3> h;
  const vdk::GuestPtr<Vector3> p(r->subject_position);
  const vdk::GuestPtr<Vector3> t(AimTargetPosition(target));
  d->x = p->x - t->x;
  d->y = p->y - t->y;
  d->z = p->z - t->z;
  const float c0 = *image::kZero;
  h->x = float{d->x};
  h->y = float{d->y};
  h->z = c0;
  const float a = SignedElevationAngle(d.address(), h.address());
  const float dz = d->z;
  float s = c0;
  if (!IsZeroMagnitude(dz)) s = std::copysign(float{*image::kOne}, dz);
  return Fmadd(std::fabs(a), s, *kAimPitchOffset);
}

}  // namespace

uint32_t AimTargetPosition(uint32_t target) {
  const auto global = engine::scene::NodePtr(target)->global.get();
  if (global.address() == 0) return 0;
  return engine::transform::MatrixOf(global).address() + 12 * 4;
}

uint32_t ReadAimTarget(MotionRecordRef r) {
  const uint32_t mode = r->variable_slots[kSlotAimAtTarget];
  if (mode == 0 || At<vdk::be_u8>(mode) == 0) return 0;
  const uint32_t cell = r->variable_slots[kSlotAimTarget];
  r->aim_target = cell == 0 ? 0 : uint32_t{At<vdk::be_u32>(cell)};
  return r->aim_target;
}

uint32_t UsableAimTarget(uint32_t target) {
  if (interpreter::kIsNonZero(target) == 0) return 0;
  // The word comes from a script variable: only a live object node with a global transform is
  // aimed at.
  if (builtins::CheckedNode(target) == 0) return 0;
  return AimTargetPosition(target) == 0 ? 0 : target;
}

void SmoothAimInputs(uint32_t record) {
  vdk::guest::Enter<"SmoothAimInputs">();
  const MotionRecordRef r(record);
  const float e = static_cast<float>(uint32_t{*engine::game::kFrameTimeCount});
  const double fallback = *kAimSmoothingRate;
  float step = static_cast<float>(static_cast<double>(e) * fallback);
  const uint32_t rate = r->variable_slots[kSlotInputRate];
  if (rate != 0) {
    step = e * float{At<vdk::be_f32>(rate)};
    if (step == *image::kZero) step = static_cast<float>(static_cast<double>(e) * fallback);
  }
  const float yaw = AxisResponse(kMotionGlobals->input_c);
  const float pitch = AxisResponse(kMotionGlobals->input_d);
  StepOffset(r->smoothed_input_c, yaw, step);
  StepOffset(r->smoothed_input_d, pitch, step);
}

uint32_t MotionStepC(uint32_t record) {
  vdk::guest::Enter<"MotionStepC">();
  const MotionRecordRef r(record);
  // A record the set-up procedure has not filled (no driven object, subject or subject position)
  // is left alone, as a closed gate.
  if (r->driven_node == 0 || r->subject_node == 0 || r->subject_position == 0)
    return kStepCGateClosed;
  NegatedNodeAxisY(FieldAddress(r, offsetof(ViewMotionRecord, look_direction)), r->driven_node);
  const uint32_t gate = r->variable_slots[kSlotGateByte];
  if (gate == 0 || At<vdk::be_u8>(gate) == 0) return kStepCGateClosed;
  ResetMotionRecordIfRequested(record);
  CopyWord(FieldAddress(r, offsetof(ViewMotionRecord, base_pitch)),
           kMotionParamBlock.address() + offsetof(MotionParamBlock, base_pitch));
  CopyWord(FieldAddress(r, offsetof(ViewMotionRecord, lowest_pitch)),
           image::kImageFloat151EC.address());
  CopyWord(FieldAddress(r, offsetof(ViewMotionRecord, highest_pitch)),
           image::kImageFloatF4A8.address());
  const uint32_t nominal = kMotionParamBlock.address() + offsetof(MotionParamBlock, nominal_distance);
  CopyWord(FieldAddress(r, offsetof(ViewMotionRecord, nominal_distance)), nominal);
  CopyWord(FieldAddress(r, offsetof(ViewMotionRecord, distance)), nominal);
  vectors::kReadAimInputs(record);

  const uint32_t state = kMotionGlobals->current_state_record;
  const uint32_t mode = r->variable_slots[kSlotAimAtTarget];
  const bool target_mode = mode != 0 && At<vdk::be_u8>(mode) != 0;
  uint32_t target = 0;
  if (target_mode) {
    target = UsableAimTarget(ReadAimTarget(r));
  } else {
    r->aim_target = 0;
  }
  const float pitch = target != 0 ? PitchTowardTarget(r, target) : float{*kAimPitchOffset};
  HeadingFromSubject(r);
  SetStateFloatById(state, 579, kWritePermanent, kWriteSet, pitch);
  vectors::kSetStateVectorsAndFlag4000(state, 0, 1,
                                       FieldAddress(r, offsetof(ViewMotionRecord, subject_axis)),
                                       kReferenceAxis.address());
  if (*kMotionAimLock == 0) SmoothAimInputs(record);
  UpdateAimAndReticle(record);
  if (state != 0) {
    const uint32_t current = vdk::GuestPtr<engine::objects::ObjectStateRecord>(state)->current_block;
    if (current != 0)
      CopyWord(FieldAddress(r, offsetof(ViewMotionRecord, published_pitch)),
               current + offsetof(engine::objects::ObjectStateBlock, parameters) +
                   4 * engine::objects::StateVariableIndex(579));
  }
  ShortenForLowPitch(record);
  const StackLocal<Vector3> facing;
  NegatedNodeAxisY(facing.address(), r->subject_node);
  r->facing_angle =
      SignedAngleXY(FieldAddress(r, offsetof(ViewMotionRecord, look_direction)), facing.address());
  // The subject's turn: detected, followed (its state variables and flags), then the look offset
  // raised when the distance has come close.
  DetectSubjectTurn(record);
  FollowSubjectTurn(record);
  RaiseLookOffsetWhenClose(record);
  SetStateFloatById(state, 573, kWritePermanent, kWriteSet, r->distance);
  SetStateFloatById(state, 574, kWritePermanent, kWriteSet, r->distance);
  return 0;
}

}  // namespace tavo::script::view_control
