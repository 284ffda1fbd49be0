// The spike star (kind 16): set-up, expiry, the star's eleven spikes, one spike's two quads and
// the fixed tilt every spike vector goes through.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/spike_star/spike_star_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace {

using vdk::guest::StackLocal;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// One row of the direction table. The components are guest pointers to image constants, so the
// table can be constexpr while the floats themselves are read at draw time.
struct Spike {
  vdk::GuestPtr<vdk::be_f32> x, y, z;  // direction
  // Index into the three-entry lengths array of DrawSpikeStar, which is not range-checked: a new
  // row must use 0, 1 or 2.
  int length;                          // 0: L1, 1: L2, 2: L3
};

constexpr auto kO = image::kZero;
constexpr auto kI = image::kOne;
constexpr auto kN1 = image::kMinusOne;
constexpr auto kP = image::kImageFloatF404;
constexpr auto kN = image::kImageFloatFEF0;

// Five along axes (no -z), four upper diagonals and two lower ones, in drawing order.
constexpr Spike kSpikes[11] = {
    {kO, kO, kI, 0},  {kI, kO, kO, 0}, {kN1, kO, kO, 0}, {kO, kI, kO, 0},
    {kO, kN1, kO, 0}, {kP, kP, kP, 1}, {kN, kP, kP, 1},  {kP, kN, kP, 1},
    {kN, kN, kP, 1},  {kP, kP, kN, 2}, {kN, kN, kN, 2},
};

}  // namespace

uint32_t SetupSpikeStar(uint32_t /*kind*/, uint32_t address, uint32_t /*position*/,
                        uint32_t /*direction*/, uint32_t /*word_a*/, uint32_t /*word_b*/,
                        uint32_t /*word_c*/, uint32_t /*word_d*/, uint32_t /*material*/,
                        uint32_t /*word10*/, float size, float /*f2*/, float /*f3*/, float /*f4*/,
                        uint32_t /*word15*/, uint32_t /*count*/) {
  vdk::guest::Enter(kSetupSpikeStar);
  // The size is the only state the star keeps. No array is allocated, so this set-up has no
  // failure path, and the spikes are worked out again from the size at each draw.
  vdk::GuestPtr<EffectInstance>(address)->setup_float1 = size;
  return 1;
}
VDK_GUEST_FUNCTION(kSetupSpikeStar, SetupSpikeStar);

void ExpireSpikeStar(uint32_t address) {
  vdk::guest::Enter(kExpireSpikeStar);
  const vdk::GuestPtr<EffectInstance> instance(address);
  // The mark is set without any test of time or alpha. DrawSpikeStar does not look at it, so a
  // marked star still draws if its draw is called.
  instance->flags = instance->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kExpireSpikeStar, ExpireSpikeStar);

void TiltSpikeVector(uint32_t out, uint32_t in) {
  vdk::guest::Enter(kTiltSpikeVector);
  const vdk::GuestPtr<Vector3> from(in);
  const vdk::GuestPtr<Vector3> to(out);
  // All three components are read before the first write, which is what lets out and in be the
  // same buffer.
  const float x = from->x;
  const float y = from->y;
  const float z = from->z;
  const float cos_a = *image::kImageFloatFEE8;
  const float sin_a = *image::kImageFloatFEEC;
  to->y = Fmadd(y, cos_a, z * sin_a);
  // The first turn mixes y and z: y is finished above, and t is the turned z that goes on into the
  // second turn with x. For in = (0, 0, 1), y becomes sin_a and t becomes cos_a, so x and z then
  // depend on t alone.
  const float t = Fmsub(z, cos_a, sin_a * y);
  to->x = Fmsub(t, *image::kImageFloatFEDC, x * *image::kImageFloatFEE4);
  to->z = Fmsub(x, *image::kImageFloatFED8, t * *image::kImageFloatFEE0);
}
VDK_GUEST_FUNCTION(kTiltSpikeVector, TiltSpikeVector);

void DrawSpike(uint32_t address, uint32_t /*unused_r4*/, uint32_t /*unused_r5*/, uint32_t a,
               uint32_t b, uint32_t c, float length, float width) {
  vdk::guest::Enter(kDrawSpike);
  const vdk::GuestPtr<EffectInstance> instance(address);
  StackLocal<Vector3> ta;
  StackLocal<Vector3> tb;
  StackLocal<Vector3> tc;
  // The tilted vectors go to locals, leaving the caller's a, b and c unchanged. All three pass
  // through the same tilt, so the base turns together with the spike's axis.
  TiltSpikeVector(ta.address(), a);
  TiltSpikeVector(tb.address(), b);
  TiltSpikeVector(tc.address(), c);

  const float px = instance->position.x;
  const float py = instance->position.y;
  const float pz = instance->position.z;
  StackLocal<Vector3> tip;
  tip->x = Fmadd(ta->x, length, px);
  tip->y = Fmadd(ta->y, length, py);
  tip->z = Fmadd(ta->z, length, pz);
  const float bx = tb->x * width;
  const float by = width * tb->y;
  const float bz = tb->z * width;
  const float cx = tc->x * width;
  const float cy = tc->y * width;
  const float cz = width * tc->z;
  StackLocal<Vector3> e;
  // The base is a triangle around the position p: e = p + b, q0 = p - b - c and q1 = p - b + c,
  // with b and c already scaled by width. With p at the origin, tilted b = (1, 0, 0) and c = (0,
  // 1, 0), and width 2, e is (2, 0, 0), q0 is (-2, -2, 0) and q1 is (-2, 2, 0).
  e->x = px + bx;
  e->y = py + by;
  e->z = pz + bz;
  const float hx = px - bx;
  const float hy = py - by;
  const float hz = pz - bz;
  StackLocal<Vector3> q0;
  q0->x = hx - cx;
  q0->y = hy - cy;
  q0->z = hz - cz;
  StackLocal<Vector3> q1;
  q1->x = cx + hx;
  q1->y = cy + hy;
  q1->z = cz + hz;

  const uint32_t view = *kCurrentEffectView;
  const float lo = *image::kZero;
  const float hi = *image::kOne;
  render::passes::kAddMaterialQuad(view, q0.address(), q1.address(), e.address(), tip.address(), lo,
                                   lo, hi, hi, instance->material);
  // Swapping q0 with q1 and e with tip walks the same four corners in reverse order, which gives
  // the opposite winding. A change to the corners of one call must be made in both.
  render::passes::kAddMaterialQuad(view, q1.address(), q0.address(), tip.address(), e.address(), lo,
                                   lo, hi, hi, instance->material);
}
VDK_GUEST_FUNCTION(kDrawSpike, DrawSpike);

void DrawSpikeStar(uint32_t address) {
  vdk::guest::Enter(kDrawSpikeStar);
  const vdk::GuestPtr<EffectInstance> instance(address);
  const float size = instance->setup_float1;
  const float l1 = *image::kImageFloat539C * size;
  // The width comes from the first length, not from each spike's own, so all eleven spikes share
  // one base size. Everything scales linearly with size, and a size of 0 collapses the star onto
  // its position.
  const float width = *image::kImageFloatF41C * l1;
  const float lengths[3] = {l1, *image::kImageFloatF40C * size, *image::kImageFloatF4A8 * size};
  StackLocal<Vector3> a;
  StackLocal<Vector3> b;
  StackLocal<Vector3> c;
  for (const Spike& spike : kSpikes) {
    // The direction's words are copied from the image as they are.
    a->x = *spike.x;
    a->y = *spike.y;
    a->z = *spike.z;
    // b and c are derived from the untilted direction and must be refilled for each spike before
    // DrawSpike reads them, because the three buffers are reused through the loop.
    particles::kPerpendicularVector(a.address(), b.address(), c.address());
    DrawSpike(address, 0, 0, a.address(), b.address(), c.address(), lengths[spike.length], width);
  }
}
VDK_GUEST_FUNCTION(kDrawSpikeStar, DrawSpikeStar);

}  // namespace tavo::effects::classes
