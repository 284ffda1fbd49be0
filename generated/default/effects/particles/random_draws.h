// The random draw forms every effect routine uses. Each draw is one call of the C runtime's
// rand(), converted to single precision and scaled by the image's random scale; the product with
// a range is rounded to single first and the scale and base are then applied by one fused
// multiply-add. All effect code draws from the one rand() sequence, so the order of the calls
// decides which value lands where.
#pragma once

#include <cstdint>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "image_constants.h"

namespace tavo::effects::particles {

// The multiplier that turns a rand() result into a fraction.
inline float RandomScale() { return static_cast<float>(*image::kRandomScale); }

// One rand() result as a float.
inline float RandomUnit() { return static_cast<float>(vdk::crt::Rand()); }

// base + (u * range) * scale: a value from base upward over range * 32767 * scale.
inline float Draw(float range, float base) {
  const float product = RandomUnit() * range;
  return vdk::ppc::Fmadd(product, RandomScale(), base);
}

// base + u * scale.
inline float Draw(float base) { return vdk::ppc::Fmadd(RandomUnit(), RandomScale(), base); }

// (u * range) * scale, both products rounded: a value from 0 upward.
inline float Span(float range) {
  const float product = RandomUnit() * range;
  return product * RandomScale();
}

// A value from -h upward over 2h * 32767 * scale (the width computed as h - (-h)).
inline float Spread(float half_width) {
  const float width = half_width - (-half_width);
  const float product = RandomUnit() * width;
  return vdk::ppc::Fmadd(product, RandomScale(), -half_width);
}

}  // namespace tavo::effects::particles
