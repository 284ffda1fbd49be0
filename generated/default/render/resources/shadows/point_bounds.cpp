// The axis-aligned boxes the shadow map grows from points: reset, growth, corners, overlap, copy.
#include <vdk/guest/guest.h>

#include "render/resources/shadow_math_api.h"

namespace tavo::render::resources {

namespace {

using engine::transform::Vector3;

// The word of a float field, so that values move as their bits (NaN payloads kept).
inline vdk::be_u32& Word(vdk::be_f32& field) {
  // Both types cover the same four big-endian bytes, so only the view changes. Callers copy
  // through uint32_t, which avoids a float load and store.
  return reinterpret_cast<vdk::be_u32&>(field);
}

// Example on one axis: a box from 0 to 3 given 5 keeps its minimum, as 0 is below 5, and takes 5
// as its maximum, as 3 is not above 5.
void GrowBounds(vdk::GuestPtr<PointBounds> bounds, vdk::GuestPtr<Vector3> point) {
  PointBounds& b = *bounds;
  vdk::be_f32* const p = &point->x;
  // An unset box has no meaningful corners, so they are overwritten without being compared.
  if (b.set == 0) {
    for (uint32_t a = 0; a < 3; ++a) {
      Word(b.min[a]) = uint32_t{Word(p[a])};
      Word(b.max[a]) = uint32_t{Word(p[a])};
    }
    b.set = 1;
    return;
  }
  // The negated test is not the same as a greater-or-equal one: any comparison with NaN is false,
  // so the negation stores. For the same reason a NaN corner is replaced by the next point's
  // coordinate.
  for (uint32_t a = 0; a < 3; ++a)
    if (!(b.min[a] < p[a])) Word(b.min[a]) = uint32_t{Word(p[a])};
  for (uint32_t a = 0; a < 3; ++a)
    if (!(b.max[a] > p[a])) Word(b.max[a]) = uint32_t{Word(p[a])};
}

}  // namespace

vdk::GuestPtr<PointBounds> ResetPointBounds(vdk::GuestPtr<PointBounds> bounds) {
  vdk::guest::Enter<"ResetPointBounds">();
  for (uint32_t a = 0; a < 3; ++a) {
    bounds->min[a] = kBoundsInitMin;
    bounds->max[a] = kBoundsInitMax;
  }
  // The box counts as set although it holds no point yet, so growth takes the comparing path from
  // the starting corners.
  bounds->set = 1;
  return bounds;
}

void AddPointToBounds(vdk::GuestPtr<PointBounds> bounds, vdk::GuestPtr<Vector3> point) {
  vdk::guest::Enter<"AddPointToBounds">();
  GrowBounds(bounds, point);
}

void AddPointToBoundsB(vdk::GuestPtr<PointBounds> bounds, vdk::GuestPtr<Vector3> point) {
  vdk::guest::Enter<"AddPointToBoundsB">();
  GrowBounds(bounds, point);
}

// Writes three floats per corner, corner c starting at index 3 * c. Corner 1, for example, fills
// floats 3 to 5 with minimum x, maximum y and minimum z. The array must have room for all 24.
void GetPointBoundsCorners(vdk::GuestPtr<PointBounds> bounds, vdk::GuestPtr<vdk::be_f32> corners) {
  vdk::guest::Enter<"GetPointBoundsCorners">();
  // Per corner: whether x, y and z come from the maximum.
  static constexpr bool kFromMax[8][3] = {
      {false, false, false}, {false, true, false}, {true, true, false}, {true, false, false},
      {false, false, true},  {false, true, true},  {true, true, true},  {true, false, true}};
  PointBounds& b = *bounds;
  for (uint32_t c = 0; c < 8; ++c)
    for (uint32_t a = 0; a < 3; ++a)
      Word(corners[static_cast<int32_t>(3 * c + a)]) =
          uint32_t{Word(kFromMax[c][a] ? b.max[a] : b.min[a])};
}

// One separating axis is enough to answer 0. The comparisons are strict: a maximum of 2 against a
// minimum of 2 does not separate the boxes.
uint32_t PointBoundsOverlap(vdk::GuestPtr<PointBounds> a, vdk::GuestPtr<PointBounds> b) {
  vdk::guest::Enter<"PointBoundsOverlap">();
  for (uint32_t k = 0; k < 3; ++k) {
    if (b->min[k] > a->max[k]) return 0;
    if (b->max[k] < a->min[k]) return 0;
  }
  return 1;
}

// Corners move as words, so NaN bits survive the copy. Source and destination may be the same box.
vdk::GuestPtr<PointBounds> CopyPointBounds(vdk::GuestPtr<PointBounds> destination,
                                           vdk::GuestPtr<PointBounds> source) {
  vdk::guest::Enter<"CopyPointBounds">();
  for (uint32_t k = 0; k < 3; ++k)
    Word(destination->min[k]) = uint32_t{Word(source->min[k])};
  for (uint32_t k = 0; k < 3; ++k)
    Word(destination->max[k]) = uint32_t{Word(source->max[k])};
  // Copied along with the corners, so an unset box stays unset and its copy still takes its first
  // point whole.
  destination->set = uint8_t{source->set};
  return destination;
}

}  // namespace tavo::render::resources
