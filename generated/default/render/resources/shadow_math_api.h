// The cascaded shadow map's leaf routines: the point bounds it grows its boxes with and the blur
// kernel of its shadow image. They call nothing outside this header, keep no state and allocate
// nothing.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/resources/device_objects_records.h"

namespace tavo::render::resources {

// ---- Point bounds

// Every minimum kBoundsInitMin, every maximum kBoundsInitMax, set 1; returns the bounds.
vdk::GuestPtr<PointBounds> ResetPointBounds(vdk::GuestPtr<PointBounds> bounds);
// Grows the bounds by the point (three floats): with set 0 the point becomes both corners and set
// 1; otherwise, axis by axis, a stored minimum survives only when below the point's coordinate
// and a stored maximum only when above it, else the coordinate is stored (so a NaN coordinate is
// stored in both). Values are moved as words. The two entries behave alike.
void AddPointToBounds(vdk::GuestPtr<PointBounds> bounds,
                      vdk::GuestPtr<engine::transform::Vector3> point);
void AddPointToBoundsB(vdk::GuestPtr<PointBounds> bounds,
                       vdk::GuestPtr<engine::transform::Vector3> point);
// The eight corners (24 floats): the minimum-z face min/min, min/max, max/max, max/min in x/y,
// then the maximum-z face in the same cycle. set is not read.
void GetPointBoundsCorners(vdk::GuestPtr<PointBounds> bounds, vdk::GuestPtr<vdk::be_f32> corners);
// 1 unless b lies wholly beyond a on some axis (tested x, y, z, each above then below); boxes that
// touch overlap, and a NaN never separates. set is not read.
uint32_t PointBoundsOverlap(vdk::GuestPtr<PointBounds> a, vdk::GuestPtr<PointBounds> b);
// The six corner words and set; returns the destination.
vdk::GuestPtr<PointBounds> CopyPointBounds(vdk::GuestPtr<PointBounds> destination,
                                           vdk::GuestPtr<PointBounds> source);

// ---- The blur kernel

// exp(-(x*x + y*y) / (kGaussianScale * s*s)) / sqrt(kGaussianNormScale * s*s), each step rounded
// to single precision (x*x + y*y fused, the exponential in double).
float GaussianWeight(float x, float y, float s);

// Lays out the taps of one blur direction at taps, the most negative index first: tap i of -h to
// h has offset i * step along y (vertical non-zero) or x, kShadowConstantA across, and weight
// GaussianWeight(i, kShadowConstantA, kGaussianScale); then the weights are scaled by
// kShadowConstantB over their sum, which starts from kShadowConstantA. The kernel is the widest
// odd one that tap_count names (2h + 1 <= tap_count), so an even count gets one tap fewer than it
// names and a count below 1 writes nothing. The map is not read; each tap's fourth word is left.
void BuildShadowBlurKernel(vdk::GuestPtr<CascadedShadowMap> map, int32_t tap_count,
                           vdk::GuestPtr<BlurKernelTap> taps, uint8_t vertical, float step);

}  // namespace tavo::render::resources
