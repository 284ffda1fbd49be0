// The parameter-block emitters: their shape comes from the emitter parameter block, which effect
// id 50 fills for the next request; with the block's flag clear each first writes its own
// defaults into the block (and they stay there after the call).
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/emitters/pattern/pattern_internal.h"

namespace tavo::effects::particles {

using namespace pattern;
namespace t = tuning;

// Spawns particles shaped by the shared block. Each emitter checks that its two vectors are
// readable, settles the block values, fills a Locals object and calls Spawn, then patches the
// returned record if there is one. EmitFadingOrientedParticle makes one particle and passes the
// scale as its parameter; the others try EmitterCount(scale) rounds. Spawn globals such as
// kSpawnSizeScale are set before the spawns they are meant for and keep their last value after the
// call.
void EmitScatterWithCompanion(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitScatterWithCompanion">();
  // Comes before the block is touched, so a call with an unreadable vector leaves the shared
  // defaults unwritten too.
  if (!VectorsReadable(position, direction)) return;
  SpawnOverrideParams& block = Block();
  if (!BlockSet()) {
    SetVector(block.a, Value(t::kE26), Value(t::kE43), Value(t::kE19));
    SetVector(block.b, Value(t::kE7), Value(t::kE9), Value(t::kE7));
    block.scalar = Value(t::kE24);
    *kSpawnOverrideMaterial = 0;
  }
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  Locals locals;
  for (uint32_t n = EmitterCount(scale); n != 0; --n) {
    // d.x is the particles' parameter, d.y the horizontal scatter, d.z the vertical range.
    locals.pos().z = p->z;
    // The two scatter draws stand in separate statements, which fixes x before y.
    const float x = p->x + Spread(d->y);
    locals.pos().x = x;
    const float y = p->y + Spread(d->y);
    locals.pos().y = y;
    SetVector(locals.vec(), 0.0f, 0.0f, Span(d->z));
    const float size = block.a.x + Spread(block.a.y);
    *kSpawnStampOffset = Draw(block.a.z, -block.a.z) * Value(t::kE33);
    *kSpawnSizeScale = block.b.x + Spread(block.b.y);
    Spawn(0x4100001, locals.position(), locals.vector(), handle, d->x, size, size);
    // Tested in every round. A zero word means no companion, and the stamp offset and size scale
    // then stay as drawn; otherwise they are reset first so that the companion does not take over
    // the main particle's random values.
    if (BlockWord() == 0) continue;
    *kSpawnStampOffset = 0.0f;
    *kSpawnSizeScale = 1.0f;
    // The companion sits at the same position with no velocity. With size 4, b.z 1.5 and scalar
    // 0.5 it is 6 wide and its two rates are 3.
    const float companion = block.b.z * size;
    SetVector(locals.vec(), 0.0f, 0.0f, 0.0f);
    const auto r =
        Spawn(0x100705, locals.position(), locals.vector(), handle, d->x, companion, companion);
    if (!r) continue;
    const float rate = block.scalar * companion;
    r->width_rate = rate;
    r->height_rate = rate;
    r->alpha = Value(t::kE20);
  }
}

// Spawns one particle with the horizontal part of d as its vector. d.z is not part of that vector;
// it is used as a growth rate.
void EmitFadingOrientedParticle(uint32_t position, uint32_t direction, uint32_t handle,
                                float scale) {
  vdk::guest::Enter<"EmitFadingOrientedParticle">();
  if (!VectorsReadable(position, direction)) return;
  SpawnOverrideParams& block = Block();
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  // The height's growth rate: d.z when the flag is clear, which makes both rates equal, or the
  // block's a.y when it is set, which lets the particle stretch.
  vdk::be_f32 second_rate;
  if (!BlockSet()) {
    block.a.x = 1.0f;
    block.a.y = d->z;
    second_rate = d->z;
  } else {
    second_rate = block.a.y;
  }
  Locals locals;
  locals.pos() = *p;
  locals.vec().x = d->x;
  locals.vec().y = d->y;
  locals.vec().z = 0.0f;
  const auto r = Spawn(0x3000C703, locals.position(), locals.vector(), handle, scale,
                       Value(t::kE21), Value(t::kE21));
  if (!r) return;
  r->width_rate = d->z;
  r->height_rate = second_rate;
  // a.x divides the fade rate, so it must not be zero in a filled block. With a.x = 2 and scale =
  // 4 the rate is half of the kE11 value and the starting alpha is three times it: 0.5 * 4 + 1.
  const float q = Value(t::kE11) / block.a.x;
  r->alpha_rate = q;
  r->alpha = vdk::ppc::Fmadd(q, scale, Value(t::kE11));
}

// Scatters particles along a horizontal line through the position, at right angles to the
// direction. The block's scalar drives the upward vector and both growth rates, so with the
// default of zero the particles neither rise nor grow.
void EmitTransverseLine(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitTransverseLine">();
  if (!VectorsReadable(position, direction)) return;
  SpawnOverrideParams& block = Block();
  if (!BlockSet()) {
    SetVector(block.a, 1.0f, 1.0f, Value(t::kE8));
    SetVector(block.b, Value(t::kE22), Value(t::kE11), 1.0f);
    block.scalar = 0.0f;
  }
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  Locals locals;
  *kSpawnSizeScale = block.b.z;
  SetVector(locals.vec(), 0.0f, 0.0f, Value(t::kE2) * block.scalar);
  // The horizontal perpendicular of d, scaled by the inverse of d's full length. A direction
  // without length gives no perpendicular: the line then collapses onto the position.
  const float dx = d->x;
  const float dy = d->y;
  const float dz = d->z;
  // The length includes z, so a steep direction shortens the line: d = (3, 0, 4) has length 5 and
  // ux = 0.6, and j = 10 moves a particle 6 along y.
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  float ux = 0.0f;
  float uy = 0.0f;
  if (length > 0.0f) {
    const float k = 1.0f / length;
    ux = dx * k;
    uy = dy * k;
  }
  for (uint32_t n = EmitterCount(scale); n != 0; --n) {
    // One draw serves both axes. Separate draws for x and y would fill an area instead of a line.
    const float j = Spread(block.a.x);
    locals.pos().x = p->x - j * uy;
    locals.pos().y = p->y + j * ux;
    locals.pos().z = p->z;
    const float size = block.a.y + Spread(block.a.z);
    const auto r =
        Spawn(0xC703, locals.position(), locals.vector(), handle, Value(t::kE2), size, size);
    if (!r) continue;
    r->width_rate = block.scalar;
    r->height_rate = block.scalar;
    r->alpha_rate = Value(t::kE11) / block.b.x;
    r->alpha = block.b.y;
  }
}

// Scatters particles around the position with an independent draw of the same extent on each axis,
// which gives a box and not a ball. All of them get the direction unchanged as their vector.
void EmitBoxCloud(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitBoxCloud">();
  if (!VectorsReadable(position, direction)) return;
  SpawnOverrideParams& block = Block();
  if (!BlockSet()) {
    SetVector(block.a, Value(t::kE13), Value(t::kE10), Value(t::kE7));
    SetVector(block.b, Value(t::kE7), Value(t::kE7), Value(t::kE7));
    block.scalar = 1.0f;
  }
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  Locals locals;
  *kSpawnSizeScale = block.scalar;
  for (uint32_t n = EmitterCount(scale); n != 0; --n) {
    locals.vec() = *d;
    const float size = block.a.x + Spread(block.a.y);
    const float x = p->x + Spread(block.a.z);
    const float y = p->y + Spread(block.a.z);
    const float z = p->z + Spread(block.a.z);
    SetVector(locals.pos(), x, y, z);
    // b.x is the duration argument. b.z becomes both growth rates and b.y goes into axis2.x, so a
    // filled block must keep to these places.
    const auto r = Spawn(0xB718, locals.position(), locals.vector(), handle, block.b.x, size, size);
    if (!r) continue;
    r->width_rate = block.b.z;
    r->height_rate = block.b.z;
    r->axis2.x = block.b.y;
  }
}

// Spawns upright particles at the position's x and y, varied only in height, speed and width. Its
// block layout and record patching follow EmitWithDefaultOverrides, but a filled block is
// respected here.
void EmitColumnBurst(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitColumnBurst">();
  if (!VectorsReadable(position, direction)) return;
  SpawnOverrideParams& block = Block();
  if (!BlockSet()) {
    SetVector(block.a, 1.0f, 1.0f, 1.0f);
    SetVector(block.b, Value(t::kE2), Value(t::kE11), Value(t::kE7));
    block.scalar = 0.0f;
    *kSpawnOverrideMaterial = handle;
  }
  const vdk::GuestPtr<Vector3> p{position};
  const vdk::GuestPtr<Vector3> d{direction};
  Locals locals;
  for (uint32_t n = EmitterCount(scale); n != 0; --n) {
    // a.y scales the height jitter, a.z the x speed, a.x the y speed; d.y the vertical speed,
    // d.x the width; d.z is the height itself.
    locals.pos().x = p->x;
    locals.pos().y = p->y;
    locals.pos().z = p->z + Draw(Value(t::kE25), -Value(t::kE9)) * block.a.y;
    locals.vec().x = Span(Value(t::kE26)) * block.a.z;
    locals.vec().y = Draw(Value(t::kE22), Value(t::kE31)) * block.a.x;
    locals.vec().z = Draw(Value(t::kE51), Value(t::kE25)) * d->y;
    // Uses the same range as the vertical speed but a draw of its own, so wide particles are not
    // also the fast ones.
    const float width = Draw(Value(t::kE51), Value(t::kE25)) * d->x;
    const auto r =
        Spawn(0xC014, locals.position(), locals.vector(), handle, Value(t::kE7), width, d->z);
    if (!r) continue;
    r->width_rate = block.b.z;
    r->alpha = block.b.y;
    r->alpha_rate = Value(t::kE11) / block.b.x;
    // The velocity's x is kept in the record as well, so it is read from the vector that was just
    // spawned.
    r->axis2.x = locals.vec().x;
    r->user_word = BlockWord();
    float sum = block.scalar + Value(t::kE32);
    // Stops a negative block scalar from pushing axis2.y below zero: a sum of -3 is stored as 0.
    if (sum < 0.0f) sum = 0.0f;
    r->axis2.y = sum;
  }
}

}  // namespace tavo::effects::particles
