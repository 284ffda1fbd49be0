// The taps of one direction of the shadow image's separable blur, with Gaussian weights.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "render/resources/shadow_math_api.h"

namespace tavo::render::resources {

float GaussianWeight(float x, float y, float s) {
  vdk::guest::Enter<"GaussianWeight">();
  const float s2 = s * s;
  const float y2 = y * y;
  const float d = kGaussianScale * s2;
  const float r2 = vdk::ppc::Fmadd(x, x, y2);
  const float q = r2 / d;
  const auto g = static_cast<float>(vdk::crt::Exp(-static_cast<double>(q)));
  const float n = kGaussianNormScale * s2;
  const float root = std::sqrt(n);
  return g / root;
}

void BuildShadowBlurKernel(vdk::GuestPtr<CascadedShadowMap> /*map*/, int32_t tap_count,
                           vdk::GuestPtr<BlurKernelTap> taps, uint8_t vertical, float step) {
  vdk::guest::Enter<"BuildShadowBlurKernel">();
  // The caller's array holds tap_count taps: an even count makes the widest odd kernel below it.
  if (tap_count < 1) return;
  const int32_t half = (tap_count - 1) / 2;
  float sum = kShadowConstantA;
  for (int32_t i = -half; i <= half; ++i) {
    BlurKernelTap& tap = taps[i + half];
    const float offset = static_cast<float>(i) * step;
    tap.offset_x = vertical == 0 ? offset : kShadowConstantA;
    tap.offset_y = vertical == 0 ? kShadowConstantA : offset;
    const float w = GaussianWeight(static_cast<float>(i), kShadowConstantA, kGaussianScale);
    tap.weight = w;
    sum = w + sum;
  }
  const float f = kShadowConstantB / sum;
  for (int32_t k = 0; k < 2 * half + 1; ++k)
    taps[k].weight = taps[k].weight * f;
}

}  // namespace tavo::render::resources
