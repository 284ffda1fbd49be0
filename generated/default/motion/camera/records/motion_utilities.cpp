// Small operations on motion records, contacts and vectors that the image's tables reach: the
// remembered position, reverting and shifting a step, and vector tests.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "motion/camera/records/records_api.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera {

namespace {
// A host copy of three floats, unaffected by later writes to the record it came from.
struct Vec {
  float x, y, z;
};
Vec Translation(const Transform& t) {
  return {t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]};
}
Vec Read(uint32_t address) {
  const Vector3& v = vdk::guest::At<Vector3>(address);
  return {v.x, v.y, v.z};
}
float Length(const Vec& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
}  // namespace

// The flag set here makes RevertMotionStep prefer this position to the step's start.
void RememberMotionPosition(MotionRef motion, TransformRef transform) {
  vdk::guest::Enter<"RememberMotionPosition">();
  const Vec p = Translation(*transform);
  motion->remembered_position.x = p.x;
  motion->remembered_position.y = p.y;
  motion->remembered_position.z = p.z;
  motion->state_flags = motion->state_flags | kMotionPositionRemembered;
}

// With a remembered position both ends of the step go there, leaving a zero step; otherwise only
// current returns to previous. The flag stays set, so later reverts go to the same place.
void RevertMotionStep(MotionRef motion) {
  vdk::guest::Enter<"RevertMotionStep">();
  if ((motion->state_flags & kMotionPositionRemembered) != 0) {
    const Vector3& p = motion->remembered_position;
    const Vec r{p.x, p.y, p.z};
    PlaceTransform(motion->previous, r.x, r.y, r.z);
    PlaceTransform(motion->current, r.x, r.y, r.z);
    return;
  }
  const Vec start = Translation(motion->previous);
  PlaceTransform(motion->current, start.x, start.y, start.z);
}

void ShiftMotionPosition(MotionRef motion, uint32_t v) {
  vdk::guest::Enter<"ShiftMotionPosition">();
  const Vec d = Read(v);
  // Kept to measure the step after rounding: 16777216 plus 1 stays 16777216 in a float, so the
  // start must then move by 0, not 1, or the displacement would change.
  const Vec old = Translation(motion->current);
  const Vec p{old.x + d.x, old.y + d.y, old.z + d.z};
  PlaceTransform(motion->current, p.x, p.y, p.z);
  // The start transform moves by the step the current translation made.
  const Vec start = Translation(motion->previous);
  PlaceTransform(motion->previous, start.x + (p.x - old.x), start.y + (p.y - old.y),
                 start.z + (p.z - old.z));
}

// floor_limit comes from UpdateSlopeCosine: a slope factor of 1 gives about -0.707 here.
float GetNegatedSlopeCosine(MotionRef motion) {
  vdk::guest::Enter<"GetNegatedSlopeCosine">();
  return -float{motion->floor_limit};
}

// Only the kind changes; the fraction stays readable, and EarliestContact still compares it.
void DiscardContact(ContactRef contact) {
  vdk::guest::Enter<"DiscardContact">();
  contact->kind = render::collision::kContactDiscarded;
}

// Tests for the same direction, not just parallel lines: lengths 2 and 3 give 6 - 6 = 0, but 6 + 6
// = 12 when opposed. The tolerance is absolute, so it does not scale with the lengths.
uint32_t AreVectorsAligned(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"AreVectorsAligned">();
  const Vec u = Read(a);
  const Vec w = Read(b);
  const float dot = u.x * w.x + u.y * w.y + u.z * w.z;
  // |b| * |a| - a . b in one fused multiply-add.
  const float difference = vdk::ppc::Fmsub(Length(w), Length(u), dot);
  return std::fabs(difference) < kAlignmentTolerance ? 1 : 0;
}

void ZeroSmallVector(uint32_t v, float limit) {
  vdk::guest::Enter<"ZeroSmallVector">();
  // The negated test leaves a vector with a NaN length untouched, as it does one exactly at the
  // limit.
  if (!(Length(Read(v)) < limit)) return;
  const float zero = *image::kZero;
  Vector3& out = vdk::guest::At<Vector3>(v);
  out.x = zero;
  out.y = zero;
  out.z = zero;
}

}  // namespace tavo::motion::camera
