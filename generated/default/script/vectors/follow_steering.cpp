// The follow controllers' steering and placement: the two steering laws of the second orbit
// angle, the orbit point around the followed node, the distance presets, the scaled offset, the
// trace from the set-up node and the focus timer.
//
// A controller no set-up filled has no followed node or position address: its orbit point is the
// origin, its trace is not run, and the focus timer reads no motion vector through an address of
// 0 and tests no second node of 0.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/transform/transform_records.h"
#include "script/queries/segment_trace_records.h"
#include "script/vectors/follow_internal.h"
#include "script/vectors/follow_records.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::vectors {

namespace {

using engine::transform::Vector3;
using follow::Controller;

inline constexpr uint32_t kFocusPropertyA = 0x245;
inline constexpr uint32_t kFocusPropertyB = 0x248;
inline constexpr uint32_t kSavedBlockOnly = 1;

// The count is read as a signed number before the conversion, so a count above 0x7FFFFFFF would
// come out negative. Both steering laws scale their step by this value.
float FrameTime() {
  return static_cast<float>(static_cast<int32_t>(uint32_t{*engine::game::kFrameTimeCount}));
}

// Stores the angle, then keeps it at most 1 and at least -1 (a value above 1 is never compared
// with the lower bound).
void StoreClampedAngle(Controller controller, float angle) {
  // The raw angle is stored first and overwritten only when a bound is crossed, so an angle that
  // compares false with both bounds, such as a NaN, stays as it was stored.
  controller->yaw_offset = angle;
  if (angle > *image::kOne) {
    controller->yaw_offset = *image::kOne;
  } else if (angle < *image::kMinusOne) {
    controller->yaw_offset = *image::kMinusOne;
  }
}

// The three words of the vector take the word of the image's zero.
void StoreZeroWords(vdk::GuestPtr<Vector3> to) {
  // Copying whole words moves the bit pattern as it is, with no float conversion on the way.
  const auto words = to.As<vdk::be_u32>();
  for (uint32_t i = 0; i < 3; ++i)
    words[i] = uint32_t{*image::kZero.As<vdk::be_u32>()};
}

}  // namespace

// The step is frame time divided by the yaw divisor, times input C, and a positive input lowers
// the angle. With a frame time of 16, a divisor of 4000 and an input of 100, the angle drops by
// 0.4 before clamping. InitMotionParamBlock fills the divisor, so it has to run first.
void SteerOrbitAngleLinear(uint32_t controller_address) {
  vdk::guest::Enter(kSteerOrbitAngleLinear);
  // Without active input the angle is held where it is, while the eased law sends it back to zero.
  if (view_control::kMotionGlobals->input_c_active == 0) return;
  const Controller controller(controller_address);
  const float rate = FrameTime() / view_control::kMotionParamBlock->yaw_rate_divisor;
  const float c = static_cast<float>(int32_t{view_control::kMotionGlobals->input_c});
  StoreClampedAngle(controller, controller->yaw_offset - rate * c);
}
VDK_GUEST_FUNCTION(kSteerOrbitAngleLinear, SteerOrbitAngleLinear);

// The step grows with the square of frame time and input, so twice the frame time gives four times
// the step. The result goes through the same clamp as the linear law.
void SteerOrbitAngleEased(uint32_t controller_address) {
  vdk::guest::Enter(kSteerOrbitAngleEased);
  const Controller controller(controller_address);
  if (view_control::kMotionGlobals->input_c_active == 0) {
    *controller.Field(&view_control::ViewMotionRecord::yaw_offset).As<vdk::be_u32>() =
        uint32_t{*image::kZero.As<vdk::be_u32>()};
    return;
  }
  const int32_t c = view_control::kMotionGlobals->input_c;
  // The input moves 12 units toward zero from either side, so 112 becomes 100 and -112 becomes
  // -100.
  const int32_t eased = c >= 0 ? c - 12 : c + 12;
  const float x = FrameTime() * static_cast<float>(eased);
  // The scaling runs in double precision and is rounded to single before the squaring; doing it
  // all in one precision could change the last bits.
  const float y = static_cast<float>(double{*image::kImageDouble151F8} * static_cast<double>(x));
  float d = y * y;
  // Squaring loses the direction, so the sign is put back from the raw input.
  if (c < 0) d = -d;
  StoreClampedAngle(controller, controller->yaw_offset - d);
}
VDK_GUEST_FUNCTION(kSteerOrbitAngleEased, SteerOrbitAngleEased);

// The result is the followed position plus the saved block's offset plus an arm. The arm is the
// node's Y axis scaled by the distance, then turned by pitch and yaw. A followed position of (10,
// 0, 5), an offset of (0, 2, 0) and a turned arm of (0, 0, -4) give (10, 2, 1).
void ComputeOrbitPoint(uint32_t out_address, uint32_t controller_address) {
  vdk::guest::Enter(kComputeOrbitPoint);
  const Controller controller(controller_address);
  const vdk::GuestPtr<Vector3> out(out_address);
  const uint32_t node = controller->subject_node;
  const uint32_t position = controller->subject_position;
  const follow::StateBlockRef saved = follow::SavedBlockOf(follow::CurrentStateRecord());
  // A missing saved block gives the origin too, because the offset is read from it.
  if (node == 0 || position == 0 || saved.address() == 0) {
    StoreZeroWords(out);
    return;
  }
  const vdk::GuestPtr<Vector3> followed(position);
  const auto offset = saved->parameters;
  constexpr uint32_t k = follow::kBlockSourceOffsetIndex;
  out->x = followed->x + offset[k];
  out->y = followed->y + offset[k + 1];
  out->z = followed->z + offset[k + 2];

  // The axis and rotation calls take guest addresses, so both vectors must live on the guest stack
  // and not in host locals.
  vdk::guest::StackLocal<Vector3> arm;
  vdk::guest::StackLocal<Vector3> axis;
  view_control::kGetNodeAxisY(arm.address(), node);
  const float length = controller->distance;
  arm->x = arm->x * length;
  arm->y = arm->y * length;
  arm->z = arm->z * length;
  view_control::kGetNodeAxisX(axis.address(), node);
  // Pitch turns the arm about the node's own X axis, then yaw turns the result about the fixed
  // reference axis. Rotations do not commute, so swapping the two calls would move the point.
  view_control::kRotateAboutAxis(arm.address(), 0, axis.address(), controller->published_pitch);
  view_control::kRotateAboutAxis(arm.address(), 0, view_control::kReferenceAxis.address(),
                                 controller->yaw_offset);
  out->x = out->x + arm->x;
  out->y = out->y + arm->y;
  out->z = out->z + arm->z;
}
VDK_GUEST_FUNCTION(kComputeOrbitPoint, ComputeOrbitPoint);

// Pitch and distance come from the shared parameter block, while the pitch limits are image
// constants. Writing both distance fields puts the controller at its nominal distance at once.
void ApplyFollowPresetA(uint32_t controller_address) {
  vdk::guest::Enter(kApplyFollowPresetA);
  const Controller controller(controller_address);
  const auto params = view_control::kMotionParamBlock;
  controller->base_pitch = params->base_pitch;
  controller->lowest_pitch = *image::kImageFloat151EC;
  controller->highest_pitch = *image::kImageFloatF4A8;
  controller->nominal_distance = params->nominal_distance;
  controller->distance = params->nominal_distance;
}
VDK_GUEST_FUNCTION(kApplyFollowPresetA, ApplyFollowPresetA);

// ComputeOrbitPoint turns its arm by the published pitch, so this copy decides where the next
// orbit point lies.
void RestoreOrbitAngle(uint32_t controller_address) {
  vdk::guest::Enter(kRestoreOrbitAngle);
  const Controller controller(controller_address);
  controller->published_pitch = controller->pitch;
}
VDK_GUEST_FUNCTION(kRestoreOrbitAngle, RestoreOrbitAngle);

// The output is the look direction times the negated scale of the saved block: a scale of 3 and a
// direction of (0, 0, 1) give (0, 0, -3). The controller comes first in the arguments here, the
// output first in ComputeOrbitPoint.
void ComputeScaledOffset(uint32_t controller_address, uint32_t out_address) {
  vdk::guest::Enter(kComputeScaledOffset);
  const follow::StateBlockRef saved = follow::SavedBlockOf(follow::CurrentStateRecord());
  // The output is left untouched here, not zeroed, so a caller must not count on it being written.
  if (saved.address() == 0) return;
  const Controller controller(controller_address);
  const vdk::GuestPtr<Vector3> out(out_address);
  const float k = -float{saved->parameters[follow::kBlockScaleIndex]};
  out->x = k * controller->look_direction.x;
  out->y = k * controller->look_direction.y;
  out->z = k * controller->look_direction.z;
}
VDK_GUEST_FUNCTION(kComputeScaledOffset, ComputeScaledOffset);

void TraceFromFollowTarget(uint32_t controller_address) {
  vdk::guest::Enter(kTraceFromFollowTarget);
  const Controller controller(controller_address);
  const uint32_t start = controller->driven_position;
  if (start == 0) return;
  view_control::kTraceSegmentFrom(controller->driven_node, start,
                                  view_control::kReferenceAxis.address(), 0);
  // The trace leaves its result in shared state, so the hit point is copied out right after the
  // call. When there is no start position, the earlier hit point stays.
  controller->overhead_hit = queries::kTraceState->hit_point;
}
VDK_GUEST_FUNCTION(kTraceFromFollowTarget, TraceFromFollowTarget);

// The in_focus flag and one time stamp drive this. Entering and leaving focus each restart the
// stamp, so elapsed time counts from the last change, and the windows below are measured from it.
void UpdateFocusTimer(uint32_t controller_address) {
  vdk::guest::Enter(kUpdateFocusTimer);
  const Controller controller(controller_address);
  const uint32_t clock = *engine::objects::kEngineClock;
  // Unsigned subtraction stays right when the clock wraps: a stamp of 0xFFFFFF00 and a clock of
  // 0x100 give 512.
  const uint32_t elapsed = clock - uint32_t{controller->focus_stamp};
  const uint32_t record = follow::CurrentStateRecord();
  const auto property = [&](uint32_t id, float value) {
    follow::StoreFloatProperty(record, id, kSavedBlockOnly, value);
  };
  if (IsObjectOfKind(controller->subject_node, controller->focus_state) == 1) {
    follow::ApplyPresetC(controller);
    if (controller->in_focus == 0) {
      controller->in_focus = 1;
      controller->stop_marker = 1;
      // The entering call returns at once because elapsed was computed from the old stamp; the
      // properties are first written on a later call.
      controller->focus_stamp = clock;
      return;
    }
    if (elapsed < kFocusWindow) {
      // A controller without a motion vector keeps a speed of 0 and is compared with the threshold
      // like any other.
      float speed = 0.0f;
      const uint32_t motion = controller->subject_motion;
      if (motion != 0) {
        const vdk::GuestPtr<Vector3> v(motion);
        const float x = v->x;
        const float y = v->y;
        const float z = v->z;
        speed =
            std::sqrt(vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x)));
      }
      if (speed < *image::kImageFloat56A4) {
        property(kFocusPropertyA, *image::kImageFloat5DA4);
        property(kFocusPropertyB, *image::kOne);
      } else {
        property(kFocusPropertyA, *image::kImageFloat9B40);
        property(kFocusPropertyB, *image::kTwo);
      }
    }
    return;
  }
  // This is the first call after focus ended. The stamp now marks the moment of leaving, which
  // both windows below rely on.
  if (controller->in_focus != 0) {
    controller->in_focus = 0;
    controller->focus_stamp = clock;
    follow::ApplyPresetC(controller);
    return;
  }
  const uint32_t second = controller->second_node;
  // The null test must come before the call, which would otherwise be given node 0. When this
  // branch is taken, the late properties are not written.
  if (elapsed < kFocusWindow && second != 0 && view_control::kTestObjectMotionBit(second) != 0) {
    follow::ApplyPresetC(controller);
    return;
  }
  // This is also reached inside the first window when the second node's test fails. At an elapsed
  // time of 1500 only this check can act, and at 2500 nothing happens.
  if (elapsed < kLateFocusWindow &&
      IsObjectOfKind(controller->subject_node, controller->late_state) == 1) {
    property(kFocusPropertyA, *image::kImageFloat9B40);
    property(kFocusPropertyB, *image::kOne);
  }
}
VDK_GUEST_FUNCTION(kUpdateFocusTimer, UpdateFocusTimer);

}  // namespace tavo::script::vectors
