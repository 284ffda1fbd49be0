// The obstacle probe step of motion step B: from a point predicted behind the subject it casts
// segment queries towards the target point, keeps the hit it accepts, and hands over to the
// hit-surface response or stops the motion; and the probe's delta and hit-normal tests.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "script/queries/segment_trace_records.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

using namespace step_b;
using vdk::ppc::Fmadd;

namespace {

inline constexpr uint8_t kTwoViews = 2;

// One probe from the start along the delta: its hit point (all +-0 for none) and normal.
struct Probe {
  // A miss is recognised by its hit point being zero in all three components, so a hit exactly at
  // the world origin would count as a miss too.
  bool hit;
  LocalVector normal;
  LocalVector point;
};
// The query leaves its result in shared trace state, which the next query overwrites. Point and
// normal are therefore copied out here before another probe can run.
Probe CastProbe(MotionRecordRef r, uint32_t start, uint32_t delta) {
  RunMotionSegmentQuery(r->driven_node, start, delta, 0);
  const LocalVector point = HitPoint();
  return {!IsAllZero(point), HitNormal(), point};
}

// The query and angle helpers take guest addresses, so a host-side vector has to be placed in a
// guest stack slot first. The address is good only while the StackLocal passed in is alive.
uint32_t Local(const vdk::guest::StackLocal<Vector3>& v, const LocalVector& value) {
  Store(vdk::GuestPtr<Vector3>(v.address()), value);
  return v.address();
}

// The end of the step without an adjustment: a stop request unless a target is followed.
void StopPath(MotionRecordRef r) {
  // With a target followed (target_mode other than 0) the stop marker keeps its earlier value;
  // blocked is cleared either way.
  if (r->target_mode == 0) r->stop_marker = 1;
  r->blocked = 0;
}

}  // namespace

// The result has length base * length + nominal_distance and keeps the direction's heading. A
// direction of (0, 2, 0) with a nominal distance of 6 gives the factor base + 3, hence (0, 2 *
// base + 6, 0).
void BuildProbeDelta(uint32_t address, uint32_t out, uint32_t direction, uint32_t) {
  vdk::guest::Enter<"BuildProbeDelta">();
  const MotionRecordRef r(address);
  const vdk::GuestPtr<Vector3> o(out);
  CopyWords(o, vdk::GuestPtr<Vector3>(direction));
  const LocalVector d = Load(o);
  const float length = Length(d);
  const float base = *image::kImageFloat9D84;
  // A zero direction has no heading and would divide by zero below, so the driven node's Y axis
  // stands in for it.
  if (length == *image::kZero) {
    GetNodeAxisY(out, r->driven_node);
    Store(o, Scale(Load(o), base + r->nominal_distance));
    return;
  }
  Store(o, Scale(d, base + r->nominal_distance / length));
}

// Compares the latest query's normal with the one kept in the record. The test is exact, without
// tolerance, so a tiny difference already counts as new; a zero normal, meaning nothing was hit,
// answers 0.
uint32_t IsNewHitNormal(uint32_t address) {
  vdk::guest::Enter<"IsNewHitNormal">();
  const MotionRecordRef r(address);
  const LocalVector n = HitNormal();
  if (IsAllZero(n)) return 0;
  const LocalVector kept = Load(r.Field(&ViewMotionRecord::hit_normal));
  return n.x == kept.x && n.y == kept.y && n.z == kept.z ? 0 : 1;
}

// Answers 1 when the elevation angle between the kept and latest normals lies outside low to high
// and their XY angle is below high. Were low 10 and high 80, angles of 5 and 30 would give 1,
// while an elevation of 45 gives 0 whatever the XY angle. Signs are dropped first, so the turning
// side doesn't matter.
uint32_t CompareHitNormals(uint32_t address) {
  vdk::guest::Enter<"CompareHitNormals">();
  const MotionRecordRef r(address);
  const uint32_t kept = r.Field(&ViewMotionRecord::hit_normal).address();
  const uint32_t latest = queries::kTraceState.Field(&queries::TraceState::hit_normal).address();
  const float e = std::fabs(SignedElevationAngle(kept, latest));
  const float y = std::fabs(SignedAngleXY(kept, latest));
  const float low = *image::kImageFloat93A8;
  const float high = *image::kImageFloatFB24;
  return (e < low || e > high) && y < high ? 1 : 0;
}

void UpdateObstacleProbe(uint32_t address) {
  vdk::guest::Enter<"UpdateObstacleProbe">();
  const MotionRecordRef r(address);
  const float c = *image::kZero;
  const float k = *image::kOne;
  const auto v_field = r.Field(&ViewMotionRecord::look_direction);
  const LocalVector v = Load(v_field);

  // The predicted point behind the tracked position, raised by the subject's state.
  const float m = SavedBlock()->parameters[1];
  // Subtracts the look direction times m from the position: with m = 2, position (5, 5, 0) and
  // direction (0, 1, 0) the point is (5, 3, 0).
  const LocalVector p = Load(vdk::GuestPtr<Vector3>(r->subject_position));
  LocalVector q = {Fmadd(-m, v.x, p.x), Fmadd(-m, v.y, p.y), Fmadd(-m, v.z, p.z)};
  const bool raised = vectors::kHasCurrentStateId(r->subject_node, r->second_state) != 0 ||
                      vectors::kHasCurrentStateId(r->subject_node, r->focus_state) != 0;
  // The height is added in double precision and rounded to single once.
  q.z = static_cast<float>(static_cast<double>(q.z) +
                           (raised ? *image::kImageDouble151D0 : *kProbeHeightOffset));

  vdk::guest::StackLocal<Vector3> q_local;
  const uint32_t q_address = Local(q_local, q);
  LocalVector target;
  // blocked still holds the value from before this update here. A followed target is aimed at
  // through its offset point only while not blocked; otherwise the stored target point is used.
  if (r->target_mode != 0 && r->blocked == 0) {
    vdk::guest::StackLocal<Vector3> offset;
    ComputeOffsetPoint(offset.address(), address, 0);
    target = Load(vdk::GuestPtr<Vector3>(offset.address()));
  } else {
    target = Load(r.Field(&ViewMotionRecord::target_point));
  }
  vdk::guest::StackLocal<Vector3> d_local;
  const uint32_t d_address = Local(d_local, Sub(target, q));

  // The heading: the primary one, else the fallback, normalised.
  LocalVector h = {c, c, c};
  bool flag = false;
  LocalVector chosen = Load(r.Field(&ViewMotionRecord::heading));
  if (IsAllZero(chosen)) chosen = Load(r.Field(&ViewMotionRecord::fallback_heading));
  // When both headings are zero, flag stays false, which also avoids dividing by a zero length.
  if (!IsAllZero(chosen)) {
    h = Scale(chosen, k / Length(chosen));
    const float dot = Fmadd(v.z, h.z, Fmadd(v.y, h.y, v.x * h.x));
    // The flag is set when the heading lies largely across the look direction, that is, when their
    // dot product is close to zero on either side.
    flag = static_cast<double>(std::fabs(dot)) < *kHeadingThreshold;
  }
  vdk::guest::StackLocal<Vector3> x_local;
  ComputeNodeAxisX(x_local.address(), r->driven_node);

  const auto side_a = r.Field(&ViewMotionRecord::probe_side_a);
  const auto side_b = r.Field(&ViewMotionRecord::probe_side_b);
  // When this branch is skipped, the side vectors and heading_index keep their values from an
  // earlier update.
  if (r->blocked == 0 && flag) {
    vdk::guest::StackLocal<Vector3> h_local;
    const float a = SignedElevationAngle(Local(h_local, h), x_local.address());
    CopyWords(side_a, vdk::GuestPtr<Vector3>(x_local.address()));
    CopyWords(side_b, vdk::GuestPtr<Vector3>(x_local.address()));
    // Truncation towards zero snaps the angle to a step: -2.7 becomes index -2, and the angle is
    // then rebuilt from the index.
    const int32_t n = vdk::ppc::ConvertToInt32TowardZero(a * *kAngleToIndex);
    r->heading_index = n;
    const float angle = static_cast<float>(n) * *image::kImageFloat5DC8;
    const float s = *kSideAngleOffset;
    // The sign test mirrors the offsets: were s 10, an angle of 30 gives 40 for side a and 20 for
    // side b, and -30 gives -40 and -20.
    const float turn_a = angle < c ? angle - s : s + angle;
    const float turn_b = angle < c ? angle + s : angle - s;
    RotateVectorAboutAxis(side_a.address(), 0, v_field.address(), turn_a);
    RotateVectorAboutAxis(side_b.address(), 0, v_field.address(), turn_b);
    if (engine::game::kGetPlayerViewCount() == kTwoViews) {
      side_a->z = side_a->z * *image::kTwo;
      side_b->z = side_b->z * *image::kTwo;
    }
  }

  // Two probes towards the target; the nearer hit is kept.
  vdk::guest::StackLocal<Vector3> e1;
  vdk::guest::StackLocal<Vector3> e2;
  BuildProbeDelta(address, e1.address(), d_address, side_a.address());
  BuildProbeDelta(address, e2.address(), d_address, side_b.address());
  const auto normal = r.Field(&ViewMotionRecord::hit_normal);
  const auto point = r.Field(&ViewMotionRecord::hit_point);
  const Probe first = CastProbe(r, q_address, e1.address());
  Store(normal, first.normal);
  Store(point, first.point);
  // For a miss the point is zero and this distance means nothing, which is why the choice below
  // also tests the hit flags.
  const float d1 = Length(Sub(q, first.point));
  const Probe second = CastProbe(r, q_address, e2.address());
  const float d2 = Length(Sub(q, second.point));
  r->probe_hit = first.hit || second.hit ? 1 : 0;
  const auto start = r.Field(&ViewMotionRecord::probe_start);
  const auto delta = r.Field(&ViewMotionRecord::probe_delta);
  Store(start, q);
  // The second probe wins only if it hit and is strictly nearer, or if the first missed. Distances
  // 4 and 3 with two hits choose the second; equal distances keep the first.
  if ((d1 > d2 || !first.hit) && second.hit) {
    Store(normal, second.normal);
    Store(point, second.point);
    CopyWords(delta, vdk::GuestPtr<Vector3>(e2.address()));
  } else {
    CopyWords(delta, vdk::GuestPtr<Vector3>(e1.address()));
  }
  // Start, delta and probe_hit are already stored at this point; only the surface response and the
  // stop decision are skipped.
  if (!first.hit && !second.hit) {
    r->blocked = 0;
    return;
  }

  // The offset from the kept hit to the start; (2, 3, 6) gives a reach of 7, which the cosine then
  // scales to the distance handed to the surface response.
  const LocalVector w = Sub(q, Load(point));
  const float a1 = SignedElevationAngle(delta.address(), v_field.address());
  // The single-precision cosine, correctly rounded, then the single product.
  const float reach = std::sqrt(Fmadd(w.z, w.z, Fmadd(w.y, w.y, w.x * w.x)));
  const float cosine =
      static_cast<float>(std::cos(static_cast<double>(std::fabs(*image::kHalfAnglePeriod - a1))));
  const float dist = reach * cosine;

  // The reverse probe, from the far end back to the start.
  {
    // This query replaces the normal in the trace state while the record keeps the forward one.
    // The two tests that follow compare exactly these two normals, so it must run before them.
    const LocalVector dv = Load(delta);
    vdk::guest::StackLocal<Vector3> far_end;
    vdk::guest::StackLocal<Vector3> back;
    RunMotionSegmentQuery(r->driven_node, Local(far_end, Add(Load(start), dv)),
                          Local(back, {FlipSign(dv.x), FlipSign(dv.y), FlipSign(dv.z)}), 0);
  }
  // A reverse probe that found no normal, or the same one, goes straight to the surface response.
  if (IsNewHitNormal(address) == 0 || kMotionGlobals->input_c_active != 0) {
    AdjustForHitSurface(address, q_address, dist);
    return;
  }
  if (CompareHitNormals(address) == 1) {
    const float motion = Length(Load(vdk::GuestPtr<Vector3>(r->subject_motion)));
    // For normals that pass the comparison, the subject's speed decides: above the limit the
    // motion stops, otherwise it is adjusted.
    if (static_cast<double>(motion) > *image::kImageDouble5DB0) {
      StopPath(r);
    } else {
      AdjustForHitSurface(address, q_address, dist);
    }
    return;
  }
  // The comparison is signed, so a negative input, however large, doesn't pass the dead band.
  if (int32_t{kMotionGlobals->input_d} > kStickDeadBand || r->blocked != 0) {
    AdjustForHitSurface(address, q_address, dist);
    return;
  }
  vdk::guest::StackLocal<Vector3> axis;
  GetNodeAxisY(axis.address(), r->subject_node);
  const LocalVector along =
      Scale(Load(vdk::GuestPtr<Vector3>(axis.address())), r->nominal_distance);
  // Last resort: a probe from the same start along the subject's Y axis, nominal_distance times
  // that axis. Only its hit flag is used; the kept point and normal stay those of the earlier
  // probe.
  if (CastProbe(r, q_address, Local(axis, along)).hit) {
    AdjustForHitSurface(address, q_address, dist);
  } else {
    StopPath(r);
  }
}

}  // namespace tavo::script::view_control
