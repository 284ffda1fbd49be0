// The contact-list filters: facing and plane tests, the clinging probes' filters and the slide
// filter. Each discards by setting a record's kind to kContactDiscarded and skips records already
// discarded.
#include "motion/camera/cling/cling_api.h"

#include "engine/transform/transform_axes_api.h"
#include "motion/camera/cling/cling_internal.h"

namespace tavo::motion::camera {

using namespace cling;

void DiscardNonFacingContacts(int32_t count, uint32_t first) {
  vdk::guest::Enter(kDiscardNonFacingContacts);
  const float tolerance = *image::kImageFloat5DA0;
  for (int32_t k = 0; k < Bounded(count); ++k) {
    ContactRecord& c = *ContactAt(first, k);
    if (!IsLive(c)) continue;
    if (HasMaterial(c.element_a, kSpecialSurface) && HasMaterial(c.element_b, kSpecialSurface))
      continue;
    const float d = DotXyz(Load(c.normal), Load(c.edge_vector));
    if (d > -tolerance) c.kind = kContactDiscarded;
  }
}
VDK_GUEST_FUNCTION(kDiscardNonFacingContacts, DiscardNonFacingContacts);

void DiscardContactsBehindPlane(int32_t count, uint32_t first, uint32_t reference) {
  vdk::guest::Enter(kDiscardContactsBehindPlane);
  if (count <= 0) return;
  const ContactRecord& plane = vdk::guest::At<ContactRecord>(reference);
  const V3 normal = Load(plane.normal);
  const V3 point = Load(plane.point);
  const float least = *image::kImageFloatFFB0;
  for (int32_t k = 0; k < Bounded(count); ++k) {
    const auto e = ContactAt(first, k);
    if (e.address() == reference || !IsLive(*e)) continue;
    if (DotXyz(normal, Sub(Load(e->point), point)) < least) e->kind = kContactDiscarded;
  }
}
VDK_GUEST_FUNCTION(kDiscardContactsBehindPlane, DiscardContactsBehindPlane);

void FilterWallClingContacts(int32_t count, uint32_t first, uint32_t record, uint32_t direction) {
  vdk::guest::Enter(kFilterWallClingContacts);
  const auto current = vdk::GuestPtr<Transform>(record + offsetof(MotionRecord, current));
  for (int32_t k = 0; k < Bounded(count); ++k) {
    ContactRecord& c = *ContactAt(first, k);
    if (!IsLive(c)) continue;
    vdk::guest::StackLocal<Vector3> axis;
    engine::transform::GetTransformAxisY(current, axis.ptr());
    const V3 n = Load(c.normal);
    const float facing = DotYxz(n, Load(*axis));
    if (IsWallClingContact(c)) {
      if (*image::kImageFloatFEF0 > facing) c.kind = kContactDiscarded;
    } else if (*kWallClingLeastFacing > facing) {
      c.kind = kContactDiscarded;
    } else if (DotXyz(LoadAt(direction), n) > *image::kImageFloat5DA0) {
      c.kind = kContactDiscarded;
    }
  }
}
VDK_GUEST_FUNCTION(kFilterWallClingContacts, FilterWallClingContacts);

void FilterCeilingClingContacts(int32_t count, uint32_t first, uint32_t record, uint32_t motion) {
  vdk::guest::Enter(kFilterCeilingClingContacts);
  const float zero = *image::kZero;
  for (int32_t k = 0; k < Bounded(count); ++k) {
    const auto c = ContactAt(first, k);
    if (!IsLive(*c)) continue;
    const V3 n = Load(c->normal);
    if (IsCeilingClingContact(*c)) {
      // A ceiling-cling surface facing upwards is no ceiling.
      if (DotXyz(n, {zero, zero, *image::kOne}) > zero) c->kind = kContactDiscarded;
    } else if (kIsCeilingContact(record, c.address()) == 1) {
      c->kind = kContactDiscarded;
    } else if (kIsWallNormal(record, NormalOf(c)) == 1 && DotXyz(n, LoadAt(motion)) > zero) {
      c->kind = kContactDiscarded;
    }
  }
}
VDK_GUEST_FUNCTION(kFilterCeilingClingContacts, FilterCeilingClingContacts);

void FilterSlideContacts(int32_t count, uint32_t first, uint32_t record) {
  vdk::guest::Enter(kFilterSlideContacts);
  const MotionRecord& r = vdk::guest::At<MotionRecord>(record);
  int32_t highest = -1;
  float height = 0.0f;
  for (int32_t k = 0; k < Bounded(count); ++k) {
    const auto c = ContactAt(first, k);
    if (!IsLive(*c) || kIsFloorNormal(record, NormalOf(c)) == 0) continue;
    const float z = c->point.z;
    if (highest < 0 || z > height) {
      highest = k;
      height = z;
    }
  }
  if (highest < 0) return;
  // The node the body rides on (full records only) keeps its contacts.
  const uint32_t carrier =
      (r.state_flags & kMotionFull) != 0 ? static_cast<uint32_t>(r.support_node) : 0u;
  for (int32_t k = 0; k < Bounded(count); ++k) {
    ContactRecord& c = *ContactAt(first, k);
    if (k == highest || !IsLive(c)) continue;
    if (carrier != 0 && c.owner == carrier) continue;
    c.kind = kContactDiscarded;
  }
}
VDK_GUEST_FUNCTION(kFilterSlideContacts, FilterSlideContacts);

}  // namespace tavo::motion::camera
