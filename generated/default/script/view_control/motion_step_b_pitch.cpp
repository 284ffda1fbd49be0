// Motion step B's pitch: the pitch offset moved by axis D (quadratic, sign kept) or relaxed back
// to rest, kept between the record's limits; the largest distance allowed at the pitch; the
// pitch handed to the state; and the target point the obstacle probe moves the object towards.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

using namespace step_b;
using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;

// Moves pitch_offset first and derives pitch from it as base_pitch plus offset, then limits the
// result. With pitch_frozen set, the offset and pitch stay as they were, but the limit check still
// runs, so changed limits take effect on a frozen pitch too.
void UpdatePitch(uint32_t address) {
  vdk::guest::Enter<"UpdatePitch">();
  const MotionRecordRef r(address);
  const float base = r->base_pitch;
  if (r->pitch_frozen == 0) {
    if (kMotionGlobals->input_d_active != 0) {
      const float v = static_cast<float>(int32_t{kMotionGlobals->input_d});
      const float band = *image::kImageFloat9A80;
      const float above = v - band;
      const float below = v + band;
      // Taking the band off towards zero makes the response start from nothing at the band's edge
      // instead of jumping. With a band of 10, an input of 30 gives 20 and -30 gives -20.
      const float w = v >= 0.0f ? above : below;
      const float scaled = w * FrameStep();
      const float q = static_cast<float>(static_cast<double>(scaled) * *image::kImageDouble151F8);
      // Yields pitch_offset - |q| * q; the absolute value keeps the direction that squaring would
      // lose. A q of 0.5 lowers the offset by 0.25, and -0.5 raises it by 0.25.
      const float offset = Fnmsub(std::fabs(q), q, r->pitch_offset);
      r->pitch_offset = offset;
      r->pitch = offset + base;
    } else {
      const float offset = *image::kHalf * r->pitch_offset;
      r->pitch_offset = offset;
      // Repeated scaling only approaches zero, so a small remainder is dropped and pitch lands
      // exactly on base_pitch.
      if (static_cast<double>(std::fabs(offset)) < *kSnapThreshold) {
        r->pitch = r->base_pitch;
        r->pitch_offset = *image::kZero;
      } else {
        r->pitch = offset + base;
      }
    }
  }
  const float pitch = r->pitch;
  float bound;
  if (pitch > r->highest_pitch) {
    bound = r->highest_pitch;
  } else if (pitch < r->lowest_pitch) {
    bound = r->lowest_pitch;
  } else {
    return;
  }
  // The offset is rewritten along with the pitch, so input held against a limit does not pile up
  // and opposite input acts at once. With base 10 and highest 40, an offset of 45 becomes 30 and
  // pitch becomes 40.
  r->pitch_offset = bound - base;
  r->pitch = bound;
}

// Interpolates linearly on each side of base_pitch: nominal_distance at the base, falling or
// rising to a fixed value at the limit pitch. It only reads the record; ApplyPitchDistanceLimit
// acts on the result.
float ComputePitchDistanceLimit(uint32_t address) {
  vdk::guest::Enter<"ComputePitchDistanceLimit">();
  const MotionRecordRef r(address);
  const float base = r->base_pitch;
  const float pitch = r->pitch;
  const float nominal = r->nominal_distance;
  float limit;
  if (base > pitch) {
    const float lowest = r->lowest_pitch;
    const double at_lowest = *kLimitAtLowestPitch;
    const float span = pitch - lowest;
    const float range = base - lowest;
    limit =
        static_cast<float>(at_lowest + (static_cast<double>(nominal) - at_lowest) *
                                           static_cast<double>(span) / static_cast<double>(range));
  } else {
    const float highest = r->highest_pitch;
    const float at_highest = *image::kTwo;
    const float span = pitch - highest;
    const float range = base - highest;
    // Span and range are both negative here, so their ratio is positive. With base 0, highest 40,
    // nominal 6, an end value of 2 and pitch 20, the limit is 2 + 4 * (-20 / -40) = 4.
    limit = at_highest + (nominal - at_highest) * span / range;
  }
  // Matters when nominal_distance is smaller than the end value: a nominal of 1.5 against 2 would
  // otherwise give 1.75 halfway.
  if (limit > nominal) limit = nominal;
  return limit;
}

// Can only shorten the distance; when the pitch returns to base, this step does not lengthen it
// again.
void ApplyPitchDistanceLimit(uint32_t address) {
  vdk::guest::Enter<"ApplyPitchDistanceLimit">();
  const MotionRecordRef r(address);
  const float limit = ComputePitchDistanceLimit(address);
  if (r->distance > limit) r->distance = limit;
}

void UpdateDerivedPitch(uint32_t address) {
  vdk::guest::Enter<"UpdateDerivedPitch">();
  const MotionRecordRef r(address);
  if (r->derived_pitch_current == 0 && r->blocked == 0) {
    r->published_pitch = r->pitch;
    return;
  }
  const float pitch = r->pitch;
  const float base = r->base_pitch;
  // At or above the base pitch the larger of pitch and slope_angle is published, so the slope acts
  // as a lower bound.
  if (!(base > pitch)) {
    if (pitch <= r->slope_angle) {
      r->published_pitch = r->slope_angle;
    } else {
      r->published_pitch = pitch;
    }
  } else {
    const LocalVector anchor =
        Add(Load(vdk::GuestPtr<Vector3>(r->subject_position)), OffsetVectorOf(CurrentBlock()));
    const LocalVector d = Sub(Load(r.Field(&ViewMotionRecord::target_point)), anchor);
    const float length = Length(d);
    if (length < *image::kHalf) {
      vdk::guest::StackLocal<Vector3> to;
      vdk::guest::StackLocal<Vector3> flat;
      Store(vdk::GuestPtr<Vector3>(to.address()), d);
      Store(vdk::GuestPtr<Vector3>(flat.address()), {d.x, d.y, *image::kZero});
      r->published_pitch = SignedElevationAngle(to.address(), flat.address());
    } else {
      // Shifts the slope by the amount the pitch lies below base: slope 10, pitch -20 and base -5
      // give -5.
      r->published_pitch = (r->slope_angle + pitch) - base;
    }
    if (r->published_pitch < *image::kImageFloat5D9C) {
      r->published_pitch = *image::kImageFloat5D9C;
    }
  }
  // Carries the result into the next call as its starting slope. The early return above skips
  // this, so direct publishing leaves slope_angle untouched.
  r->slope_angle = r->published_pitch;
}

void ComputeOrbitTargetPoint(uint32_t out, uint32_t address, uint32_t selector) {
  vdk::guest::Enter<"ComputeOrbitTargetPoint">();
  const MotionRecordRef r(address);
  const auto block = selector == 0 ? SavedBlock() : CurrentBlock();
  const LocalVector base =
      Add(Load(vdk::GuestPtr<Vector3>(r->subject_position)), OffsetVectorOf(block));
  const LocalVector heading = Load(r.Field(&ViewMotionRecord::subject_axis));
  vdk::guest::StackLocal<Vector3> axis;
  vdk::guest::StackLocal<Vector3> arm;
  Store(vdk::GuestPtr<Vector3>(axis.address()), heading);
  Store(vdk::GuestPtr<Vector3>(arm.address()), Scale(heading, r->distance));
  // The axis must be turned before the arm uses it. It starts equal to the heading, and an arm
  // rotated about its own direction would not move.
  RotateVectorAboutAxis(axis.address(), 0, kReferenceAxis.address(), *kSwingAxisAngle);
  RotateVectorAboutAxis(arm.address(), 0, axis.address(), r->pitch);
  Store(vdk::GuestPtr<Vector3>(out), Add(base, Load(vdk::GuestPtr<Vector3>(arm.address()))));
}

}  // namespace tavo::script::view_control
