// Kind 14's set-up: the sphere cut into bands and segments as the shell's, each segment's quad
// kept by chance while the budget lasts, shrunk about its centre, and given a texture rectangle,
// spin rates, an outward velocity, a fade rate and a fall factor.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/shell_burst/shell_burst_api.h"
#include "effects/particles/random_draws.h"

namespace tavo::effects::classes {

namespace {

using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
using vdk::ppc::Fnmsub;

using particles::Draw;
using particles::RandomUnit;
using particles::Span;

// An atlas cell index: (rand() x cells) x the random scale, truncated.
float RandCell(float cells) {
  return static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(Span(cells)));
}

struct Band {
  float z;   // lower height
  float z2;  // upper height
  float r1;  // radius at z
  float r2;  // radius at z2
};

// Builds quad q of the array for the segment from angle a to a + d.
void BuildQuad(vdk::GuestPtr<ShellQuad> quad, vdk::GuestPtr<EffectInstance> instance,
               const Band& band, float a, float d, float radius, float mode, float speed) {
  const float px = instance->position.x;
  const float py = instance->position.y;
  const float pz = instance->position.z;
  const float b = a + d;
  const float ca = static_cast<float>(vdk::crt::Cos(a));
  const float sa = static_cast<float>(vdk::crt::Sin(a));
  const float cb = static_cast<float>(vdk::crt::Cos(b));
  const float sb = static_cast<float>(vdk::crt::Sin(b));
  const float low = pz + band.z * radius;
  const float high = pz + band.z2 * radius;
  const float corners[4][3] = {
      {Fmadd(ca * band.r1, radius, px), Fmadd(sa * band.r1, radius, py), low},
      {Fmadd(cb * band.r1, radius, px), Fmadd(sb * band.r1, radius, py), low},
      {Fmadd(cb * band.r2, radius, px), Fmadd(sb * band.r2, radius, py), high},
      {Fmadd(ca * band.r2, radius, px), Fmadd(sa * band.r2, radius, py), high},
  };
  ShellQuad& q = *quad;
  for (int k = 0; k < 4; ++k) {
    q.corners[k].x = corners[k][0];
    q.corners[k].y = corners[k][1];
    q.corners[k].z = corners[k][2];
  }
  const float half = *image::kHalf;
  const float cx = (corners[0][0] + corners[1][0]) * half;
  const float cy = (corners[0][1] + corners[1][1]) * half;
  const float cz = (corners[0][2] + corners[2][2]) * half;
  q.reference.x = cx;
  q.reference.y = cy;
  q.reference.z = cz;

  // Shrink about the centre, the factor read from the direction for every coordinate.
  const vdk::be_f32& shrink = instance->direction.y;
  for (int k = 0; k < 4; ++k) {
    q.corners[k].x = Fmadd(q.corners[k].x - cx, shrink, cx);
    q.corners[k].y = Fmadd(q.corners[k].y - cy, shrink, cy);
    q.corners[k].z = Fmadd(q.corners[k].z - cz, shrink, cz);
  }

  // Texture rectangle by mode; any other mode leaves it zero.
  if (mode == *image::kZero) {
    const float u0 = Span(*image::kImageFloatF40C);
    const float v0 = Span(*image::kImageFloatF40C);
    q.u0 = u0;
    q.v0 = v0;
    q.u1 = u0 + *image::kImageFloat56A4;
    q.v1 = *image::kImageFloat56A4 + v0;
  } else if (mode == *image::kOne) {
    q.u0 = *image::kZero;
    q.v0 = *image::kZero;
    q.u1 = *image::kOne;
    q.v1 = *image::kOne;
  } else if (mode == *image::kTwo) {
    const float i = RandCell(*image::kTwo);
    const float j = RandCell(*image::kTwo);
    q.u0 = i * half;
    q.v0 = j * half;
    q.u1 = (*image::kOne + i) * half;
    q.v1 = half * (*image::kOne + j);
  } else if (mode == *image::kImageFloat9398) {
    const float i = RandCell(*image::kImageFloat9390);
    const float j = RandCell(*image::kImageFloat9390);
    const float cell = *image::kImageFloatF41C;
    q.u0 = i * cell;
    q.v0 = j * cell;
    q.u1 = cell * (*image::kOne + i);
    q.v1 = cell * (*image::kOne + j);
  }

  for (int k = 0; k < 3; ++k)
    q.random[k] = Fmsub(RandomUnit() * *image::kImageFloat91D4, *image::kRandomScale,
                        *image::kImageFloat5DCC);

  const float r = RandomUnit();
  const float dx = cx - px;
  const float dy = cy - py;
  const float dz = cz - pz;
  const float length = std::sqrt(Fmadd(dz, dz, Fmadd(dy, dy, dx * dx)));
  const float u = *image::kOne / length;
  const float w = Fmadd(r * *image::kImageFloatF464, *image::kRandomScale, *image::kHalf) * speed;
  q.velocity.x = (dx * u) * w;
  q.velocity.y = (dy * u) * w;
  q.velocity.z = (dz * u) * w;
  q.alpha = *image::kImageFloatFECC;
  q.drawn = 0;
  q.fade_rate = Draw(*image::kImageFloatFED0, *image::kColourByteScale);
  q.rate = Draw(*image::kTwo, *image::kOne);
}

}  // namespace

uint32_t SetupShellBurst(uint32_t /*kind*/, uint32_t address, uint32_t /*position*/,
                         uint32_t /*direction*/, uint32_t /*word_a*/, uint32_t /*word_b*/,
                         uint32_t /*word_c*/, uint32_t /*word_d*/, uint32_t /*material*/,
                         uint32_t /*word10*/, float radius, float mode, float speed, float /*f4*/,
                         uint32_t /*word15*/, uint32_t budget) {
  vdk::guest::Enter(kSetupShellBurst);
  const vdk::GuestPtr<EffectInstance> instance(address);
  // The array's size computed wide: a budget whose size passes what the heap can hold is refused
  // as a failed allocation, never wrapped to a small block.
  const uint32_t data = StartElementArray(*instance, budget, budget, sizeof(ShellQuad));
  if (data == 0) return 0;
  // Nothing below allocates or frees, so the array stays where it was resolved.
  const vdk::GuestPtr<ShellQuad> quads(data);

  // The shrink factor and the segment count are the direction's +4 and +8, read from the
  // instance's copy of it (+0x4C, +0x50): the caller's vector may lie in a heap object that the
  // allocation above has moved, or outside mapped memory for a direct call.
  const float segments = instance->direction.z;
  float step = (*image::kImageFloat91D0 - segments) * *image::kImageFloat99AC;
  if (step < *image::kImageFloat56A4) step = *image::kImageFloat56A4;
  const float d = *image::kAnglePeriod / segments;

  uint32_t q = 0;
  int32_t bands = 0;
  Band band{};
  band.z = *image::kImageFloatFED4;
  do {
    band.z2 = band.z + step;
    band.r1 = std::sqrt(Fnmsub(band.z, band.z, *image::kOne));
    band.r2 = std::sqrt(Fnmsub(band.z2, band.z2, *image::kOne));
    float a = *image::kZero;
    if (segments > *image::kZero) {
      int32_t j = 0;
      do {
        const float keep = Span(*image::kImageFloat91D4);
        if (keep < *image::kImageFloat9398 && q < budget && q < uint32_t{instance->element_count}) {
          BuildQuad(quads + q, instance, band, a, d, radius, mode, speed);
          ++q;
        }
        ++j;
        a = a + d;
      } while (j < kShellBurstMaxSegments && static_cast<float>(j) < segments);
    }
    band.z = band.z2;
    ++bands;
  } while (bands < kShellBurstMaxSegments && band.z2 < *image::kImageFloat9388);

  instance->element_count = q;
  return 1;
}
VDK_GUEST_FUNCTION(kSetupShellBurst, SetupShellBurst);

}  // namespace tavo::effects::classes
