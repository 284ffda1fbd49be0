// The wall-cling move step and the alignment of the body onto a wall.
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/cling/cling_api.h"
#include "motion/camera/cling/cling_internal.h"
#include "vdkruntime/crt/math.h"

namespace tavo::motion::camera {

using namespace cling;

namespace {

using TransformPtr = vdk::GuestPtr<Transform>;

// Entries of one update's chain after which the step gives up.
constexpr int32_t kWallClingNesting = 3;

TransformPtr CurrentOf(uint32_t record) {
  return TransformPtr(record + offsetof(MotionRecord, current));
}

// A component with a bit other than the sign bit set.
bool HasNonZeroComponent(const Vector3& v) {
  for (const vdk::be_f32* f : {&v.x, &v.y, &v.z})
    if ((std::bit_cast<uint32_t>(static_cast<float>(*f)) & 0x7FFFFFFFu) != 0) return true;
  return false;
}

// Back to the previous translation with no velocity (the nesting limit and the landing).
void StopAtPrevious(MotionRecord& r) {
  PlaceAtTranslationOf(r.current, r.previous);
  ZeroVelocity(r);
}

// The frame's move undone whole, rotation included.
void NoSupportEnding(MotionRecord& r) {
  r.current = r.previous;
  ZeroVelocity(r);
  r.state_flags = r.state_flags | kClingGaveUp;
  RestoreStatus(r);
}

void WallClingStep(uint32_t record, uint32_t node, float dt, int depth);

// Places the body at the point, turns it onto the wall when the wall's normal differs from the Y
// axis it had, and derives the velocity.
void Finish(uint32_t record, float dt, HostVec point, vdk::GuestPtr<ContactRecord> wall,
            HostVec y0) {
  PlaceAt(vdk::guest::At<MotionRecord>(record).current, point);
  const HostVec n = Load(wall->normal);
  const float eps = *image::kImageFloat5DA0;
  if (!IsEdgeKind(wall->kind) && (std::fabs(n.x - y0.x) >= eps || std::fabs(n.y - y0.y) >= eps ||
                             std::fabs(n.z - y0.z) >= eps))
    AlignTransformToNormal(record, NormalOf(wall));
  kComputeVelocityFromDisplacement(record, dt);
}

void WallClingStep(uint32_t record, uint32_t node, float dt, int depth) {
  MotionRecord& r = vdk::guest::At<MotionRecord>(record);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float eps = *image::kImageFloat5DA0;
  const float q = static_cast<float>(vdk::crt::Tan(*kWallClingProbeAngle));

  // A 332-byte record has no cling normal: it is taken as zero and never written.
  const bool extended = HasExtendedPart(r);
  if (extended && (r.state_flags & kClingAligned) != 0 && HasNonZeroComponent(r.wall_normal))
    AlignTransformToNormal(record, record + offsetof(MotionRecord, wall_normal));

  vdk::guest::StackLocal<Transform> probe_high;
  vdk::guest::StackLocal<Transform> probe_low;
  *probe_high = r.current;
  *probe_low = r.current;
  const HostVec previous = TranslationOf(r.previous);
  const HostVec motion = TranslationOf(r.current) - previous;

  *kMoveNestingCounter = *kMoveNestingCounter + 1;
  if (*kMoveNestingCounter > kWallClingNesting || depth >= kWallClingNesting) {
    StopAtPrevious(r);
    return;
  }
  // A NaN or infinite move would be clung at a place that is no place, and kept there on every
  // later frame: it ends as a move that found no support.
  if (!IsFinite(motion)) {
    NoSupportEnding(r);
    return;
  }

  vdk::guest::StackLocal<Vector3> y_axis;
  engine::transform::GetTransformAxisY(CurrentOf(record), y_axis.ptr());
  const HostVec y0 = Load(*y_axis);

  // A cling normal with a NaN component is no direction: the step then runs as without one.
  HostVec n = extended ? Load(r.wall_normal) : HostVec{zero, zero, zero};
  if (HasNaN(n)) n = {zero, zero, zero};
  const float across = DotPlain(motion, n);
  const HostVec tangent = motion - (n * across);
  if (*kMoveNestingCounter == 1) Store(*kWallClingFirstMotion, tangent);

  vdk::guest::StackLocal<Vector3> direction;
  const float tangent_length = LengthFused(tangent);
  Store(*direction,
        NearZeroVector(tangent) ? HostVec{zero, zero, zero} : (tangent * (one / tangent_length)));

  float reach;
  if ((r.state_flags & kClingAligned) != 0) {
    reach = *image::kImageFloat5DD0;
  } else {
    reach = tangent_length * q;
    if (*image::kImageFloat93B0 > reach) reach = *image::kImageFloat93B0;
  }
  const HostVec p = previous + tangent;
  PlaceAt(*probe_high, p + (n * reach));
  PlaceAt(*probe_low, p - (n * reach));

  vdk::guest::StackLocal<vdk::be_s32> count_word;
  if (kCollideMovingObject(count_word.address(), *kContactBufferPointer, record, node,
                           probe_high.address(), probe_low.address(), 1) == 0) {
    NoSupportEnding(r);
    return;
  }

  FilterWallClingContacts(*count_word, *kContactBufferPointer, record, direction.address());
  const int32_t count = *count_word;
  uint32_t buffer = *kContactBufferPointer;
  const int32_t n_records = RecordsHeld(buffer, count);

  // The wall: the first wall-cling contact with a wall normal.
  vdk::GuestPtr<ContactRecord> wall{0};
  for (int32_t k = 0; k < n_records; ++k) {
    const auto c = ContactAt(buffer, k);
    if (IsLiveContact(*c) && !HasNaN(Load(c->normal)) && IsWallClingContact(*c) &&
        kIsWallNormal(MotionRef(record), NormalOf(c)) == 1) {
      wall = c;
      break;
    }
  }

  // The first floor contact is classified alone.
  int32_t floor_scan = n_records > 0 ? n_records : 0;
  for (int32_t k = 0; k < n_records; ++k) {
    const auto c = ContactAt(buffer, k);
    if (IsLiveContact(*c) && kIsFloorNormal(MotionRef(record), NormalOf(c)) == 1) {
      kClassifyContacts(record, node, 1, c.address(), 0);
      floor_scan = k + 1;
      break;
    }
  }
  buffer = *kContactBufferPointer;

  // A corner: a second wall rising from the first one's plane, the one the direction meets most
  // head-on; none when a wall-cling surface is among the candidates.
  vdk::GuestPtr<ContactRecord> corner{0};
  int32_t corner_scan = 0;
  if (wall.address() != 0) {
    const HostVec wn = Load(wall->normal);
    const HostVec wp = Load(wall->point);
    const HostVec dir = Load(*direction);
    float best = zero;
    for (int32_t k = 0; k < n_records; ++k) {
      corner_scan = k + 1;
      const auto c = ContactAt(buffer, k);
      if (!IsLiveContact(*c)) continue;
      const HostVec cn = Load(c->normal);
      if (DotYxz(cn, wn) >= *image::kImageFloatF404) continue;
      if (DotYxz(Load(c->point) - wp, wn) <= *image::kImageFloat56A4) continue;
      const float e = DotYxz(cn, dir);
      if (IsWallClingContact(*c)) {
        corner = vdk::GuestPtr<ContactRecord>(0);
        break;
      }
      if (e < best) {
        best = e;
        corner = c;
      }
    }
  }

  // Landing: a body climbing down a wall stops on a floor it meets.
  const uint32_t status = StatusOf(r);
  if (status != 0 &&
      (vdk::guest::At<MotionStatus>(status).previous_status & kStatusWasOnFloor) == 0 &&
      (r.state_flags & kClingAligned) == 0 && tangent.z < zero) {
    for (int32_t k = 0; k < n_records; ++k) {
      const auto c = ContactAt(buffer, k);
      if (!IsLiveContact(*c) || HasMaterial(c->element_b, kClingExcluded)) continue;
      if (kIsFloorNormal(MotionRef(record), NormalOf(c)) == 1) {
        StopAtPrevious(r);
        r.state_flags = r.state_flags | kClingGaveUp;
        kClassifyContacts(record, node, n_records, *kContactBufferPointer, corner_scan - 1);
        return;
      }
    }
  }

  int32_t limit = floor_scan;
  if (corner.address() != 0 && corner_scan > limit) limit = corner_scan;
  kClassifyContacts(record, node, n_records, *kContactBufferPointer, limit - 1);

  if (wall.address() == 0) {
    NoSupportEnding(r);
    return;
  }
  if (extended) r.wall_normal = wall->normal;
  const HostVec cling_normal = Load(wall->normal);
  const HostVec low = TranslationOf(*probe_low);

  if (corner.address() == 0) {
    auto placing = wall;
    if (IsEdgeKind(wall->kind)) {
      for (int32_t k = 0; k < n_records; ++k) {
        const auto c = ContactAt(buffer, k);
        if (IsLiveContact(*c) && kIsWallNormal(MotionRef(record), NormalOf(c)) == 1 && !IsEdgeKind(c->kind)) {
          placing = c;
          break;
        }
      }
    }
    Finish(record, dt, low + Load(placing->push_out), wall, y0);
    return;
  }

  HostVec target = previous;
  vdk::guest::StackLocal<Vector3> rest;
  Store(*rest, motion);
  if (corner->fraction < zero &&
      (*kMoveNestingCounter > 2 || (r.state_flags & kClingAligned) != 0)) {
    vdk::guest::StackLocal<Vector3> combined;
    kCombineContactMotion(combined.address(), record, n_records, *kContactBufferPointer, limit - 1);
    HostVec v = Load(*combined);
    v = v - (cling_normal * DotYxz(v, cling_normal));
    v = v + Load(wall->push_out);
    target = low + v;
    Store(*rest, motion - (target - previous));
  }
  PlaceAt(r.current, target);
  vdk::guest::StackLocal<Vector3> slide;
  SlideAlongCrease(slide.address(), record, rest.address(), NormalOf(wall), NormalOf(corner), dt,
                   1);
  const HostVec out = Load(*slide);
  if (AllBelow(out, eps) || DotXyz(out, Load(*kWallClingFirstMotion)) < zero) {
    Finish(record, dt, target, wall, y0);
    return;
  }
  WallClingStep(record, node, dt, depth + 1);
  kComputeVelocityFromDisplacement(record, dt);
}

}  // namespace

void AlignTransformToNormal(uint32_t record, uint32_t normal) {
  vdk::guest::Enter(kAlignTransformToNormal);
  const TransformPtr current = CurrentOf(record);
  const HostVec v = LoadAt(normal);
  vdk::guest::StackLocal<Vector3> z_axis;
  engine::transform::GetTransformAxisZ(current, z_axis.ptr());
  const HostVec z0 = Load(*z_axis);
  const float k0 = *image::kZero;
  const HostVec c{v.y - v.z * k0, v.z * k0 - v.x, Fmsub(v.x, k0, v.y * k0)};
  const float length = LengthFused(c);
  // A normal along the vertical (or a NaN one) has no horizontal X axis: the body stays as it is.
  if (!(length > 0.0f) || std::isinf(length)) return;
  vdk::guest::StackLocal<Vector3[4]> rows;  // X, Y (the normal), Z, the pivot move
  const HostVec x = c * (*image::kOne / length);
  const HostVec z{Fmsub(x.y, v.z, v.y * x.z), Fmsub(x.z, v.x, v.z * x.x),
                  Fmsub(x.x, v.y, v.x * x.y)};
  const float pivot = *image::kImageFloat56A0;
  Store((*rows)[0], x);
  Store((*rows)[1], v);
  Store((*rows)[2], z);
  Store((*rows)[3],
        {pivot * z0.x - pivot * z.x, pivot * z0.y - pivot * z.y, pivot * z0.z - pivot * z.z});
  const uint32_t at = rows.address();
  engine::transform::TranslateTransform(current, vdk::GuestPtr<Vector3>(at + 36));
  engine::transform::SetTransformFromAxes(
      current, engine::transform::kKindRotation, vdk::GuestPtr<Vector3>(at),
      vdk::GuestPtr<Vector3>(at + 12), vdk::GuestPtr<Vector3>(at + 24),
      vdk::GuestPtr<Vector3>(current.address() + offsetof(Transform, matrix) + 48));
  engine::transform::SetTransformScale(
      current, vdk::GuestPtr<Vector3>(record + offsetof(MotionRecord, scale)));
}
VDK_GUEST_FUNCTION(kAlignTransformToNormal, AlignTransformToNormal);

void ResolveWallClingStep(uint32_t record, uint32_t node, float dt) {
  vdk::guest::Enter(kResolveWallClingStep);
  WallClingStep(record, node, dt, 0);
}
VDK_GUEST_FUNCTION(kResolveWallClingStep, ResolveWallClingStep);

}  // namespace tavo::motion::camera
