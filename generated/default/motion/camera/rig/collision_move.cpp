// The rig's eye carried from the node's position towards its wanted point through the level's
// blocking contacts: it stops short of a surface met, slides along it, follows the crease where
// two surfaces meet, and gives up in a bounded number of passes. The move's step, its contact
// state and the turn it made about the focus point are kept for the next frame.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"
#include "motion/camera/rig/rig_records.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera {

namespace {

using engine::transform::Transform;
using rig::Length;

// At most this many distinct surface normals and creases in one move.
inline constexpr int kMostNormals = 5;
inline constexpr int kMostCreases = 5;

struct MoveFrames {
  Transform from;
  Transform to;
};

// A point written into a transform: kind 1 becomes 2, the homogeneous element 1.0.
void PlaceTransform(Transform& t, const HostVec& p) {
  if (t.kind == engine::transform::kKindIdentity) t.kind = engine::transform::kKindTranslation;
  t.matrix.m[12] = p.x;
  t.matrix.m[13] = p.y;
  t.matrix.m[14] = p.z;
  t.matrix.m[15] = *image::kOne;
}

bool Contains(const HostVec* list, const HostVec& v, int count) {
  for (int i = 0; i < count; ++i) {
    if (list[i].x == v.x && list[i].y == v.y && list[i].z == v.z) return true;
  }
  return false;
}

bool WithinTolerance(const HostVec& a, const HostVec& b) {
  return rig::L1Norm(a - b) < kRigArrivalTolerance;
}

// v made unit length, or v itself when it is near zero.
HostVec UnitUnlessNearZero(const HostVec& v) {
  return rig::IsNearZero(v) ? v : rig::ScaledToUnit(v, *image::kOne);
}

}  // namespace

uint32_t ContainsVector(uint32_t array, uint32_t v, int32_t count) {
  vdk::guest::Enter<"ContainsVector">();
  const HostVec value = LoadAt(v);
  for (int32_t i = 0; i < count; ++i) {
    const HostVec element = LoadAt(array + 12u * static_cast<uint32_t>(i));
    if (element.x == value.x && element.y == value.y && element.z == value.z) return 1;
  }
  return 0;
}

uint32_t PlaceCameraRigEye(uint32_t contact, uint32_t record, uint32_t pose, uint32_t node,
                           uint32_t wanted, uint32_t reached, float /*time_step*/) {
  vdk::guest::Enter(kPlaceCameraRigEye);
  const MotionRecord& r = vdk::guest::At<MotionRecord>(record);
  const uint32_t global = rig::NodeTransform(node, true);
  if (!rig::HasRigFields(r) || global == 0) return contact;
  const uint32_t status_address = StatusOf(r);
  MotionStatus* status =
      status_address != 0 ? &vdk::guest::At<MotionStatus>(status_address) : nullptr;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const HostVec none{zero, zero, zero};
  const uint16_t options = r.rig_options;
  const HostVec pivot = Load(r.focus_point);
  const HostVec goal = LoadAt(wanted);
  const Transform& node_transform = vdk::guest::At<Transform>(global);
  const HostVec start{node_transform.matrix.m[12], node_transform.matrix.m[13],
                      node_transform.matrix.m[14]};

  HostVec p = start;
  HostVec q = goal;
  HostVec direction = UnitUnlessNearZero(status != nullptr ? Load(status->eye_displacement) : none);
  uint8_t bits = status != nullptr ? uint8_t{status->move_bits} : uint8_t{0};
  uint32_t state = 0;
  HostVec last_normal{};
  bool touched = false;
  bits = static_cast<uint8_t>(bits & ~kMoveMetContact);

  HostVec normals[kMostNormals];
  int normal_count = 0;
  HostVec creases[kMostCreases];
  int crease_count = 0;
  bool deflected = false;

  const vdk::guest::StackLocal<MoveFrames> frames;
  const uint32_t frames_at = frames.address();
  auto finish = [&] {
    if (status != nullptr) {
      status->current_status = state;
      // The last contact's normal, where the status keeps a contact's first bytes.
      if (touched) {
        StoreAt(vdk::guest::AddressOf(&status->first_contact) +
                       offsetof(render::collision::ContactRecord, normal),
                   last_normal);
      }
      status->move_bits = bits;
      Store(status->eye_displacement, p - start);
    }
    const HostVec e = pivot - start;
    const HostVec f = pivot - p;
    CameraPose& g = vdk::guest::At<CameraPose>(pose);
    if (!rig::IsNearZero(e) && !rig::IsNearZero(f)) {
      g.orbit_step = rig::TurnBetween(e * (one / Length(e)), f * (one / Length(f))).angle;
    } else {
      g.orbit_step = zero;
    }
    StoreAt(reached, p);
    return contact;
  };

  if ((options & kRigStraightToGoal) != 0) {
    p = goal;
    return finish();
  }
  engine::transform::kSetTransformIdentity(
      vdk::GuestPtr<Transform>(frames_at + offsetof(MoveFrames, from)));
  engine::transform::kSetTransformIdentity(
      vdk::GuestPtr<Transform>(frames_at + offsetof(MoveFrames, to)));
  if (WithinTolerance(p, q) && (options & kRigStayWhenArrived) != 0) return finish();

  // Each pass adds a normal or a crease (at most five of each) or ends the move.
  for (int pass = 0; pass <= kMostNormals + kMostCreases; ++pass) {
    PlaceTransform(frames->from, p);
    PlaceTransform(frames->to, q);
    if (FindBlockingContact(contact, node, frames_at + offsetof(MoveFrames, from),
                            frames_at + offsetof(MoveFrames, to)) == 0) {
      p = q;
      return finish();
    }
    const render::collision::ContactRecord& k =
        vdk::guest::At<render::collision::ContactRecord>(contact);
    const HostVec n = Load(k.normal);
    last_normal = n;
    touched = true;
    if ((bits & kMoveMetContact) == 0) {
      // The first contact: does the move run head-on into it, towards the focus point's side?
      const HostVec d = goal - start;
      const float length = Length(d);
      if (length != 0.0f) {
        bits = static_cast<uint8_t>(bits & ~kMoveBlocked);
        const HostVec u = d * (one / length);
        if (rig::Dot(u, n) < kRigHeadOnCosine) {
          const HostVec toward = pivot - start;
          const HostVec e = toward * (one / Length(toward));
          if (rig::Dot(e, u) > kRigPivotCosine) bits |= kMoveBlocked;
        }
      }
    }
    state = kRigContactMet;
    bits |= kMoveMetContact;

    const float fraction = k.fraction;
    if (fraction < zero) {
      // Already inside: out along the push-out, with the stand-off beyond it.
      const HostVec w = Load(k.push_out);
      const float w_length = Length(w);
      p = q + w;
      if (w_length != 0.0f) p = p + w * (kRigArrivalTolerance / w_length);
      return finish();
    }
    const HostVec impact = p + (q - p) * fraction;
    const bool seen = Contains(normals, n, normal_count);
    HostVec slide{};
    if (!seen) {
      if (normal_count == kMostNormals) {
        p = start;
        return finish();
      }
      normals[normal_count++] = n;
      HostVec m = impact - Load(k.point);
      m = IsExactlyZero(m) ? n : m * (one / Length(m));
      if (rig::TurnBetween(m, n).angle < kRigSnapAngle) m = n;
      const HostVec s = impact - p;
      if (!rig::IsNearZero(s)) {
        const float s_length = Length(s);
        float advance = s_length - kRigArrivalTolerance;
        if (!(advance > zero)) advance = zero;
        p = p + s * (advance / s_length);
      }
      rig::ProjectAlong(goal - p, m, m, true, slide);
      if (!rig::IsNearZero(direction) && !rig::IsNearZero(slide) &&
          rig::TurnBetween(slide * (one / Length(slide)), direction).angle > kRigDeflectAngle) {
        deflected = true;
      }
    }
    HostVec step{};
    if (!deflected && !seen) {
      step = slide;
    } else {
      const HostVec& previous = normals[normal_count - 1];
      if (normal_count < 2 || (previous.x == n.x && previous.y == n.y && previous.z == n.z) ||
          crease_count == kMostCreases) {
        bits |= kMoveBlocked;
        return finish();
      }
      const HostVec across = rig::Cross(previous, n);
      if (IsExactlyZero(across)) {  // opposite normals: no crease to follow
        bits |= kMoveBlocked;
        return finish();
      }
      const HostVec crease = across * (one / Length(across));
      if (Contains(creases, crease, crease_count)) return finish();
      creases[crease_count++] = crease;
      const HostVec v = goal - p;
      HostVec off_crease{};
      rig::ProjectAlong(v, crease, crease, true, off_crease);
      step = v - off_crease;
    }
    if (IsExactlyZero(step)) {
      direction = none;
    } else {
      q = p + step;
      direction = step * (one / Length(step));
    }
    if (WithinTolerance(p, q)) return finish();
  }
  bits |= kMoveBlocked;
  return finish();
}
VDK_GUEST_FUNCTION(kPlaceCameraRigEye, PlaceCameraRigEye);

}  // namespace tavo::motion::camera
