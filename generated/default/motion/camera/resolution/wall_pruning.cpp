// The wall contacts a move must not slide along: kind-8 walls without a partner at their point,
// and walls on or below the ground's plane.
#include <cstdint>

#include <vdk/guest/frame.h>

#include "motion/camera/resolution/resolution_api.h"
#include "motion/camera/resolution/resolution_internal.h"

namespace tavo::motion::camera {

using namespace resolution;

void CullRepeatedWallContacts(int32_t count, uint32_t first, uint32_t record) {
  vdk::guest::Enter(kCullRepeatedWallContacts);
  constexpr int32_t kContactFlagKeepEdgeWall = 0x4;
  const int32_t n = BoundedContactCount(count);
  vdk::guest::StackLocal<engine::transform::Vector3> offset;
  // Armed once per call: after one kind-8 wall has found a partner, none later is discarded.
  bool keep = true;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr a = ContactAt(first, i);
    if (!IsLiveContact(*a) || !IsWall(record, a) || a->kind != render::collision::kContactKindBox ||
        (a->flags & kContactFlagKeepEdgeWall) != 0) {
      continue;
    }
    for (int32_t j = 0; j < n; ++j) {
      const ContactPtr b = ContactAt(first, j);
      if (j == i || !IsEdgeKind(b->kind) || !IsWall(record, b)) continue;
      Store(*offset, Load(a->point) - Load(b->point));
      if (kIsNearZeroVector(offset.address()) != 0) keep = false;
    }
    if (keep) Discard(a);
  }
}
VDK_GUEST_FUNCTION(kCullRepeatedWallContacts, CullRepeatedWallContacts);

void CullContactsByGround(int32_t count, uint32_t first, uint32_t record, uint32_t ground) {
  vdk::guest::Enter(kCullContactsByGround);
  if (ground == 0) return;
  const ContactPtr g(ground);
  const int32_t n = BoundedContactCount(count);
  // The plane runs through the first edge floor contact not above the ground, else the ground.
  HostVec p = Load(g->point);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(first, i);
    if (IsLiveContact(*c) && IsFloor(record, c) && IsEdgeKind(c->kind) && !(c->point.z > g->point.z)) {
      p = Load(c->point);
      break;
    }
  }
  const HostVec normal = Load(g->normal);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(first, i);
    if (!IsLiveContact(*c) || !IsWall(record, c)) continue;
    if (!(Dot(Load(c->point) - p, normal) > Zero())) Discard(c);
  }
}
VDK_GUEST_FUNCTION(kCullContactsByGround, CullContactsByGround);

}  // namespace tavo::motion::camera
