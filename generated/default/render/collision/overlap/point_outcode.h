// The region code of a point against a box, for callers that hold the point and the box as host
// floats: bit 1 x below the minimum, 2 x above the maximum, 4 and 8 for y, 16 and 32 for z. The
// maximum is tested only when the minimum did not fire; a NaN sets neither bit. geometry::OutcodeOf
// is this on a box read from guest memory.
#pragma once

#include <cstdint>

#include <immintrin.h>

#include "render/collision/geometry.h"

namespace tavo::render::collision {

inline uint32_t PointOutcode(const geometry::Point& p, const geometry::Point& min,
                             const geometry::Point& max) {
  // Without branches, the three axes in one packed compare each way (the tree build asks this of
  // every corner of its candidates, whose bits follow no pattern); the axis bits k spread to 2k.
  constexpr uint8_t kSpread[8] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15};
  const auto lanes = [](const geometry::Point& q) {
    return _mm_setr_ps(q.c[0], q.c[1], q.c[2], 0.0f);
  };
  const __m128 point = lanes(p);
  const uint32_t below =
      static_cast<uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(point, lanes(min)))) & 7u;
  const uint32_t above =
      static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpgt_ps(point, lanes(max)))) & 7u & ~below;
  return kSpread[below] | (static_cast<uint32_t>(kSpread[above]) << 1);
}

}  // namespace tavo::render::collision
