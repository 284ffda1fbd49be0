// Axis velocity steps of the moving-object update: chosen components of the displacement set to
// a velocity, a velocity added to chosen components, and every component limited to a speed.
// The three share one procedure: into the start frame (unless in world axes), per axis, and back.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;

enum class AxisRule { kSet, kAdd, kClamp };

// The three behaviourFlags bits of an axis-velocity step, for x, y, z.
struct AxisBits {
  uint32_t x;
  uint32_t y;
  uint32_t z;
};
constexpr AxisBits kSetBits{0x100000, 0x200000, 0x400000};
constexpr AxisBits kAddBits{0x800000, 0x1000000, 0x2000000};
// behaviourFlags: the set (added) velocity is in world axes.
constexpr uint32_t kSetInWorldAxes = 0x8000;
constexpr uint32_t kAddInWorldAxes = 0x10000;

float ApplyRule(AxisRule rule, float d, float u, float dt) {
  const float step = u * dt;
  switch (rule) {
    case AxisRule::kSet:
      return step;
    case AxisRule::kAdd:
      return d + step;
    case AxisRule::kClamp:
      break;
  }
  if (!(std::fabs(d) > step)) return d;
  const float sign = d == 0.0f ? 0.0f : (std::signbit(d) ? -1.0f : 1.0f);
  return sign * step;
}

// The family's procedure. Set and add skip a turn whose vector is zero and change the axes
// their bits choose; the clamp always turns and limits every axis.
void RunAxisStep(MotionRecord& r, AxisRule rule, HostVec u, AxisBits bits, bool world, float dt,
                 uint32_t start, uint32_t start_inverse) {
  const bool always_turn = rule == AxisRule::kClamp;
  HostVec d = StepDisplacement(r);
  if (!world && (always_turn || !IsZeroBits(d))) {
    EnsureInverse(r, start_inverse, start);
    d = Rotate(start_inverse, d);
  }
  const uint32_t behaviour = r.behaviour_flags;
  auto selected = [&](uint32_t bit) { return always_turn || (behaviour & bit) != 0; };
  if (selected(bits.x)) d.x = ApplyRule(rule, d.x, u.x, dt);
  if (selected(bits.y)) d.y = ApplyRule(rule, d.y, u.y, dt);
  if (selected(bits.z)) d.z = ApplyRule(rule, d.z, u.z, dt);
  if (!world && (always_turn || !IsZeroBits(d))) d = Rotate(start, d);
  PlaceStep(r, d);
}

}  // namespace

void OverrideDisplacementComponentsB(uint32_t record, float dt, uint32_t start,
                                     uint32_t start_inverse) {
  vdk::guest::Enter(kOverrideDisplacementComponentsB);
  MotionRecord& r = RecordAt(record);
  RunAxisStep(r, AxisRule::kSet, Load(r.second_velocity_override), kSetBits,
              (r.behaviour_flags & kSetInWorldAxes) != 0, dt, start, start_inverse);
}
VDK_GUEST_FUNCTION(kOverrideDisplacementComponentsB, OverrideDisplacementComponentsB);

void OverrideDisplacementComponentsC(uint32_t record, float dt, uint32_t start,
                                     uint32_t start_inverse) {
  vdk::guest::Enter(kOverrideDisplacementComponentsC);
  MotionRecord& r = RecordAt(record);
  if (!HasExtendedPart(r)) return;
  RunAxisStep(r, AxisRule::kAdd, Load(r.third_velocity_override), kAddBits,
              (r.behaviour_flags & kAddInWorldAxes) != 0, dt, start, start_inverse);
}
VDK_GUEST_FUNCTION(kOverrideDisplacementComponentsC, OverrideDisplacementComponentsC);

void ShapeDisplacementInStartFrame(uint32_t record, float dt, uint32_t start,
                                   uint32_t start_inverse) {
  vdk::guest::Enter(kShapeDisplacementInStartFrame);
  MotionRecord& r = RecordAt(record);
  if (!HasExtendedPart(r)) return;
  // Every axis is limited, whatever the behaviour bits, always in the start frame.
  RunAxisStep(r, AxisRule::kClamp, Load(r.settings_vector), AxisBits{}, false, dt, start,
              start_inverse);
}
VDK_GUEST_FUNCTION(kShapeDisplacementInStartFrame, ShapeDisplacementInStartFrame);

}  // namespace tavo::motion::camera
