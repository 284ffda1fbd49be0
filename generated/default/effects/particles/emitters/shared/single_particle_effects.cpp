// The shared emitter's single-particle effects: at most one particle per request, some behind a
// test, some with follow-up writes to the new record.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/emitters/shared/shared_emitter_call.h"
#include "effects/particles/emitters/shared/shared_emitters_internal.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "effects/particles/clock/clock_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/random_draws.h"

namespace tavo::effects::particles {
namespace {

using shared::Get;
using shared::Set;
using shared::Value;
using shared::WriteCallParticle;

// Turns one call into at most one particle: a handler adjusts the frame's copies of position and
// direction, writes through WriteCallParticle, and patches the returned record when its address is
// not 0. EmitSharedSingleParticleEffect picks the handler by id and hands the remaining ids to
// EmitPlain, whose false result marks an id as not served. A handler that decides against a
// particle still counts as having served its id. The link and grouped effects also scan the
// particle pool, and the rate-limited stream keeps its next spawn time between calls.
vdk::GuestPtr<ParticleRecord> Record(uint32_t address) {
  return vdk::GuestPtr<ParticleRecord>(address);
}

// Scales the caller's direction to unit length when its squared length is above the image's
// threshold; the local direction takes the scaled vector. False when it is too short.
bool NormaliseDirection(const SharedEffectCall& call) {
  const uint32_t d = call.direction;
  const float x = Get(d, 0), y = Get(d, 1), z = Get(d, 2);
  // The squares are added in the order y, z, x; float sums round differently in another order, so
  // keep it if results must stay bit-identical.
  float h = y * y;
  h = z * z + h;
  h = x * x + h;
  // Written as a negated greater-than so that a NaN length also counts as too short. Nothing has
  // been stored yet at this point.
  if (!(h > Value(image::kImageFloat5DA0))) return false;
  // For D = (3, 0, 4), h is 25 and k is 0.2, which gives (0.6, 0, 0.8).
  const float k = *image::kOne / std::sqrt(h);
  // Overwrites the caller's own vector, so the caller sees the unit direction after the call.
  Set(d, 1, k * y);
  Set(d, 0, k * x);
  Set(d, 2, k * z);
  Set(call.local_direction, 0, k * x);
  Set(call.local_direction, 1, k * y);
  Set(call.local_direction, 2, k * z);
  return true;
}

// Treats the direction argument as a second point and links it with the position, unless the pool
// already holds that link in either orientation.
void EmitLink(const SharedEffectCall& call) {
  const uint32_t lp = call.local_position, ld = call.local_direction;
  const uint32_t records = BoundedParticleCount();
  for (uint32_t i = 0; i < records; ++i) {
    const auto record = kParticlePool + i;
    if (record->kind != 0x60000000u) continue;
    const uint32_t start = record.Field(&ParticleRecord::aux).address();
    const uint32_t now = record.Field(&ParticleRecord::position).address();
    // A link made from A to B is stored with position A and aux B. Asking for A to B again matches
    // the second pair of tests, and asking for B to A matches the first.
    if ((kVec3Equal(start, lp) != 0 && kVec3Equal(now, ld) != 0) ||
        (kVec3Equal(start, ld) != 0 && kVec3Equal(now, lp) != 0))
      return;
  }
  const uint32_t made = WriteCallParticle(call, 0x60000000, lp, 0, *image::kImageFloat56A4,
                                          *image::kOne, *image::kOne);
  // The far end has to be stored in aux, because the scan above recognises existing links by it.
  if (made != 0)
    shared::CopyVector3(Record(made).Field(&ParticleRecord::aux).address(),
                        call.direction);
  *kLinkSpawnedFlag = 1;
}

// Adds a particle to the group numbered by D.x, then moves every counted record of that group to
// the new position.
void EmitGrouped(const SharedEffectCall& call) {
  const float s = call.scale;
  // The fraction is dropped, so D.x values of 5.0 and 5.9 both name group 5.
  const uint32_t group = shared::LowWordOf(Get(call.direction, 0));
  // Replaces the speed that the entry reset just before this handler ran.
  shared::CopyWord(kParticleAnimSpeed.address(), image::kImageFloat91D4.address());
  const float m = *image::kTwo * s;
  // Drawn in separate statements because C++ leaves the evaluation order of arguments open; inside
  // the call below, the two draws could change places. The first is passed as the length, the
  // second as the width.
  const float s1 = Draw(m - s, s);
  const float s2 = Draw(m - s, s);
  const uint32_t made = WriteCallParticle(call, 0x04010000, call.local_position,
                                          call.local_direction, *image::kImageFloatF470, s2, s1);
  if (made != 0) {
    Record(made)->spare = group;
    shared::CopyWord(Record(made).Field(&ParticleRecord::alpha).address(),
                     image::kImageFloat92B0.address());
  }
  const uint32_t records = BoundedParticleCount();
  for (uint32_t i = 0; i < records; ++i) {
    const auto record = kParticlePool + i;
    // Matches on the tag alone, whatever the kind of the record.
    if (record->spare != group) continue;
    shared::CopyVector3(record.Field(&ParticleRecord::position).address(), call.local_position);
  }
}

// Scatters the start point along D and across it, then sends the particle along D at a drawn
// speed.
void EmitAroundDirection(const SharedEffectCall& call) {
  const uint32_t lp = call.local_position, ld = call.local_direction;
  const uint32_t u = call.scratch[shared::kSc], w = call.scratch[shared::kSb];
  // Has to run before the loop, which overwrites ld; u and w supply the two sideways axes.
  kPerpendicularVector(ld, u, w);
  const float a = Draw(*image::kImageFloat99DC, -*image::kImageFloat91D4);
  const float b = Draw(*image::kImageFloat99DC, -*image::kImageFloat91D4);
  const float g = Draw(*image::kImageFloat91A0, *image::kImageFloat5DCC);
  const float speed = Draw(*image::kImageFloat9AB8, *image::kImageFloat913C);
  for (int i = 0; i < 3; ++i) {
    const float d = Get(call.direction, i);
    // With D = (1, 0, 0), u = (0, 1, 0), w = (0, 0, 1), a = 2, b = 3 and g = 4, the offset from P
    // is (4, 2, 3). P and D are read from the caller's vectors, so overwriting lp and ld as the
    // loop goes does no harm.
    Set(lp, i, Get(call.position, i) + (g * d + (b * Get(w, i) + a * Get(u, i))));
    Set(ld, i, d * speed);
  }
  // One draw serves as both width and length, keeping the particle square.
  const float size = Draw(*image::kImageFloat5D9C, *image::kImageFloat5D9C) * call.scale;
  WriteCallParticle(call, 0x00085003, lp, ld, *image::kOne, size, size);
}

// Stores the material and the effect time on every call, even when the time limit then suppresses
// the particle.
void EmitRateLimitedStream(const SharedEffectCall& call) {
  *kStoredMaterialB = call.material;
  const float now = kComputeEffectTime();
  *kEffectTime = now;
  // Zero means that no spawn time has been set yet; taking the current time lets the first call
  // pass the test below.
  if (*kNextStreamSpawnTime == *image::kZero) *kNextStreamSpawnTime = now;
  // The next time is counted from now, not from the time that was due, so a late call is not
  // followed by a burst to catch up.
  if (*kNextStreamSpawnTime > now) return;
  *kNextStreamSpawnTime = now + *image::kImageFloat5D9C;
  // D.x doubles as the lifetime and D.z as the size. A lifetime over the limit is replaced in ld.x
  // too, so that the velocity passed on agrees with it.
  float life = Get(call.direction, 0);
  if (*image::kImageFloatF4A4 < life) {
    life = *image::kImageFloat9A84;
    Set(call.local_direction, 0, life);
  }
  // The two types differ only in bit 0x2000.
  const uint32_t type = *kStreamVariantFlag == 0 ? 0x10001100u : 0x10003100u;
  const float size = Get(call.direction, 2);
  WriteCallParticle(call, type, call.local_position, call.local_direction, life, size, size);
}

// D.x and D.y are the base width and length, and D.z is how far each may stray: D.z = 3 gives a
// span of 6 starting at -3. Only ld.x is replaced below, so the velocity keeps D's y and z.
void EmitJittered(const SharedEffectCall& call) {
  const uint32_t d = call.direction;
  const float dz = Get(d, 2);
  const float x = Get(d, 0) + Draw(dz - (-dz), -dz);
  const float y = Get(d, 1) + Draw(dz - (-dz), -dz);
  const float r = static_cast<float>(vdk::crt::Rand());
  Set(call.local_direction, 0, (r * call.scale) * *image::kRandomScale);
  WriteCallParticle(call, 0x0000F021, call.local_position, call.local_direction, *image::kOne, x,
                    y);
}

// Drops the vertical part of D and sends the particle the opposite way at unit length, leaving the
// caller's vector as it was.
void EmitFlatDirection(const SharedEffectCall& call) {
  const float x = Get(call.direction, 0), y = Get(call.direction, 1);
  const float h = vdk::ppc::Fmadd(y, y, x * x);
  // Stops a division by zero when D has no horizontal part, and a NaN ends here too.
  if (!(h > *image::kZero)) return;
  // For D = (3, 4, 7), h is 25 and k is -0.2, so ld becomes (-0.6, -0.8, 0).
  const float k = *image::kMinusOne / std::sqrt(h);
  Set(call.local_direction, 0, k * x);
  Set(call.local_direction, 1, k * y);
  shared::CopyWord(call.local_direction + 8, image::kZero.address());
  const uint32_t made =
      WriteCallParticle(call, 0x30003000, call.local_position, call.local_direction,
                        *image::kTwo, *image::kImageFloat5D9C, *image::kImageFloat539C);
  if (made != 0)
    shared::CopyWord(Record(made).Field(&ParticleRecord::alpha).address(),
                     image::kColourByteScale.address());
}

// Ids of plain particles whose arguments follow one pattern; the others are written out below.
bool EmitPlain(const SharedEffectCall& call) {
  const uint32_t lp = call.local_position, ld = call.local_direction;
  const float s = call.scale;
  const float one = *image::kOne;
  switch (call.id) {
    case 71: {
      // Comes before the write, which takes lp as its position. The direction serves only this
      // offset, as the particle is written without a velocity.
      kOffsetAlongDirection(lp, ld);
      const float v = Draw(*image::kZero, s * *image::kImageFloat9990);
      const uint32_t made = WriteCallParticle(call, 0x00006000, lp, 0, *image::kImageFloat56A4, v, v);
      if (made != 0)
        shared::CopyWord(Record(made).Field(&ParticleRecord::alpha).address(),
                         image::kImageFloat9198.address());
      return true;
    }
    case 110: {
      // S, once limited at both ends, becomes both the life and the alpha of the record. The upper
      // test and the value it assigns are separate constants.
      float life = s;
      if (*image::kZero > s) {
        life = *image::kZero;
      } else if (*image::kImageFloatF4E8 < s) {
        life = *image::kColourByteScale;
      }
      const uint32_t made = WriteCallParticle(call, 0x00000011, lp, ld, life, one, one);
      if (made != 0) Record(made)->alpha = life;
      return true;
    }
    case 151: {
      const float w = Draw(*image::kImageFloat93AC, *image::kImageFloat56A4);
      const uint32_t made = WriteCallParticle(call, 0x0001A003, lp, ld, s, w, w);
      if (made != 0)
        shared::CopyWord(Record(made).Field(&ParticleRecord::alpha).address(),
                         image::kImageFloat92EC.address());
      return true;
    }
    case 156:
      // Set after the entry's reset, so it holds until something stores the speed again. The size
      // is S + 1, so a scale of 2 gives 3.
      shared::CopyWord(kParticleAnimSpeed.address(), image::kImageFloatF4D8.address());
      WriteCallParticle(call, 0x00010000, lp, 0, *image::kTwo, s + one, s + one);
      return true;
    case 157:
      WriteCallParticle(call, 0x10006000, lp, 0, *image::kTwo, s, s);
      return true;
    case 177: {
      // Only the height of lp changes, while all three components of ld are redrawn, so the
      // caller's direction has no effect here.
      Set(lp, 2, Get(call.position, 2) + *image::kImageFloatF4D4);
      Set(ld, 0, Draw(*image::kTwo, -one));
      Set(ld, 1, Draw(*image::kTwo, -one));
      Set(ld, 2, Draw(*image::kImageFloat9398, one));
      WriteCallParticle(call, 0x00004005, lp, ld, one, *image::kImageFloat56A4,
                        *image::kImageFloat56A4);
      return true;
    }
    case 178: {
      Set(lp, 2, Get(call.position, 2) + *image::kImageFloatF4B4);
      const uint32_t se = call.scratch[shared::kSe];
      // The velocity is built in a scratch vector and ld stays unused; the caller's direction is
      // ignored.
      for (int i = 0; i < 3; ++i) Set(se, i, Draw(*image::kImageFloat9390, -*image::kTwo));
      const float size = *image::kImageFloat9398 * s;
      WriteCallParticle(call, 0x20006000, lp, se, one, size, size);
      return true;
    }
    case 1201:
      WriteCallParticle(call, 0x00000013, lp, 0, *image::kHalf, s, s);
      return true;
    case 2025:
      WriteCallParticle(call, 0x0000F019, lp, ld, one, s, s);
      return true;
    case 2026:
      WriteCallParticle(call, 0x0000F020, lp, ld, one, *image::kImageFloat9990,
                        *image::kImageFloat9990);
      return true;
    case 3450:
      // With the flag clear this still returns true, so the entry does not put a default particle
      // in its place.
      if (*kSpawnOverrideFlag != 0) WriteCallParticle(call, 0x00006000, lp, 0, *image::kTwo, s, s);
      return true;
    case 4012:
      WriteCallParticle(call, 0x0000F000, lp, 0, one, s, s);
      return true;
    default:
      // Nothing has been written before the switch, which keeps the promise that an unserved id
      // changes nothing.
      return false;
  }
}

}  // namespace

bool EmitSharedSingleParticleEffect(const SharedEffectCall& call) {
  switch (call.id) {
    case 163:
      EmitLink(call);
      return true;
    case 2022:
      EmitGrouped(call);
      return true;
    case 2029:
      EmitAroundDirection(call);
      return true;
    case 2030:
      EmitFlatDirection(call);
      return true;
    case 3031:
      // A direction that is too short gives no particle, yet the id counts as served. Otherwise
      // the life comes from the parameter block rather than from the call, and S sets only the
      // size.
      if (NormaliseDirection(call)) {
        const float s = call.scale;
        const uint32_t made = shared::WriteCallParticle(
            call, 0x9000F000, call.local_position, call.local_direction,
            kEffectParameterBlock[7], s, s);
        if (made != 0)
          shared::CopyWord(Record(made).Field(&ParticleRecord::alpha).address(),
                           kSpawnOverrideParams.address());
      }
      return true;
    case 3252:
      // Here S is the life and the size is fixed, the reverse of id 3031.
      if (NormaliseDirection(call))
        shared::WriteCallParticle(call, 0x20003100, call.local_position, call.local_direction,
                                  call.scale, *image::kImageFloat92EC, *image::kImageFloat92EC);
      return true;
    case 4604:
      EmitRateLimitedStream(call);
      return true;
    case 7008:
      EmitJittered(call);
      return true;
    default:
      return EmitPlain(call);
  }
}

}  // namespace tavo::effects::particles
