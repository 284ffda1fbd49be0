// The ring emitter: particles at equal angles on a horizontal circle around the position, each
// sent outward along its radius. The direction holds the radius, the size and the size jitter;
// the scale is the count.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/emitters/pattern/pattern_internal.h"

namespace tavo::effects::particles {

using namespace pattern;
namespace t = tuning;

void EmitRing(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitRing">();
  if (!VectorsReadable(position, direction)) return;
  SpawnOverrideParams& block = Block();
  if (!BlockSet()) {
    SetVector(block.a, Value(t::kE50), Value(t::kE38), 1.0f);
    SetVector(block.b, Value(t::kE12), Value(t::kE34), Value(t::kE49));
    block.scalar = 0.0f;
  }
  const uint32_t n = EmitterCount(scale);
  if (n == 0) return;
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  const float radius = d->x;
  const float count = static_cast<float>(n);
  Locals locals;
  for (uint32_t i = 0; i < n; ++i) {
    // E48 is the angle the n particles span; particle i sits at i/n of it.
    const float angle = (static_cast<float>(i) * Value(t::kE48)) / count;
    const float c = vdk::crt::Cosf(angle);
    const float s = vdk::crt::Sinf(angle);
    *kSpawnSizeScale = block.a.x + Spread(block.a.y);
    SetVector(locals.vec(), (block.a.z * c) * radius, (block.a.z * s) * radius, block.b.z);
    locals.pos().x = vdk::ppc::Fmadd(c, radius, p->x);
    locals.pos().y = vdk::ppc::Fmadd(s, radius, p->y);
    locals.pos().z = p->z;
    const float size = d->y + Spread(d->z);
    // The parameter is the scale itself, the count as a float.
    const auto r = Spawn(0xC703, locals.position(), locals.vector(), handle, scale, size, size);
    if (!r) continue;
    r->width_rate = block.scalar;
    r->height_rate = block.scalar;
    r->alpha = block.b.y;
    r->alpha_rate = Value(t::kE11) / block.b.x;
  }
}

}  // namespace tavo::effects::particles
