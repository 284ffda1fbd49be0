// The ground probe of a sub-step and the edge slide-off it decides: an object standing on an
// edge contact (kinds 7 and 8) rather than on a face slides off it unless the contacts around the
// edge hold it.
#include <cmath>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "image_constants.h"
#include "motion/camera/moves/moves_internal.h"
#include "motion/camera/resolution/resolution_records.h"
#include "motion/camera/moves/moves_records.h"

namespace tavo::motion::camera {

using namespace moves;  // NOLINT: the folder's own helpers

namespace {

// The edge contact of the run: the ground contact when given and of an edge kind, else the
// run's first live floor contact when it is of an edge kind; 0 when a face carries the object.
uint32_t FindEdgeContact(RecordPtr r, int32_t count, uint32_t first, uint32_t ground) {
  // A given ground settles the answer alone: if it is a face the result is 0 and the run is not
  // searched.
  if (ground != 0)
    return IsEdgeKind(vdk::guest::At<ContactRecord>(ground).kind) ? ground : 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t address = ContactAt(first, i);
    const auto& c = vdk::guest::At<ContactRecord>(address);
    if (IsDiscardedContact(c)) continue;
    if (kIsFloorNormal(r, NormalOf(address)) == 0) continue;
    // The first live floor contact ends the search even when it is a face, so an edge contact
    // later in the run is not considered.
    return IsEdgeKind(c.kind) ? address : 0;
  }
  return 0;
}

// True when the contacts around the edge decide against the slide-off; w gets the backing wall.
bool EdgeIsHeld(RecordPtr r, int32_t count, uint32_t first, uint32_t edge, HostVec u,
                uint32_t* wall) {
  const auto& e = vdk::guest::At<ContactRecord>(edge);
  const HostVec p = Load(e.point);
  const HostVec en = Load(e.normal);
  const float zero = *image::kZero;
  int32_t at_point = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t address = ContactAt(first, i);
    if (address == edge) continue;
    const auto& c = vdk::guest::At<ContactRecord>(address);
    if (IsDiscardedContact(c)) continue;
    const HostVec cn = Load(c.normal);
    const HostVec from_edge = Load(c.point) - p;
    if (kIsFloorNormal(r, NormalOf(address)) == 0) {
      if (c.kind == render::collision::kContactKindBox) {
        if (NearZeroVector(from_edge)) {
          // last_ground_factor lies in the extended part, so HasExtendedPart must be tested before
          // it is read.
          const bool supported =
              HasExtendedPart(*r) && r->last_ground_factor > kPreferredFraction;
          if (supported && Dot(cn, en) > kEdgeAlignmentLimit) return true;
          // The first match stays; a later box contact at the edge point does not replace it.
          if (*wall == 0 && Dot(cn, u) > zero) *wall = address;
        }
      } else if (c.kind != render::collision::kContactKindSphere &&
                 kIsWallNormal(r, NormalOf(address)) != 0) {
        // d runs from the contact to the edge point. With the edge at the origin, en (0,0,1), a
        // contact at (0.03,0,0.2) and cn (-1,0,0), d is (-0.03,0,-0.2): Dot(d,en) is -0.2 and
        // Dot(cn,d) is 0.03, under 0.05, so the edge is held.
        const HostVec d = p - Load(c.point);
        if (Dot(d, en) < zero && Dot(cn, d) < kEdgeWallLimit) return true;
      }
    } else {
      if (!IsEdgeKind(c.kind)) return true;
      if (NearZeroVector(from_edge)) ++at_point;
    }
  }
  // The edge itself was skipped above, so this takes two further edge contacts at the same point.
  return at_point >= 2;
}

}  // namespace

void ApplyGroundContact(RecordPtr r, int32_t count, uint32_t first, uint32_t ground) {
  vdk::guest::Enter(kApplyGroundContact);
  // Cleared before any test, so each early return below leaves the slide-off undecided in favour
  // of staying.
  r->state_flags = r->state_flags & ~kStateEdgeSlideOff;
  const int32_t n = BoundCount(count);
  const uint32_t edge = FindEdgeContact(r, n, first, ground);
  if (edge == 0) return;
  const auto& e = vdk::guest::At<ContactRecord>(edge);
  if ((e.flags & kContactNoSlideOff) != 0) return;
  const HostVec p = Load(e.point);
  const HostVec q = Load(e.push_out) + Load(e.second_point);
  const HostVec along = q - p;
  // If both points coincide, the division makes u NaN. No wall is then picked, and the negated
  // slope test below returns.
  const HostVec u = along * (*image::kOne / Length(along));
  uint32_t wall = 0;
  if (EdgeIsHeld(r, n, first, edge, u, &wall)) return;
  // The backing wall blocks the slide when the bisector of both normals points against u. With
  // normals (0,0,1) and (1,0,0), u (0.6,0,-0.8) gives about -0.14 and returns, while (0.8,0,-0.6)
  // gives +0.14 and goes on. Nearly opposite normals cancel, so their sum is not normalized.
  if (wall != 0) {
    const HostVec s = Load(e.normal) + Load(vdk::guest::At<ContactRecord>(wall).normal);
    if (!AllBelow(s, *image::kImageFloat5DA0)) {
      const float length = Length(s);
      const HostVec unit{s.x / length, s.y / length, s.z / length};
      if (Dot(unit, u) < *image::kZero) return;
    }
  }
  if (!(u.z < kEdgeDownhillLimit)) return;
  if ((r->state_flags & kStateNoSlideOff) != 0) return;
  if (wall == 0 && *kCreaseCounter >= kEdgeCreaseSearches) return;
  // Set for records without the full part too; only the push below needs it.
  r->state_flags = r->state_flags | kStateEdgeSlideOff;
  *kCreaseCounter = 0;
  if (!HasFullPart(*r)) return;
  const float zero = *image::kZero;
  // The push is horizontal with length e.value: u (0.6,0,-0.8) and value 0.2 store (0.2,0,0). An
  // edge direction that is straight down stores a zero push, replacing the last one.
  const HostVec w{u.x, u.y, zero};
  HostVec push{zero, zero, zero};
  if (!NearZeroVector(w)) {
    const float length = Length(w);
    push = HostVec{w.x / length, w.y / length, zero} * e.value;
    push.z = zero;
  }
  Store(r->edge_push, push);
}
VDK_GUEST_FUNCTION(kApplyGroundContact, ApplyGroundContact);

void MoveObjectVertically(RecordPtr r, uint32_t node, float dt) {
  vdk::guest::Enter(kMoveObjectVertically);
  // This bit is left set on return; ResolveMoveStep clears it after its call.
  r->state_flags = r->state_flags | kStateGroundProbe;
  vdk::guest::StackLocal<Transform> moved_start;
  vdk::guest::StackLocal<vdk::be_s32> count;
  uint32_t start = r.Field(&MotionRecord::previous).address();
  if (engine::objects::kGetNodeModeByte(engine::objects::component::NodeRef(node)) >= 2 &&
      HasExtendedPart(*r)) {
    *moved_start = r->previous;
    // The saved position goes into a copy, so the record's previous transform stays unchanged.
    PlaceTransform(*moved_start, Load(r->saved_position));
    start = moved_start.address();
  }
  const uint32_t prune_below_floor = (r->state_flags & kStateQueryFloorPrune) != 0 ? 1 : 0;
  const uint32_t buffer = *kContactBufferPointer;
  const QueryResult q = Collide(count.address(), buffer, r.address(), node, start,
                                r.Field(&MotionRecord::current).address(), prune_below_floor,
                                kContactBufferRecords);
  if (q.found == 0) {
    r->state_flags = r->state_flags & ~kStateSupported;
    return;
  }
  // Ground 0 makes the run's first live floor contact decide. The slide-off bit and push are thus
  // settled before the resolution pass starts.
  ApplyGroundContact(r, q.count, buffer, 0);
  kResolveMotionContacts(r.address(), node, q.count, buffer, dt);
}
VDK_GUEST_FUNCTION(kMoveObjectVertically, MoveObjectVertically);

}  // namespace tavo::motion::camera
