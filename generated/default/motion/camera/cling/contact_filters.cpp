// The contact-list filters: facing and plane tests and the wall-cling probe's filter. Each discards
// by setting a record's kind to kContactDiscarded and skips records already discarded.
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/cling/cling_api.h"
#include "motion/camera/cling/cling_internal.h"

namespace tavo::motion::camera {

using namespace cling;

// A contact stays when the dot product is at or below minus the tolerance. For normal (0, 0, 1),
// edge vector (0, 0, -1) gives -1, while a perpendicular edge vector gives 0 and is discarded
// under any positive tolerance. A NaN dot product fails the comparison, so that contact stays.
void DiscardNonFacingContacts(int32_t count, uint32_t first) {
  vdk::guest::Enter(kDiscardNonFacingContacts);
  const float tolerance = *image::kImageFloat5DA0;
  for (int32_t k = 0; k < RecordsHeld(first, count); ++k) {
    ContactRecord& c = *ContactAt(first, k);
    if (!IsLiveContact(c)) continue;
    if (HasMaterial(c.element_a, kExemptSurface) && HasMaterial(c.element_b, kExemptSurface))
      continue;
    const float d = DotXyz(Load(c.normal), Load(c.edge_vector));
    if (d > -tolerance) c.kind = kContactDiscarded;
  }
}
VDK_GUEST_FUNCTION(kDiscardNonFacingContacts, DiscardNonFacingContacts);

void DiscardContactsBehindPlane(int32_t count, uint32_t first, uint32_t reference) {
  vdk::guest::Enter(kDiscardContactsBehindPlane);
  // The reference record is read only after this check, so an unreadable one leaves the list
  // untouched.
  if (count <= 0 || !vdk::guest::HoldsBytes(reference, sizeof(ContactRecord))) return;
  const ContactRecord& plane = vdk::guest::At<ContactRecord>(reference);
  const HostVec normal = Load(plane.normal);
  const HostVec point = Load(plane.point);
  const float least = *image::kImageFloatFFB0;
  for (int32_t k = 0; k < RecordsHeld(first, count); ++k) {
    const auto e = ContactAt(first, k);
    // The reference is recognised by address. Its own distance to the plane is 0, which a positive
    // threshold would otherwise discard.
    if (e.address() == reference || !IsLiveContact(*e)) continue;
    // Signed distance along the reference normal: with normal (0, 0, 1), a plane point at z = 2
    // and a contact at z = 5, it is 3.
    if (DotXyz(normal, Load(e->point) - point) < least) e->kind = kContactDiscarded;
  }
}
VDK_GUEST_FUNCTION(kDiscardContactsBehindPlane, DiscardContactsBehindPlane);

void FilterWallClingContacts(int32_t count, uint32_t first, uint32_t record, uint32_t direction) {
  vdk::guest::Enter(kFilterWallClingContacts);
  const auto current = vdk::GuestPtr<Transform>(record + offsetof(MotionRecord, current));
  for (int32_t k = 0; k < RecordsHeld(first, count); ++k) {
    ContactRecord& c = *ContactAt(first, k);
    if (!IsLiveContact(c)) continue;
    vdk::guest::StackLocal<Vector3> axis;
    engine::transform::GetTransformAxisY(current, axis.ptr());
    const HostVec n = Load(c.normal);
    const float facing = DotYxz(n, Load(*axis));
    // Wall-cling surfaces meet only this facing threshold; the move direction is never tested
    // against them.
    if (IsWallClingContact(c)) {
      if (*image::kImageFloatFEF0 > facing) c.kind = kContactDiscarded;
    } else if (*kWallClingLeastFacing > facing) {
      c.kind = kContactDiscarded;
    } else if (DotXyz(LoadAt(direction), n) > *image::kImageFloat5DA0) {
      // A positive dot product means the move heads out along the normal. The zero direction that
      // a near-zero move produces gives 0.
      c.kind = kContactDiscarded;
    }
  }
}
VDK_GUEST_FUNCTION(kFilterWallClingContacts, FilterWallClingContacts);

}  // namespace tavo::motion::camera
