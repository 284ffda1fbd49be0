// Adding a weighted point array into another of a different count, resampled linearly along the
// array index: a longer source is spread over the destination, a shorter one interpolated.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/core/loading_screen/loading_screen_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/scatter/scatter_records.h"

namespace tavo::render::geometry {
namespace {

using PointPtr = vdk::GuestPtr<WeightedPoint>;

// The start of the resampling walk and the one of the interpolation weights: the loading
// screen's low and high corner.
constexpr float kWalkStart = core::kLoadingCornerLow;
constexpr float kBlendOne = core::kLoadingCornerHigh;

// The walk position as an index: truncated toward zero, saturating.
int32_t IndexAt(float position) {
  return vdk::ppc::ConvertToInt32TowardZero(position);
}

// Adds source into destination with the share s.
void AddShare(const WeightedPoint& source, WeightedPoint& destination, float share) {
  destination.weight = destination.weight + share;
  destination.x = vdk::ppc::Fmadd(share, source.x, destination.x);
  destination.y = vdk::ppc::Fmadd(share, source.y, destination.y);
  destination.z = vdk::ppc::Fmadd(share, source.z, destination.z);
}

void AddEqual(PointPtr source, PointPtr destination, uint32_t count, float weight) {
  for (uint32_t k = 0; k < count; ++k) {
    WeightedPoint& a = source[k];
    WeightedPoint& b = destination[k];
    a.weight = weight;
    b.x = vdk::ppc::Fmadd(a.x, weight, b.x);
    b.y = vdk::ppc::Fmadd(a.y, weight, b.y);
    b.z = vdk::ppc::Fmadd(a.z, weight, b.z);
  }
}

// Each source point covers the index interval ending at its own position and splits its weight
// at an integer boundary it passes. Rounding of the running position can carry it to the
// destination's count: such an index is held at the last destination point.
void Spread(PointPtr source, PointPtr destination, uint32_t n, uint32_t m, float weight) {
  const float ratio = static_cast<float>(m) / static_cast<float>(n);
  const int32_t last = static_cast<int32_t>(m - 1);
  float position = kWalkStart;
  float previous = kWalkStart;
  int32_t boundary = 0;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t k = IndexAt(position);
    if (k > last) k = last;
    if (k < 0) k = 0;
    const WeightedPoint& a = source[i];
    float share;
    if (k == boundary) {
      share = ratio * weight;
    } else {
      const float cut = static_cast<float>(k);
      AddShare(a, destination[k - 1], (cut - previous) * weight);
      share = (position - cut) * weight;
      boundary = k;
    }
    AddShare(a, destination[k], share);
    previous = position;
    position = position + ratio;
  }
}

// Each destination point takes the blend of the two source points around its position. The
// upper neighbour of the last source point is the last point itself (never the record after it).
void Interpolate(PointPtr source, PointPtr destination, uint32_t n, uint32_t m, float weight) {
  const float step = static_cast<float>(n) / static_cast<float>(m);
  const int32_t last = static_cast<int32_t>(n - 1);
  float position = kWalkStart;
  for (uint32_t j = 0; j < m; ++j) {
    int32_t i = IndexAt(position);
    if (i > last) i = last;
    if (i < 0) i = 0;
    const int32_t upper = i < last ? i + 1 : last;
    const float t = position - static_cast<float>(i);
    const float u = kBlendOne - t;
    const WeightedPoint& a = source[i];
    const WeightedPoint& c = source[upper];
    WeightedPoint& b = destination[j];
    const float vx = vdk::ppc::Fmadd(a.x, u, t * c.x);
    const float vy = vdk::ppc::Fmadd(a.y, u, t * c.y);
    const float vz = vdk::ppc::Fmadd(a.z, u, t * c.z);
    b.weight = b.weight + weight;
    b.x = vdk::ppc::Fmadd(vx, weight, b.x);
    b.y = vdk::ppc::Fmadd(vy, weight, b.y);
    b.z = vdk::ppc::Fmadd(vz, weight, b.z);
    position = position + step;
  }
}

}  // namespace

void AccumulateResampledPoints(uint32_t source, uint32_t destination, uint32_t source_count,
                               uint32_t destination_count, float weight) {
  vdk::guest::Enter<"AccumulateResampledPoints">();
  const PointPtr a{source};
  const PointPtr b{destination};
  if (source_count == destination_count) {
    AddEqual(a, b, source_count, weight);
    return;
  }
  // Resampling needs a point on both sides.
  if (source_count == 0 || destination_count == 0) return;
  if (source_count > destination_count) {
    Spread(a, b, source_count, destination_count, weight);
  } else {
    Interpolate(a, b, source_count, destination_count, weight);
  }
}

}  // namespace tavo::render::geometry
