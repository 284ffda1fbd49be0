// The shared emitter's bursts and moving emitters: counted bursts with random velocities,
// scattered points, two rings, five clock-driven puffs and a pair driven by three angles.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/emitters/pattern/pattern_emitters_api.h"
#include "effects/particles/emitters/shared/shared_emitter_call.h"
#include "effects/particles/emitters/shared/shared_emitters_internal.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/random_draws.h"
#include "engine/game/game_api.h"

namespace tavo::effects::particles {
namespace {

using shared::Get;
using shared::Set;
using shared::WriteCallParticle;

// Makes fewer particles as the number of views grows: 6 for one view, 3 for two, and 1 for
// anything else, a count of 0 included. Every particle takes four draws in a fixed order (x, y, z,
// size), so moving one changes the values of those that follow.
void EmitCountedBurst68(const SharedEffectCall& call) {
  const uint8_t views = engine::game::kGetPlayerViewCount();
  const int count = views == 1 ? 6 : views == 2 ? 3 : 1;
  const uint32_t ld = call.local_direction;
  const float one = *image::kOne;
  for (int n = 0; n < count; ++n) {
    // The local direction is rewritten for each particle, so the spawn must have copied it by the
    // time the next pass starts.
    Set(ld, 0, Draw(*image::kTwo, -one));
    Set(ld, 1, Draw(*image::kTwo, -one));
    Set(ld, 2, Draw(*image::kImageFloatF4F0, -*image::kImageFloat5D9C));
    const float s = Draw(*image::kImageFloatF4F4, *image::kImageFloat9394);
    WriteCallParticle(call, 0x00003005, call.local_position, ld, call.scale, s, s);
  }
}

// Spawns one core particle without a vector, then a burst that shares its position and scale. The
// core's size is drawn first, ahead of the burst's draws.
void EmitCoreAndBurst99(const SharedEffectCall& call) {
  const float scale = call.scale;
  const float s0 = Draw(*image::kImageFloat9990, *image::kHalf);
  WriteCallParticle(call, 0x00004500, call.local_position, 0, scale, s0, s0);
  // EmitterCount truncates the product and holds it between 0 and 800. A NaN scale therefore still
  // makes the core particle but no burst.
  const uint32_t count = EmitterCount(*image::kImageFloat9390 * (scale + *image::kOne));
  const uint32_t ld = call.local_direction;
  for (uint32_t n = 0; n < count; ++n) {
    Set(ld, 0, Draw(*image::kImageFloat9390, -*image::kTwo));
    Set(ld, 1, Draw(*image::kImageFloat9390, -*image::kTwo));
    Set(ld, 2, Draw(*image::kImageFloatF4EC, -*image::kImageFloat5D9C));
    const float s = Draw(*image::kImageFloatF438, *image::kImageFloat9AA8);
    WriteCallParticle(call, 0x00003001, call.local_position, ld, scale, s, s);
  }
}

// Here D.x is the size of each particle, D.y sets how many there are, and the scale is the reach
// of the random vector on each axis.
void EmitSpreadBurst155(const SharedEffectCall& call) {
  // int(D.y) + 1, the addition wrapping as the guest's does (a wrapped count is below 1 and makes
  // none), then bounded by the emitters' count rule.
  const int32_t converted = vdk::ppc::ConvertToInt32TowardZero(Get(call.direction, 1));
  // D.y = 2.9 converts to 2 and gives 3 particles, and -0.5 converts to 0 and still gives 1, while
  // -1.0 gives none. The sum is done unsigned because signed overflow is undefined in C++.
  const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(converted) + 1u);
  const uint32_t bounded = EmitterCount(static_cast<float>(count));
  const float s = call.scale;
  const uint32_t ld = call.local_direction;
  for (uint32_t n = 0; n < bounded; ++n) {
    // The two arguments are a span and an offset: a scale of 3 passes 6 and -3 for each axis.
    for (int i = 0; i < 3; ++i) Set(ld, i, Draw(s - (-s), -s));
    const float size = Get(call.direction, 0);
    WriteCallParticle(call, 0x00005003, call.local_position, ld, *image::kOne, size, size);
  }
}

// Three particles whose vectors grow with D.z, while half of D.x and half of D.y give the width
// and height. The x and y draws use a span of twice D.z offset by -D.z; the z draw runs between
// two constant multiples of D.z.
void EmitBurst4605(const SharedEffectCall& call) {
  const uint32_t ld = call.local_direction;
  for (int n = 0; n < 3; ++n) {
    float d = Get(call.direction, 2);
    Set(ld, 0, Draw(d - (-d), -d));
    d = Get(call.direction, 2);
    Set(ld, 1, Draw(d - (-d), -d));
    d = Get(call.direction, 2);
    // The lower bound is kept in a variable because it enters Draw twice, as the offset and as the
    // part taken off the span.
    const float low = d * *image::kImageFloatF4A8;
    Set(ld, 2, Draw(d * *image::kImageFloatF3B4 - low, low));
    WriteCallParticle(call, 0x00003001, call.local_position, ld, *image::kOne,
                      Get(call.direction, 0) * *image::kHalf,
                      Get(call.direction, 1) * *image::kHalf);
  }
}

// Spawns three particles at one shared point and gives each its own scattered point in the
// record's aux field. The spawn gets no vector; the local direction only serves as scratch for
// that second point.
void EmitNearPoints69(const SharedEffectCall& call) {
  const uint32_t lp = call.local_position, ld = call.local_direction;
  // Must come before the loop, which overwrites the local direction with scattered points from its
  // first pass on.
  kOffsetAlongDirection(lp, ld);
  for (int n = 0; n < 3; ++n) {
    for (int i = 0; i < 3; ++i)
      Set(ld, i, Get(lp, i) + Draw(*image::kImageFloat9398, -*image::kImageFloat539C));
    const uint32_t made = WriteCallParticle(call, 0x50006000, lp, 0, *image::kImageFloat56A4,
                                            *image::kImageFloat5DCC, *image::kImageFloat5DCC);
    // The result is the record's guest address, and 0 means no record could be had, so there is
    // nowhere to store the point.
    if (made != 0)
      shared::CopyVector3(
          vdk::GuestPtr<ParticleRecord>(made).Field(&ParticleRecord::aux).address(),
          ld);
  }
}

// Scatters five particles over the rectangle that has P and D as opposite corners in x and y. Only
// those two components of the local position are written, so z stays as the call brought it.
void EmitScatter4607(const SharedEffectCall& call) {
  const uint32_t p = call.position, d = call.direction, lp = call.local_position;
  const float ex = Get(d, 0) - Get(p, 0);
  const float ey = Get(d, 1) - Get(p, 1);
  const float rs = *image::kRandomScale;
  for (int n = 0; n < 5; ++n) {
    // The two numbers are taken in separate statements to fix which one serves x and which y. With
    // P.x = 2, D.x = 10 and a scaled draw of 0.25, x becomes 0.25 * 8 + 2 = 4.
    const float r1 = static_cast<float>(vdk::crt::Rand());
    const float r2 = static_cast<float>(vdk::crt::Rand());
    Set(lp, 0, vdk::ppc::Fmadd(r1 * rs, ex, Get(p, 0)));
    Set(lp, 1, vdk::ppc::Fmadd(r2 * rs, ey, Get(p, 1)));
    WriteCallParticle(call, 0x10005100, lp, 0, *image::kOne, *image::kImageFloat5D9C,
                      *image::kImageFloat5D9C);
  }
}

// Sends twelve particles out at equal angle steps, with a drawn z component, size and animation
// speed for each, then adds one more of a related kind. The animation speed is a global, so it has
// to be set before the spawn it is meant for.
void EmitRingOfDirections2031(const SharedEffectCall& call) {
  const uint32_t ld = call.local_direction;
  const float two = *image::kTwo;
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * *image::kImageFloatF4B0;
    Set(ld, 0, vdk::crt::Cosf(a) * two);
    Set(ld, 1, vdk::crt::Sinf(a) * two);
    Set(ld, 2, Draw(*image::kImageFloatF41C, *image::kImageFloatF41C));
    const float s = Draw(*image::kHalf, *image::kHalf);
    *kParticleAnimSpeed = Draw(*image::kImageFloat539C, *image::kHalf);
    WriteCallParticle(call, 0x80003803, call.local_position, ld, two, s, s);
  }
  // Puts the speed back to the unit value before the last spawn, so neither that particle nor
  // later ones inherit the twelfth draw. The last spawn reuses the direction left by the final
  // pass.
  shared::CopyWord(kParticleAnimSpeed.address(), image::kOne.address());
  WriteCallParticle(call, 0x80003800, call.local_position, ld, two, *image::kOne, *image::kOne);
}

// Places twelve particles around D, at a distance of half the scale, in directions mixed from two
// vectors derived from the line P to D. The local direction changes roles: first the line's unit
// vector, then the position of each particle.
void EmitRingAroundLine175(const SharedEffectCall& call) {
  const float zero = *image::kZero, one = *image::kOne;
  if (call.scale == zero) return;
  const uint32_t ld = call.local_direction, sd = call.scratch[shared::kSd];
  float h = zero;
  for (int i = 0; i < 3; ++i) {
    // The copy of D is the centre that the loop below adds each offset to.
    shared::CopyWord(sd + 4 * static_cast<uint32_t>(i), call.direction + 4 * static_cast<uint32_t>(i));
    const float v = Get(call.direction, i) - Get(call.position, i);
    Set(ld, i, v);
    h = v * v + h;
  }
  // P and D coincide, so there is no line to take a direction from, and the division below would
  // be by zero.
  if (h == zero) return;
  const float k = one / std::sqrt(h);
  for (int i = 0; i < 3; ++i) Set(ld, i, Get(ld, i) * k);
  const uint32_t u = call.scratch[shared::kSa], w = call.scratch[shared::kSe];
  // Needs the normalised line in ld and has to run before the loop reuses ld; the loop reads its
  // results from u and w.
  kPerpendicularVector(ld, u, w);
  const float radius = *image::kHalf * call.scale;
  for (int n = 0; n < 12; ++n) {
    float q = zero;
    for (int i = 0; i < 3; ++i) {
      // The draw for u comes before the draw for w on each axis, and keeping them in two
      // statements holds that order.
      const float a = Draw(*image::kImageFloat9B40, -*image::kImageFloat5DA4) * Get(u, i);
      const float b = Draw(*image::kImageFloat9B40, -*image::kImageFloat5DA4);
      const float v = b * Get(w, i) + a;
      Set(ld, i, v);
      q = v * v + q;
    }
    if (q != zero) {
      // Normalises and scales in one factor: with q = 4 and a radius of 3 it is 1.5, which
      // stretches a vector of length 2 to length 3.
      const float f = (one / std::sqrt(q)) * radius;
      for (int i = 0; i < 3; ++i) Set(ld, i, Get(sd, i) + Get(ld, i) * f);
    }
    const float s = Draw(*image::kImageFloatF41C, *image::kImageFloat9394);
    WriteCallParticle(call, 0x00000012, ld, call.local_position, *image::kTwo, s, s);
  }
}

// Places five puffs around P. Their positions follow from the effect time alone, so nothing is
// stored between calls, and only the sizes of the last four are random.
void EmitPuffs176(const SharedEffectCall& call) {
  const uint32_t p = call.position, lp = call.local_position;
  const float px = Get(p, 0), py = Get(p, 1), pz = Get(p, 2);
  const float one = *image::kOne, s = call.scale;
  Set(lp, 0, px);
  Set(lp, 1, py);
  Set(lp, 2, pz + *image::kImageFloatF4D4);
  shared::CopyWord(kParticleAnimSpeed.address(), image::kHalf.address());
  const float t = *kEffectTime;
  const float w = *image::kImageFloat91D4 * t;
  const auto puff = [&](float size) {
    WriteCallParticle(call, 0x00006000, lp, 0, one, size, size);
  };
  // Takes one draw per call. Each use comes just before its own puff, which keeps the draws in
  // step with the puffs.
  const auto drawn_size = [&] {
    const float r = Draw(*image::kImageFloat539C, *image::kHalf);
    return (r * s) * *image::kImageFloatF41C;
  };

  puff((s * *image::kTwo) * *image::kImageFloatF41C);

  float size = drawn_size();
  Set(lp, 0, px);
  Set(lp, 1, py + one);
  Set(lp, 2, one + (vdk::crt::Sinf(w * *image::kImageFloatF4D0 + *image::kImageFloatF4CC) + pz));
  puff(size);

  size = drawn_size();
  // This puff circles P at unit radius, at twice the base rate. Its height uses cos(a) * sin(a),
  // which equals sin(2a) / 2, so it bobs by half a unit, twice per turn.
  const float a = w * *image::kTwo;
  const float b = *image::kImageFloatF4C8 + a;
  Set(lp, 0, px + vdk::crt::Sinf(b));
  Set(lp, 1, py + vdk::crt::Cosf(b));
  Set(lp, 2, *image::kImageFloatF4C4 + (vdk::crt::Cosf(a) * vdk::crt::Sinf(a) + pz));
  puff(size);

  size = drawn_size();
  // A second unit circle at the base rate, with a phase offset and a height that moves at a rate
  // of its own.
  const float c = w + *image::kImageFloat91D4;
  Set(lp, 0, px - vdk::crt::Cosf(c));
  Set(lp, 1, py + vdk::crt::Sinf(c));
  Set(lp, 2, *image::kImageFloatF464 + (vdk::crt::Sinf(*image::kImageFloatF4C0 * w) + pz));
  puff(size);

  size = drawn_size();
  const float e = *image::kImageFloatF4BC * w;
  Set(lp, 0, px + vdk::crt::Sinf(e));
  Set(lp, 1, py + vdk::crt::Cosf(e));
  Set(lp, 2, (vdk::crt::Cosf(*image::kImageFloatF4B8 * w) + pz) + *image::kTwo);
  puff(size);
}

// Spawns two particles of equal size whose directions turn with three stored angles. The angles
// live in guest globals and advance on every call by the frame delta at three rates, so two
// requests in one frame advance them twice.
void EmitSpiralPair132(const SharedEffectCall& call) {
  const float s = call.scale;
  const float high = *image::kImageFloat9D84 * s;
  const float size = Draw(s * *image::kImageFloat9388 - high, high);
  const float a1 = kSpiralAngles[0], a2 = kSpiralAngles[1], a3 = kSpiralAngles[2];
  const float c = *image::kImageFloatF4E4;
  using vdk::crt::Cosf;
  using vdk::crt::Sinf;
  const float vx = c * Cosf(a1) - c * Sinf(a2);
  const float vy = c * Cosf(a2) + c * Cosf(a3);
  const float vz = ((c * Cosf(a1) - c * Cosf(a2)) + c * Sinf(a3)) - c * Cosf(a2);
  const float e = *kEffectFrameDelta;
  // The vector above was built from the angles as they stood on entry; these new values take
  // effect on the next call.
  kSpiralAngles[0] = a1 + e;
  kSpiralAngles[1] = e * *image::kImageFloatF4E0 + a2;
  kSpiralAngles[2] = e * *image::kImageFloatF4DC + a3;
  const float length = std::sqrt(vx * vx + (vz * vz + vy * vy));
  const float k = *image::kOne / length;
  const uint32_t lp = call.local_position, ld = call.local_direction;
  Set(ld, 0, k * vx);
  Set(ld, 1, k * vy);
  Set(ld, 2, k * vz);
  WriteCallParticle(call, 0x20004000, lp, ld, *image::kImageFloat56A4, size, size);
  // The second particle sits at P + D. The local position can be overwritten only now, because the
  // first spawn used the one the call brought.
  for (int i = 0; i < 3; ++i) Set(lp, i, Get(call.position, i) + Get(call.direction, i));
  // Swaps x and z for the second particle, so (0.6, 0, 0.8) becomes (0.8, 0, 0.6) and the length
  // stays the same. The word for x is saved first because the copy overwrites it.
  const uint32_t x = static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(ld));
  shared::CopyWord(ld, ld + 8);
  vdk::guest::At<vdk::be_u32>(ld + 8) = x;
  WriteCallParticle(call, 0x20004000, lp, ld, *image::kImageFloat56A4, size, size);
}

}  // namespace

// Returns whether the id belongs to this group, not whether a particle was made: id 175 with a
// zero scale still returns true. Other ids return false with nothing touched.
bool EmitSharedBurstEffect(const SharedEffectCall& call) {
  switch (call.id) {
    case 68:
      EmitCountedBurst68(call);
      return true;
    case 69:
      EmitNearPoints69(call);
      return true;
    case 99:
      EmitCoreAndBurst99(call);
      return true;
    case 132:
      EmitSpiralPair132(call);
      return true;
    case 155:
      EmitSpreadBurst155(call);
      return true;
    case 175:
      EmitRingAroundLine175(call);
      return true;
    case 176:
      EmitPuffs176(call);
      return true;
    case 2031:
      EmitRingOfDirections2031(call);
      return true;
    case 4605:
      EmitBurst4605(call);
      return true;
    case 4607:
      EmitScatter4607(call);
      return true;
    default:
      return false;
  }
}

}  // namespace tavo::effects::particles
