// Proximity and angle routines of the vector and position built-ins: radius tests between
// points and from a scene node, a point-to-segment distance, a signed one-step angle wrap and a
// pair of angles computed from three points and brought into the game's angle ranges.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/scene/scene_records.h"
#include "motion/camera/camera_api.h"
#include "script/typed_values/motion_links_internal.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

void NormalizeAnglePair(uint32_t unused, uint32_t first, uint32_t second);
float WrapAngleUnsigned(float angle);

namespace {

using motion_links::MotionVector;

MotionVector Difference(const MotionVector& a, const MotionVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Distance(const MotionVector& a, const MotionVector& b) {
  return vdk::crt::Sqrtf(motion_links::LengthSquared(Difference(a, b)));
}

}  // namespace

// Both sides stay squared, which spares a square root. A point exactly on the radius counts as
// within: for radius 5 and an offset of (3, 4, 0), 25 > 25 is false and the answer is 1. Squaring
// also drops the radius's sign.
uint32_t IsWithinDistance(uint32_t a, uint32_t b, float radius) {
  vdk::guest::Enter(kIsWithinDistance);
  const float r2 = radius * radius;
  const float d2 =
      motion_links::LengthSquared(Difference(motion_links::ReadVec(a), motion_links::ReadVec(b)));
  return d2 > r2 ? 0 : 1;
}
VDK_GUEST_FUNCTION(kIsWithinDistance, IsWithinDistance);

uint32_t IsNodeWithinDistance(uint32_t node, uint32_t b, uint32_t, uint32_t out, float radius) {
  vdk::guest::Enter(kIsNodeWithinDistance);
  const uint32_t global = vdk::guest::At<engine::scene::SceneNode>(node).global.get().address();
  // out becomes the first point of the test and still holds these three words after the call, so
  // it must be writable and must not overlap b.
  motion_links::CopyWords3(out, global + 52);
  return IsWithinDistance(out, b, radius);
}
VDK_GUEST_FUNCTION(kIsNodeWithinDistance, IsNodeWithinDistance);

float DistanceToSegment(uint32_t p_address, uint32_t a_address, uint32_t b_address) {
  vdk::guest::Enter(kDistanceToSegment);
  const MotionVector p = motion_links::ReadVec(p_address);
  const MotionVector a = motion_links::ReadVec(a_address);
  const MotionVector b = motion_links::ReadVec(b_address);
  const MotionVector d = Difference(b, a);
  const MotionVector w = Difference(p, a);
  const float l2 = motion_links::LengthSquared(d);
  // Coincident ends leave no direction to project on and would make the division below 0 / 0; a
  // fixed constant is answered instead, whatever p is.
  if (l2 == 0.0f) return *image::kFarDistance;
  // t is the projection of p along a to b, as a fraction of that length. With a (0, 0, 0), b (10,
  // 0, 0) and p (4, 3, 0), t = 40 / 100 = 0.4, c = (4, 0, 0) and the answer is 3.
  const float t = motion_links::Dot(d, w) / l2;
  if (t < 0.0f) {
    const float to_a = Distance(a, p);
    const float to_b = Distance(b, p);
    return to_b < to_a ? to_b : to_a;
  }
  const MotionVector c{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
  return Distance(c, p);
}
VDK_GUEST_FUNCTION(kDistanceToSegment, DistanceToSegment);

// Adds or subtracts at most one period, so an angle several periods out stays out of range.
// Exactly half is kept, while exactly -half is moved up. Were the period 360, 270 would give -90.
float WrapAngleSigned(float angle) {
  vdk::guest::Enter(kWrapAngleSigned);
  const float half = *image::kHalfAnglePeriod;
  if (angle > half) return angle - *image::kAnglePeriod;
  if (angle > -half) return angle;
  return angle + *image::kAnglePeriod;
}
VDK_GUEST_FUNCTION(kWrapAngleSigned, WrapAngleSigned);

void NormalizeAnglePair(uint32_t, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kNormalizeAnglePair);
  vdk::be_f32& s1 = vdk::guest::At<vdk::be_f32>(first);
  vdk::be_f32& s2 = vdk::guest::At<vdk::be_f32>(second);
  const float b = s2;
  const float magnitude = b < 0.0f ? -b : b;
  if (magnitude > *image::kImageFloat5DC8) {
    const float half = *image::kHalfAnglePeriod;
    // Mirrors the angle about a quarter period on its own side: were half 180, 100 would become 80
    // and -100 would become -80. The sign is taken from the value as read, before the wrap below.
    s2 = b > *image::kZero ? half - b : -half - b;
  }
  s1 = WrapAngleUnsigned(s1);
  s2 = WrapAngleUnsigned(s2);
}
VDK_GUEST_FUNCTION(kNormalizeAnglePair, NormalizeAnglePair);

void ComputeAnglePair(uint32_t first, uint32_t p, uint32_t q, uint32_t out1, uint32_t out2,
                      uint32_t c) {
  vdk::guest::Enter(kComputeAnglePair);
  vdk::guest::At<vdk::be_f32>(out1) = motion::camera::kDirectionAngleFirst(p, q, c);
  vdk::guest::At<vdk::be_f32>(out2) = motion::camera::kDirectionAngleSecond(p, q, c);
  // The outputs go in swapped, so out1 is the angle that may be mirrored. Both must already be
  // written, as they are adjusted in place.
  NormalizeAnglePair(first, out2, out1);
}
VDK_GUEST_FUNCTION(kComputeAnglePair, ComputeAnglePair);

}  // namespace tavo::script::typed_values
