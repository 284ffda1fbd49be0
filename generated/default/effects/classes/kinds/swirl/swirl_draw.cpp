// Effect kind 18's Draw: the swirl of 50 triangle pairs. Every periodic term is a look-up in the
// 512-entry cosine table, the index reduced by masking.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/swirl/swirl_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace {

using vdk::GuestPtr;

inline constexpr uint32_t kSwirlPairs = 50;

// Truncated toward zero, saturating (NaN gives the lowest value).
int32_t Int(float v) { return vdk::ppc::ConvertToInt32TowardZero(v); }
// The part of v after the point, with v's sign.
float Fraction(float v) { return v - static_cast<float>(Int(v)); }
// Entry (k AND 511) of the cosine table.
float Cosine(uint32_t k) { return kCosineTable[k & (kCosineTableLength - 1)]; }
// Entry (128 - k) AND 511.
float Sine(int32_t k) { return Cosine(128u - static_cast<uint32_t>(k)); }

struct Point {
  float x, y, z;
};

struct SwirlCorners {
  Vector4 q1;
  Vector4 m1;
  Vector4 m2;
  Vector4 q2;
};

void Write(Vector4& v, Point p) {
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
}

// The corner offset of the two phases p and q, at scale z.
Point Offset(float p, float q, float z) {
  const float kf = *image::kImageFloatFB84;
  const float kp = *image::kImageFloatFA90;
  const float kq = *image::kImageFloatFA98;
  const float cp = Cosine(static_cast<uint32_t>(Int((kf * p) * kp)));
  const float sp = Sine(Int((kf * p) * kq));
  const float cq = Cosine(static_cast<uint32_t>(Int((kf * q) * kp)));
  const float sq = Sine(Int((kf * q) * kq));
  const float sum = cp + sp;
  return {z * (sum * cq + sq), z * (cq - sum * sq), z * (cp - sp)};
}

}  // namespace

void DrawSwirlEffect(uint32_t instance) {
  vdk::guest::Enter(kDrawSwirlEffect);
  const GuestPtr<EffectInstance> e(instance);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float half = *image::kHalf;
  const float kp = *image::kImageFloatFA90;
  const float kq = *image::kImageFloatFA98;
  const float kc1 = *image::kImageFloatFB7C;
  const float kc2 = *image::kImageFloatFB78;
  const float kw = *image::kImageFloat99AC;
  const float kr = *image::kImageFloat91D4;

  const float t = *image::kImageFloat56A4 * *particles::kEffectTime;
  const float big_a = t * *image::kImageFloatFB88;
  const float big_b = *image::kImageFloatF40C * t;
  const float phase = t * *image::kImageFloatFEF8;
  const float z = *image::kImageFloatF4E4 * e->setup_float1;
  // The mode is on unless the second set-up float equals zero exactly (a NaN turns it on).
  const bool mode = !(e->setup_float2 == zero);
  const Point p{e->position.x, e->position.y, e->position.z};
  const uint32_t material = e->material;

  vdk::guest::StackLocal<SwirlCorners> corners;
  const auto address = [&corners](Vector4 SwirlCorners::*field) {
    return corners.ptr().Field(field).address();
  };
  float x = zero;
  for (uint32_t n = kSwirlPairs; n != 0; --n) {
    const float a1 = x * kc1 + big_a;
    const float a2 = big_b + x * kc2;
    const float b1 = Sine(Int((x + t) * kq)) * kw + a1;
    const float b2 = Cosine(static_cast<uint32_t>(Int(kp * (x + t)))) * kw + a2;
    Point o1 = Offset(Fraction(a1), Fraction(a2), z);
    Point o2 = Offset(Fraction(b1), Fraction(b2), z);
    if (mode) {
      o1.z = std::fabs(o1.z);
      o2.z = std::fabs(o2.z);
    }
    const Point q1{p.x + kr * o1.x, p.y + kr * o1.y, p.z + kr * o1.z};
    const Point q2{p.x + kr * o2.x, p.y + kr * o2.y, p.z + kr * o2.z};
    Write(corners->q1, q1);
    Write(corners->q2, q2);
    Write(corners->m1, {(q1.x + q2.x) * half, (q1.y + q2.y) * half, (q1.z + q2.z) * half});
    Write(corners->m2, {((p.x + o1.x) + (p.x + o2.x)) * half, ((p.y + o1.y) + (p.y + o2.y)) * half,
                        ((p.z + o1.z) + (p.z + o2.z)) * half});

    const int32_t k = Int((x * kc2) * kp);
    render::passes::kSetRenderAlpha(Fraction(Cosine(static_cast<uint32_t>(k)) + phase) *
                                    *image::kImageFloat93B4);
    // Corners Q1, M1, M2 with (0, 1), (1/2, 1), (1/2, 0); M1, Q2, M2 with (1/2, 1), (1, 1), (1, 0).
    render::passes::kDrawMaterialTrianglePair(
        *kCurrentEffectView, address(&SwirlCorners::q1), address(&SwirlCorners::m1),
        address(&SwirlCorners::m2), zero, one, half, zero, address(&SwirlCorners::m1),
        address(&SwirlCorners::q2), address(&SwirlCorners::m2), half, one, one, zero, material);
    x = x + one;
  }
}
VDK_GUEST_FUNCTION(kDrawSwirlEffect, DrawSwirlEffect);

}  // namespace tavo::effects::classes
