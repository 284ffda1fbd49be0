// The colour bytes of the immediate drawing: a 0..1 channel times the image's 0..255 factor,
// rounded to single precision, converted toward zero with saturation (a NaN gives the most
// negative integer) and cut to its low 8 bits, so a channel above the byte range wraps.
#pragma once

#include <cstdint>

#include <vdk/ppc/fpu.h>

#include "image_constants.h"

namespace tavo::render::passes {

// The low 8 bits of the scaled channel converted toward zero.
inline uint32_t ColourByte(float channel) {
  const float scaled = channel * *image::kColourByteScale;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(scaled)) & 0xFFu;
}

// 0xAARRGGBB of four 0..1 channels.
inline uint32_t PackColour(float alpha, float red, float green, float blue) {
  return ColourByte(alpha) << 24 | ColourByte(red) << 16 | ColourByte(green) << 8 |
         ColourByte(blue);
}

// The red, green and blue bytes of three channels, alpha 0.
inline uint32_t PackColourRgb(float red, float green, float blue) {
  return ColourByte(red) << 16 | ColourByte(green) << 8 | ColourByte(blue);
}

}  // namespace tavo::render::passes
