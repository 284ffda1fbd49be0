// The two comparisons the scattering uses from the geometry resources' small float routines, here
// until their own header joins.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "image_constants.h"

namespace tavo::resource::mesh {

// Defined inline here to the routines' own rules, until their header replaces this one.

// -x when the image's zero constant is greater than x, else x (-0.0 and NaN as they are).
inline float AbsoluteValue(float x) {
  return *image::kZero > x ? -x : x;
}
// Whether x lies between the floats at a and b inclusive; a zero-length interval holding x does
// not count, and a NaN gives false.
inline bool ValueWithinInterval(float x, uint32_t a, uint32_t b) {
  const float low = *vdk::GuestPtr<vdk::be_f32>(a);
  const float high = *vdk::GuestPtr<vdk::be_f32>(b);
  if (low == x && high == x) return false;
  return (low <= x && x <= high) || (high <= x && x <= low);
}

}  // namespace tavo::resource::mesh
