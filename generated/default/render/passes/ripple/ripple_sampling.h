// The colour sampling of the build on host values.
#pragma once

#include <array>
#include <cstdint>

#include "render/passes/ripple/ripple_api.h"

namespace tavo::render::passes::ripple {

using Corner = std::array<float, 3>;

// 1 when |a - b| is below the weight tolerance (never for a NaN).
bool NearlyEqualValues(float a, float b);
// The weights (a, b, c) of the point in the triangle.
Corner TriangleWeights(const Corner& a, const Corner& b, const Corner& c, const Corner& p);
// The part's colour word under (x, y); z is the point's third coordinate for the weights.
uint32_t SampleColour(SurfacePtr surface, float x, float y, float z, uint32_t vertices,
                      uint32_t colours);

}  // namespace tavo::render::passes::ripple
