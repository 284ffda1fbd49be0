// The contact filters of the collision move and the ground factor of a supporting contact.
#include <cmath>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "motion/camera/moves/moves_internal.h"

namespace tavo::motion::camera {

using moves::BoundCount;
using moves::ContactAt;
using moves::ContactRecord;
using moves::NormalOf;

namespace {

// |v| below the limit, the sign cleared first: a NaN is not below.
bool Below(float v, float limit) { return std::fabs(v) < limit; }

}  // namespace

void DiscardNullCorrectionContacts(int32_t count, uint32_t first) {
  vdk::guest::Enter(kDiscardNullCorrectionContacts);
  const float limit = *image::kImageFloat5DA0;
  const int32_t n = BoundCount(count);
  for (int32_t i = 0; i < n; ++i) {
    auto& c = vdk::guest::At<ContactRecord>(ContactAt(first, i));
    if (IsDiscardedContact(c)) continue;
    if (Below(c.push_out.x, limit) && Below(c.push_out.y, limit) && Below(c.push_out.z, limit))
      c.kind = render::collision::kContactDiscarded;
  }
}
VDK_GUEST_FUNCTION(kDiscardNullCorrectionContacts, DiscardNullCorrectionContacts);

void CullContactsForMove(int32_t count, uint32_t first, RecordPtr r, uint32_t target,
                         uint32_t ground) {
  vdk::guest::Enter(kCullContactsForMove);
  const float zero = *image::kZero;
  const HostVec v = Load(vdk::guest::At<Vector3>(target));
  const int32_t n = BoundCount(count);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t address = ContactAt(first, i);
    auto& c = vdk::guest::At<ContactRecord>(address);
    if (IsDiscardedContact(c)) continue;
    const HostVec normal = Load(c.normal);
    if (kIsWallNormal(r, NormalOf(address)) != 0) {
      if (moves::Dot(v, normal) > zero) {
        c.kind = render::collision::kContactDiscarded;
        continue;
      }
      // The wall's point, taken back along the kept floor normal by the contact's distance,
      // seen from the previous position. The floor normal lies in the extended part.
      const HostVec floor = HasExtendedPart(*r) ? Load(r->floor_normal) : HostVec{zero, zero, zero};
      const HostVec w = (Load(c.point) - TranslationOf(r->previous)) - floor * c.value;
      if (moves::Dot(normal, w) > zero) c.kind = render::collision::kContactDiscarded;
    } else if (kIsFloorNormal(r, NormalOf(address)) != 0) {
      continue;
    } else if (ground != 0) {
      const auto& g = vdk::guest::At<ContactRecord>(ground);
      if (*image::kImageFloat56A0 > moves::Dot(Load(g.normal), Load(c.point) - Load(g.point)))
        c.kind = render::collision::kContactDiscarded;
    }
  }
}
VDK_GUEST_FUNCTION(kCullContactsForMove, CullContactsForMove);

float GetContactFactor(RecordPtr r, uint32_t contact) {
  vdk::guest::Enter(kGetContactFactor);
  if (contact != 0 && (r->behaviour_flags & moves::kBehaviourGroundFactor) != 0)
    return r->ground_factor;
  return *image::kZero;
}
VDK_GUEST_FUNCTION(kGetContactFactor, GetContactFactor);

}  // namespace tavo::motion::camera
