// The single-shot and fixed-count emitters: one particle, or two, eight or ten per call, none of
// them using the parameter block except for its word.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/emitters/pattern/pattern_internal.h"

namespace tavo::effects::particles {

using namespace pattern;
namespace t = tuning;

// Spawns a set number of particles per call, whatever the scale. Each emitter checks the vectors
// it reads, builds position and vector in a Locals object and passes their addresses to Spawn. The
// four that ignore the direction check the position alone, so an unreadable direction does not
// stop them. EmitJitteredParticle and EmitPairBurst also patch the returned record, and only when
// there is one.
void EmitOrientedParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitOrientedParticle">();
  if (!VectorsReadable(position, direction)) return;
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  Locals locals;
  locals.pos() = *p;
  locals.vec().x = d->x;
  locals.vec().y = d->y;
  locals.vec().z = 0.0f;
  // The scale is both width and height here, and the duration argument is a fixed 1.
  Spawn(0x30200000, locals.position(), locals.vector(), handle, 1.0f, scale, scale);
}

void EmitOrbitingParticle(uint32_t position, uint32_t /*direction*/, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitOrbitingParticle">();
  if (!VectorReadable(position)) return;
  const vdk::GuestPtr<Vector3> p{position};
  Locals locals;
  locals.pos() = *p;
  SetVector(locals.vec(), 0.0f, 1.0f, 0.0f);
  const float size = Draw(Value(t::kE42), Value(t::kE6));
  // The scale stretches the duration argument only; the size comes from its own draw.
  Spawn(0xC, locals.position(), locals.vector(), handle, Value(t::kE24) * scale, size, size);
}

// Changes its input: the x and y jitter is written back to the caller's vector. Repeated calls
// with the same vector therefore drift in x and y, while z starts from the same height each time.
void EmitJitteredParticle(uint32_t position, uint32_t /*direction*/, uint32_t handle,
                          float /*scale*/) {
  vdk::guest::Enter(kEmitEffect1203);
  if (!VectorReadable(position)) return;
  const vdk::GuestPtr<Vector3> p{position};
  Locals locals;
  // x and y are jittered in the caller's own vector; z only in the particle's position.
  const float jitter_x = Draw(Value(t::kE18), -Value(t::kE10));
  p->x = p->x + jitter_x;
  const float jitter_y = Draw(Value(t::kE18), -Value(t::kE2));
  p->y = p->y + jitter_y;
  const float jitter_z = Draw(Value(t::kE25), -Value(t::kE9));
  // Read after the write-back, so the particle starts at the jittered x and y that the caller will
  // also see.
  locals.pos().x = p->x;
  locals.pos().y = p->y;
  locals.pos().z = p->z + jitter_z;
  // Drawn into named values because the order in which SetVector's arguments are evaluated is not
  // fixed by C++.
  const float vx = Span(Value(t::kE26));
  const float vy = Draw(Value(t::kE22), Value(t::kE31));
  const float vz = Draw(Value(t::kE37));
  SetVector(locals.vec(), vx, vy, vz);
  const float size = Draw(Value(t::kE18), Value(t::kE18));
  const auto r =
      Spawn(0x4016, locals.position(), locals.vector(), handle, Value(t::kE7), size, size);
  if (!r) return;
  r->alpha = Value(t::kE15);
  r->width_rate = 1.0f;
  const float size_scale = Draw(Value(t::kE35), Value(t::kE19));
  // Must run before size_scale is overwritten below. With a copied-in 2 and a draw of 0.5 the
  // record ends with axis2.x = 2 and size_scale = 0.5; swapped, the 2 would be lost.
  r->axis2.x = r->size_scale;  // the size scale the spawn copied in
  r->axis2.y = Value(t::kE28);
  r->size_scale = size_scale;
}
VDK_GUEST_FUNCTION(kEmitEffect1203, EmitJitteredParticle);

// Sends ten particles out from one point with random x and y components and none in z. Both sizes
// are passed as zero, and each particle draws its own parameter after its velocity.
void EmitRadialBurst(uint32_t position, uint32_t /*direction*/, uint32_t handle, float /*scale*/) {
  vdk::guest::Enter(kEmitEffect104);
  if (!VectorReadable(position)) return;
  const vdk::GuestPtr<Vector3> p{position};
  Locals locals;
  locals.pos() = *p;  // read once for all ten
  for (int k = 0; k < 10; ++k) {
    const float vx = Draw(Value(t::kE2), -1.0f);
    const float vy = Draw(Value(t::kE2), -1.0f);
    SetVector(locals.vec(), vx, vy, 0.0f);
    const float param = Draw(Value(t::kE2), 1.0f);
    Spawn(0x10001, locals.position(), locals.vector(), handle, param, 0.0f, 0.0f);
  }
}
VDK_GUEST_FUNCTION(kEmitEffect104, EmitRadialBurst);

// Spawns eight particles along the direction. One speed per particle feeds all three axes and is
// also the duration argument, while the scale sets the size.
void EmitDirectedSpray(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter(kEmitEffect158);
  if (!VectorsReadable(position, direction)) return;
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  Locals locals;
  for (int k = 0; k < 8; ++k) {
    *kSpawnSizeScale = Draw(Value(t::kE39), Value(t::kE9));
    const float speed = Draw(Value(t::kE40), Value(t::kE22));
    // Per axis: the vector's component, then a random distance along that axis of d.
    const auto axis = [&](vdk::be_f32 Vector3::*c) {
      const float jitter = Draw(Value(t::kE24), -Value(t::kE4));
      locals.vec().*c = (jitter + speed) * ((*d).*c);
      const float along = Span(Value(t::kE26));
      locals.pos().*c = vdk::ppc::Fmadd(along, (*d).*c, (*p).*c);
    };
    axis(&Vector3::x);
    axis(&Vector3::y);
    axis(&Vector3::z);
    Spawn(0x2103, locals.position(), locals.vector(), handle, speed, scale, scale);
  }
}
VDK_GUEST_FUNCTION(kEmitEffect158, EmitDirectedSpray);

// Spawns two particles jittered separately around the position. Unlike EmitJitteredParticle it
// leaves the caller's vector alone, so the second does not build on the first one's offset.
void EmitPairBurst(uint32_t position, uint32_t /*direction*/, uint32_t handle, float /*scale*/) {
  vdk::guest::Enter(kEmitEffect1202);
  if (!VectorReadable(position)) return;
  const vdk::GuestPtr<Vector3> p{position};
  Locals locals;
  for (int k = 0; k < 2; ++k) {
    const float jx = Draw(Value(t::kE27), -Value(t::kE28));
    locals.pos().x = p->x + jx;
    const float jy = Draw(Value(t::kE27), -Value(t::kE28));
    locals.pos().y = p->y + jy;
    SetVector(locals.vec(), Value(t::kE36), Value(t::kE7), 0.0f);
    const float jz = Draw(Value(t::kE44), Value(t::kE45));
    locals.pos().z = p->z + jz;
    // Width and height are drawn separately, so the particles are generally not square.
    const float width = Draw(Value(t::kE28), Value(t::kE17));
    const float height = Draw(Value(t::kE28), Value(t::kE17));
    const auto r =
        Spawn(0x17, locals.position(), locals.vector(), handle, Value(t::kE7), width, height);
    // After a failed spawn the two draws for axis2 are skipped as well, and the loop goes on to
    // the next particle.
    if (!r) continue;
    r->user_word = BlockWord();
    r->axis2.y = 1.0f;
    r->axis2.x = Draw(Value(t::kE35), Value(t::kE16));
    r->alpha = Value(t::kE13);
    r->axis2.z = Draw(Value(t::kE12), Value(t::kE19));
  }
}
VDK_GUEST_FUNCTION(kEmitEffect1202, EmitPairBurst);

}  // namespace tavo::effects::particles
