// The axis falloff cloud: particles at uniformly random points of a ball around the position
// (the rejection method), each with a parameter that is largest on the line through the
// position along the direction and falls off with the squared distance from it.
#include <cmath>

#include <vdk/guest/guest.h>

#include "effects/particles/emitters/pattern/pattern_internal.h"
#include "render/collision/collision_api.h"

namespace tavo::effects::particles {

using namespace pattern;
namespace t = tuning;

namespace {

// Tries of the point sampling per particle. Inside a ball of positive radius more than half the
// cube's points pass, so 64 failed tries in a row do not happen; a negative radius (which only a
// filled parameter block can give) passes none, and its particle is dropped instead of the
// sampling running for ever.
constexpr int kMaxPointTries = 64;

}  // namespace

void EmitAxisFalloffCloud(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitAxisFalloffCloud">();
  if (!VectorsReadable(position, direction)) return;
  SpawnOverrideParams& block = Block();
  if (!BlockSet()) {
    block.b.z = 1.0f;
    SetVector(block.a, Value(t::kE13), Value(t::kE43), Value(t::kE14));
    block.b.x = 0.0f;
    block.b.y = Value(t::kE13);
  }
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  Locals locals;
  for (uint32_t n = EmitterCount(scale); n != 0; --n) {
    locals.vec() = *d;
    const float base = block.a.x + Spread(block.b.x);
    bool inside = false;
    for (int tries = 0; tries < kMaxPointTries && !inside; ++tries) {
      const float x = p->x + Spread(block.a.z);
      const float y = p->y + Spread(block.a.z);
      const float z = p->z + Spread(block.a.z);
      SetVector(locals.pos(), x, y, z);
      const float ox = x - p->x;
      const float oy = y - p->y;
      const float oz = z - p->z;
      const float distance = std::sqrt(ox * ox + oy * oy + oz * oz);
      inside = !(distance > block.a.z);  // a point on the sphere is accepted
    }
    if (!inside) continue;
    const float dist = render::collision::kClosestPointOnLine(
        locals.position(), position, direction, locals.line_parameter(), locals.closest());
    // A point on the line has no falloff (also when the ball's radius is 0, where the ratio
    // would be 0 / 0).
    const float squared = dist * dist;
    const float ratio = squared == 0.0f ? 0.0f : squared / (block.a.z * block.a.z);
    const float param = base / (block.b.y * ratio + 1.0f);
    const auto r =
        Spawn(0xB018, locals.position(), locals.vector(), handle, param, block.a.y, block.a.y);
    if (!r) continue;
    r->axis2.x = block.b.z;
  }
}

}  // namespace tavo::effects::particles
