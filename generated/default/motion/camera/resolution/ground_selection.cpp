// The ground contact of a move among its floor contacts, and whether that ground is an edge the
// object is blocked on.
#include <cmath>
#include <cstdint>

#include "motion/camera/resolution/resolution_api.h"
#include "motion/camera/resolution/resolution_internal.h"

namespace tavo::motion::camera {

using namespace resolution;

uint32_t PickGroundContact(uint32_t record, int32_t count, uint32_t first, uint32_t direction,
                           uint32_t first_kept) {
  vdk::guest::Enter(kPickGroundContact);
  vdk::guest::At<vdk::be_u8>(first_kept) = 1;
  const RecordPtr m(record);
  const HostVec d = LoadAt(direction);
  const float preferred = kPreferredFraction;
  const float step = kStepTolerance;
  ContactPtr best;
  float score = Zero();
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(first, i);
    if (!IsLiveContact(*c) || !IsFloor(record, c)) continue;
    if (!best) {
      best = c;
      // The ground probe takes the first floor contact that does not start inside.
      if ((m->state_flags & kOptionGroundProbe) != 0 && !(c->fraction < Zero())) {
        return c.address();
      }
      score = std::fabs(c->fraction - preferred);
      continue;
    }
    // A floor lower than the best by more than a step, which the move does not leave.
    const float h = best->point.z - c->point.z;
    if (!(h > step) || !(Dot(Load(c->normal), d) < NearZero())) continue;
    const float length = Length(d);
    const float root = vdk::crt::Sqrtf(length * length + h * h);
    const float r = root == 0.0f ? One() : length / root;
    if (!(r < Dot(Load(best->normal), Load(c->normal)))) continue;
    const float s = std::fabs(c->fraction - preferred);
    if (s < score) {
      score = s;
      best = c;
      vdk::guest::At<vdk::be_u8>(first_kept) = 0;
    }
  }
  return best.address();
}
VDK_GUEST_FUNCTION(kPickGroundContact, PickGroundContact);

uint32_t IsGroundEdgeContact(uint32_t record, int32_t count, uint32_t first, uint32_t ground,
                             uint32_t vector) {
  vdk::guest::Enter(kIsGroundEdgeContact);
  // No ground contact is no edge (nothing is read through 0).
  if (ground == 0) return 0;
  const ContactPtr g(ground);
  if (!IsEdgeKind(g->kind)) return 0;
  if (count < 1) return 0;
  const HostVec v = LoadAt(vector);
  const HostVec gp = Load(g->point);
  const float step = kStepTolerance;
  bool seen = false;
  bool facing = false;
  uint32_t result = 0;
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(first, i);
    if (!IsLiveContact(*c)) continue;
    if (c == g) {
      seen = true;
    } else if (IsWall(record, c)) {
      const HostVec offset = Load(c->point) - gp;
      if (IsExactlyZero(offset) && Dot(Load(c->normal), v) < Zero()) facing = true;
    } else if (IsFloor(record, c)) {
      const HostVec offset = Load(c->point) - gp;
      if (g->point.z - c->point.z < step && !IsExactlyZero(offset) && facing && seen) {
        result = 1;
        facing = false;
      }
    }
  }
  return result;
}
VDK_GUEST_FUNCTION(kIsGroundEdgeContact, IsGroundEdgeContact);

}  // namespace tavo::motion::camera
