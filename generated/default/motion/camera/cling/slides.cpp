// Slides: a wanted motion redirected along the walls of the last collision step, or along the
// crease where two planes meet; each moves the current transform by its result.
#include "engine/transform/transform_api.h"
#include "motion/camera/cling/cling_api.h"
#include "motion/camera/cling/cling_internal.h"

namespace tavo::motion::camera {

using namespace cling;

namespace {

// Writes the result and moves the record's current transform by it.
void MoveBy(uint32_t out, uint32_t record, HostVec v) {
  // The store must come first: the translation reads the displacement back from out.
  Store(vdk::guest::At<Vector3>(out), v);
  engine::transform::TranslateTransform(
      vdk::GuestPtr<Transform>(record + offsetof(MotionRecord, current)),
      vdk::GuestPtr<Vector3>(out));
}

void WriteZero(uint32_t out) {
  Vector3& v = vdk::guest::At<Vector3>(out);
  v.x = *image::kZero;
  v.y = *image::kZero;
  v.z = *image::kZero;
}

}  // namespace

void SlideAlongWalls(uint32_t out, uint32_t record, uint32_t motion, uint32_t axis,
                     uint32_t /*unused_r7*/, uint32_t /*unused_r8*/, uint32_t keep_speed) {
  vdk::guest::Enter(kSlideAlongWalls);
  // This exit, like the near-zero cross product below, skips MoveBy, so the transform stays where
  // it is.
  if (kIsNearZeroVector(motion) != 0) {
    WriteZero(out);
    return;
  }
  const HostVec m = LoadAt(motion);
  const HostVec a = LoadAt(axis);
  const float one = *image::kOne;
  HostVec v = m;
  const uint32_t buffer = *kContactBufferPointer;
  for (int32_t k = 0; k < RecordsHeld(buffer, *kSlideContactCount); ++k) {
    const auto e = ContactAt(buffer, k);
    if (!IsLiveContact(*e) || kIsFloorNormal(MotionRef(record), NormalOf(e)) != 0) continue;
    const HostVec n = Load(e->normal);
    // The test uses the original motion, not the redirected v, so an earlier wall never changes
    // which later ones count. The negated comparison also skips a NaN normal.
    if (!(DotXyz(m, n) < *image::kZero)) continue;
    // Axis x normal. Axis (0, 0, 1) and normal (-1, 0, 0) give (0, -1, 0); motion (3, 4, 0) then
    // has p = -4 and becomes (0, 4, 0).
    const HostVec t{Fmsub(a.y, n.z, a.z * n.y), Fmsub(a.z, n.x, a.x * n.z),
                    Fmsub(a.x, n.y, a.y * n.x)};
    if (NearZeroVector(t)) {
      // One wall facing along the axis cancels the whole slide, including what earlier walls had
      // produced.
      WriteZero(out);
      return;
    }
    const HostVec along = t * (one / LengthFused(t));
    // v carries over from wall to wall, so each projection starts from the previous result.
    const float p = DotXyz(v, along);
    if (keep_speed == 0 || *kMoveNestingCounter != 1) {
      v = along * p;
    } else {
      const float length = LengthFused(v);
      const HostVec u = v * (one / length);
      const float c = -DotXyz(n, u);
      // The sign of p keeps the slide on the motion's side of the line. In the example above,
      // length 5 gives speed -5 and v = (0, 5, 0).
      float speed = length * SignOf(p);
      // c is 1 for a square hit, which stops the slide; the example's c = 0.6 leaves a factor of
      // 0.4 times the slowdown.
      if (c > *kHeadOnThreshold) speed = speed * ((one - c) * *kHeadOnSlowdown);
      v = along * speed;
    }
  }
  MoveBy(out, record, v);
}
VDK_GUEST_FUNCTION(kSlideAlongWalls, SlideAlongWalls);

void SlideAlongCrease(uint32_t out, uint32_t record, uint32_t motion, uint32_t first_normal,
                      uint32_t second_normal, float /*dt*/, uint32_t full_speed) {
  vdk::guest::Enter(kSlideAlongCrease);
  if (kIsNearZeroVector(motion) != 0) {
    WriteZero(out);
    return;
  }
  const HostVec d = LoadAt(motion);
  const HostVec a = LoadAt(first_normal);
  const HostVec b = LoadAt(second_normal);
  // Swapping the normals flips both the crease and s, so their product is unchanged. The order
  // still matters, because the head-on test and the lift use the second normal alone.
  const HostVec crease{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  // Parallel planes, or a NaN normal, give no crease to slide along.
  if (std::isnan(crease.x) || std::isnan(crease.y) || std::isnan(crease.z) ||
      NearZeroVector(crease)) {
    WriteZero(out);
    return;
  }
  const float one = *image::kOne;
  const auto length = [](HostVec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
  const HostVec along = crease * (one / length(crease));
  float s = DotPlain(d, along);
  if (full_speed != 0 && *kMoveNestingCounter == 1) {
    const float motion_length = length(d);
    const HostVec unit = d * (one / motion_length);
    const float facing = DotPlain(b, unit);
    s = motion_length * SignOf(s);
    // Facing is -1 when the motion runs straight into the second plane, which brings s to 0.
    if (-facing > *kHeadOnThreshold) s = s * *kHeadOnSlowdown * (one + facing);
  }
  HostVec v = along * s;
  // The lift is proportional to the slide's length, so a zero slide gets none.
  v = v + (b * (length(v) * *image::kImageFloat92EC));
  MoveBy(out, record, v);
}
VDK_GUEST_FUNCTION(kSlideAlongCrease, SlideAlongCrease);

}  // namespace tavo::motion::camera
