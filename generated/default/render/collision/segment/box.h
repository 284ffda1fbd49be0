// The segment-box test for callers that hold the segment and the box as host floats.
#pragma once

#include <cstdint>

#include "render/collision/geometry.h"

namespace tavo::render::collision::geometry {

// IntersectSegmentBox of the segment s + t*d and the box (min, max): 1 when the segment enters
// the box, its entry parameter written to t_out (0: none) as the entry writes it; t_out must not
// lie in the segment or the box.
uint32_t SegmentEntersBox(const Point& s, const Point& d, const Point& min, const Point& max,
                          uint32_t t_out);

}  // namespace tavo::render::collision::geometry
