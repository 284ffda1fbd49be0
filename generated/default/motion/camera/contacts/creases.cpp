// The crease search: a floor contact and an edge contact made by one touched edge, with the edge
// facing the move, after which the floors touching that edge no longer hold the object.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/contacts/contacts_internal.h"
#include "motion/camera/camera_api.h"
#include "render/collision/collision_api.h"

namespace tavo::motion::camera {

using namespace contacts_detail;

namespace {

// The touched edges of the current query, at most the collision code's capacity.
int32_t EdgeCount() {
  const int32_t count = render::collision::kGetContactSegmentCount();
  if (count <= 0) return 0;
  return count < render::collision::kContactSegmentCapacity
             ? count
             : render::collision::kContactSegmentCapacity;
}

// The contact an edge names, or an empty pointer when the index lies outside the list.
ContactPtr EdgeContact(uint32_t first, int32_t live, int32_t index) {
  return index >= 0 && index < live ? ContactAt(first, index) : ContactPtr(0);
}

bool IsFloor(uint32_t motion, ContactPtr contact) {
  return kIsFloorContact(MotionRef(motion), NormalAddress(contact)) != 0;
}

bool OnPassableSurface(const ContactRecord& contact) {
  return Has(ElementMaterialFlags(contact.element_a), kMaterialPassable);
}

// How the contact e of an edge that repeats a floor's touched edge stands: not facing (not a wall
// nor a downward face of the high edge kind, or its horizontal normal does not lean towards its
// second point); a crease when the object stands still or drives along that normal; else a lip.
enum class EdgeFacing { kNo, kCrease, kLip };
EdgeFacing FacingOf(uint32_t motion, ContactPtr e) {
  const float zero = *image::kZero;
  if (OnPassableSurface(*e)) return EdgeFacing::kNo;
  if (kIsWallContact(MotionRef(motion), NormalAddress(e)) == 0 && !(e->normal.z < zero))
    return EdgeFacing::kNo;
  if (e->kind != kEdgeKindHigh) return EdgeFacing::kNo;
  const HostVec h{e->normal.x, e->normal.y, zero};
  if (h.x == zero && h.y == zero) return EdgeFacing::kNo;
  const HostVec p = Load(e->point), q = Load(e->second_point);
  if (!(Dot(h, {q.x - p.x, q.y - p.y, q.z - p.z}) > zero)) return EdgeFacing::kNo;
  const HostVec d = Load(*kContactQueryDisplacement);
  const bool still = d.x == 0.0f && d.y == 0.0f && d.z == 0.0f;
  return still || Dot(d, h) > kCreaseDriveLimit ? EdgeFacing::kCrease
                                                                            : EdgeFacing::kLip;
}

}  // namespace

uint32_t FilterBodyContacts(uint32_t motion, int32_t count, uint32_t first) {
  vdk::guest::Enter(kFilterBodyContacts);
  const MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  *kCreaseCounter = *kCreaseCounter + 1;
  if (count <= 0) return 0;
  if (count == 1) {
    const ContactPtr only = ContactAt(first, 0);
    if (IsEdgeKind(only->kind) && IsFloor(motion, only)) {
      *kCreaseCounter = 0;
      return 0;
    }
  }
  const int32_t n = BoundedContactCount(count);
  if ((record.state_flags & kStateDiscardMarkedSurfaces) != 0) {
    for (int32_t i = 0; i < n; ++i) {
      ContactRecord& contact = *ContactAt(first, i);
      if (Has(ElementMaterialFlags(contact.element_b), kMaterialDropFloor | kMaterialPassable))
        contact.kind = kDiscardedKind;
    }
  }
  if (count < *render::collision::kContactCapacity) {
    for (int32_t i = 0; i < n; ++i) {
      const ContactPtr contact = ContactAt(first, i);
      if (OnPassableSurface(*contact) || IsEdgeKind(contact->kind)) continue;
      if (IsFloor(motion, contact)) return 0;
    }
  }

  const int32_t edges = EdgeCount();
  int32_t crease = -1;
  for (int32_t i = 0; i < edges && crease < 0; ++i) {
    const render::collision::ContactSegment edge = FetchContactEdge(i);
    const ContactPtr floor = EdgeContact(first, n, edge.contactIndex);
    if (floor.address() == 0 || floor->flags == 0 || OnPassableSurface(*floor)) continue;
    if (!IsFloor(motion, floor)) continue;
    for (int32_t j = 0; j < edges; ++j) {
      if (j == i || IsSameContactEdge(j, edge.start, edge.end) == 0) continue;
      const ContactPtr e = EdgeContact(first, n, FetchContactEdge(j).contactIndex);
      if (e.address() == 0) continue;
      const EdgeFacing facing = FacingOf(motion, e);
      if (facing == EdgeFacing::kNo) continue;
      if (facing == EdgeFacing::kCrease) {
        crease = j;
      } else {
        floor->point.x = floor->second_point.x;
        floor->point.y = floor->second_point.y;
      }
      break;
    }
  }
  if (crease < 0) return 0;

  *kCreaseCounter = 0;
  for (int32_t k = 0; k < edges; ++k) {
    const ContactPtr contact = EdgeContact(first, n, FetchContactEdge(k).contactIndex);
    if (contact.address() == 0 || !IsFloor(motion, contact)) continue;
    if (ContactEdgesShareEndpoint(crease, k) != 0) contact->kind = kDiscardedKind;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kFilterBodyContacts, FilterBodyContacts);

}  // namespace tavo::motion::camera
