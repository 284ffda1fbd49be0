// Kind 14's update: every visible quad fades, falls, moves its centre by its velocity and spins
// its corners about that centre; an instance with no visible quad left is marked for removal.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/shell_burst/shell_burst_api.h"
#include "effects/particles/particles_records.h"

namespace tavo::effects::classes {

namespace {

using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
using vdk::ppc::Fnmsub;

float Dt() {
  return *particles::kEffectFrameDelta;
}

struct Turn {
  float c;
  float s;
};
Turn TurnOf(float angle) {
  return {static_cast<float>(vdk::crt::Cos(angle)), static_cast<float>(vdk::crt::Sin(angle))};
}

// Moves, spins and fades one quad; true when it is still visible.
bool StepQuad(ShellQuad& q) {
  const float alpha = Fnmsub(q.fade_rate, Dt(), q.alpha);
  q.alpha = alpha;
  if (!(alpha > *image::kZero)) return false;

  q.velocity.z = Fnmsub(q.rate * Dt(), *image::kImageFloatF424, q.velocity.z);
  const float cx = q.reference.x;
  const float cy = q.reference.y;
  const float cz = q.reference.z;
  float offsets[4][3];
  for (int k = 0; k < 4; ++k) {
    offsets[k][0] = q.corners[k].x - cx;
    offsets[k][1] = q.corners[k].y - cy;
    offsets[k][2] = q.corners[k].z - cz;
  }
  const float nx = Fmadd(q.velocity.x, Dt(), cx);
  q.reference.x = nx;
  const float ny = Fmadd(q.velocity.y, Dt(), cy);
  q.reference.y = ny;
  const float nz = Fmadd(q.velocity.z, Dt(), cz);
  q.reference.z = nz;

  const Turn tx = TurnOf(Dt() * q.random[0]);
  const Turn ty = TurnOf(Dt() * q.random[1]);
  const Turn tz = TurnOf(Dt() * q.random[2]);
  for (int k = 0; k < 4; ++k) {
    const float x = offsets[k][0];
    const float y = offsets[k][1];
    const float z = offsets[k][2];
    const float y1 = Fmadd(tx.s, z, tx.c * y);
    const float z1 = Fmsub(tx.c, z, y * tx.s);
    const float x1 = Fmadd(z1, ty.s, x * ty.c);
    const float z2 = Fmsub(z1, ty.c, x * ty.s);
    const float x2 = Fmadd(y1, tz.s, tz.c * x1);
    const float y2 = Fmsub(y1, tz.c, x1 * tz.s);
    q.corners[k].x = nx + x2;
    q.corners[k].y = ny + y2;
    q.corners[k].z = nz + z2;
  }
  return true;
}

}  // namespace

void UpdateShellBurst(uint32_t address) {
  vdk::guest::Enter(kUpdateShellBurst);
  const vdk::GuestPtr<EffectInstance> instance(address);
  const uint32_t handle = instance->object;
  const uint32_t data = kResolveEffectHandle(handle);
  if (data == 0 || instance->element_count == 0) {
    instance->flags = instance->flags | kEffectInstanceRemove;
    return;
  }
  // The count comes from the instance: never walk past the quads the object really holds.
  const uint32_t capacity = EffectObjectCapacity(handle, sizeof(ShellQuad));
  const vdk::GuestPtr<ShellQuad> quads(data);
  bool visible = false;
  for (uint32_t q = 0; q < instance->element_count && q < capacity; ++q) {
    if (StepQuad(quads[q])) visible = true;
  }
  if (!visible) instance->flags = instance->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kUpdateShellBurst, UpdateShellBurst);

}  // namespace tavo::effects::classes
