// The colour a mesh part has under a point: the first triangle of the part that holds the point,
// the point's weights in it, and the corners' colours and alpha blended into one ARGB word.
#include <array>
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "image_constants.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_internal.h"
#include "render/passes/ripple/ripple_sampling.h"
#include "render/resources/resources_records.h"

namespace tavo::render::passes::ripple {

namespace {
bool Near(float a, float b) {
  const float d = a - b;
  return std::fabs(d) < float{*kWeightTolerance};
}

bool Differ(const Corner& a, const Corner& b) {
  return !Near(a[0], b[0]) || !Near(a[1], b[1]) || !Near(a[2], b[2]);
}

float Length(const Corner& d) {
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The first component k (other than skip) whose value is not nearly zero; -1 when none.
int FirstNonZero(const Corner& d, int skip) {
  const float zero = *image::kZero;
  for (int k = 0; k < 3; ++k)
    if (k != skip && !Near(d[k], zero)) return k;
  return -1;
}

// Solves d0 = wB x d2 - wC x d1 on two components; the second form swaps the roles of d1 and d2
// in the choice of the components. False when no usable pair of components is found.
bool Solve(const Corner& d0, const Corner& d1, const Corner& d2, bool swapped, float& wb,
           float& wc) {
  const Corner& first = swapped ? d1 : d2;
  const Corner& second = swapped ? d2 : d1;
  const int i = FirstNonZero(first, -1);
  if (i < 0) return false;
  int j = FirstNonZero(second, i);
  if (j < 0) return false;
  const float zero = *image::kZero;
  auto det_of = [&](int jj) {
    return swapped ? d1[i] * d2[jj] - d1[jj] * d2[i] : d2[i] * d1[jj] - d1[i] * d2[jj];
  };
  float det = det_of(j);
  if (Near(det, zero) && j < 2) {
    j += 1;
    det = det_of(j);
  }
  if (Near(det, zero)) return false;
  if (!swapped) {
    wc = (d0[i] * d2[j] - d0[j] * d2[i]) / det;
    wb = (wc * d1[i] + d0[i]) / d2[i];
  } else {
    wc = (d0[j] * d2[i] - d0[i] * d2[j]) / det;
    wb = (wc * d1[j] + d0[j]) / d2[j];
  }
  return true;
}

bool Readable(uint32_t address, uint64_t bytes) {
  return vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, bytes);
}

// The four channels of a corner: red, green, blue, alpha.
using Channels = std::array<float, 4>;
}  // namespace

bool NearlyEqualValues(float a, float b) { return Near(a, b); }

Corner TriangleWeights(const Corner& a, const Corner& b, const Corner& c, const Corner& p) {
  const float unit = *image::kOne;
  const float zero = *image::kZero;
  Corner d0, d1, d2;
  for (int k = 0; k < 3; ++k) {
    d0[k] = a[k] - p[k];
    d1[k] = c[k] - a[k];
    d2[k] = a[k] - b[k];
  }
  const bool ab = Differ(a, b);
  const int e = (ab ? 1 : 0) + (Differ(a, c) ? 1 : 0) + (Differ(b, c) ? 1 : 0);
  if (e == 3) {
    float wb = 0, wc = 0;
    if (!Solve(d0, d1, d2, false, wb, wc) && !Solve(d0, d1, d2, true, wb, wc))
      return {unit, zero, zero};
    return {(unit - wb) - wc, wb, wc};
  }
  if (e == 2) {
    // Two corners coincide: the point lies on the remaining segment from a.
    if (!ab) {
      const float t = Length(d0) / Length(d1);
      return {unit - t, zero, t};
    }
    const float t = Length(d0) / Length(d2);
    return {unit - t, t, zero};
  }
  // All three corners coincide, or (through the tolerance) only one pair differs: equal weights.
  const float equal = *image::kImageFloatFBD0;
  return {equal, equal, equal};
}

uint32_t SampleColour(SurfacePtr surface, float px, float py, float pz, uint32_t vertices,
                      uint32_t colours) {
  const vdk::GuestPtr<resources::MeshPart> part{surface->part};
  const vdk::GuestPtr<resources::MeshRecord> mesh{surface->mesh};
  const int32_t vertex_count = mesh->vertex_count;
  const int32_t triangles = part->triangle_count;
  const uint32_t corners = part->corner_positions;
  // Arrays the mesh names but memory does not hold give no triangle.
  if (vertices == 0 || corners == 0 || triangles <= 0 || vertex_count <= 0) return 0;
  if (!Readable(corners, 6 * uint64_t(triangles)) ||
      !Readable(vertices, 12 * uint64_t(vertex_count)))
    return 0;
  const vdk::GuestPtr<vdk::be_f32> v{vertices};
  auto corner = [&](uint32_t index) -> Corner {
    const uint32_t at = 3 * index;
    return {v[at], v[at + 1], v[at + 2]};
  };
  uint32_t idx[3] = {};
  Corner a{}, b{}, c{};
  bool found = false;
  for (int32_t t = 0; t < triangles && !found; ++t) {
    const vdk::GuestPtr<vdk::be_u16> tri{corners + 6u * static_cast<uint32_t>(t)};
    idx[0] = tri[0];
    idx[1] = tri[1];
    idx[2] = tri[2];
    // A corner past the mesh's vertices names no vertex: the triangle holds nothing.
    if (static_cast<int32_t>(idx[0]) >= vertex_count ||
        static_cast<int32_t>(idx[1]) >= vertex_count ||
        static_cast<int32_t>(idx[2]) >= vertex_count)
      continue;
    a = corner(idx[0]);
    b = corner(idx[1]);
    c = corner(idx[2]);
    const float o = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
    const float e1 = (b[0] - a[0]) * (py - b[1]) - (b[1] - a[1]) * (px - b[0]);
    const float e2 = (c[0] - b[0]) * (py - b[1]) - (c[1] - b[1]) * (px - b[0]);
    const float e3 = (a[0] - c[0]) * (py - c[1]) - (a[1] - c[1]) * (px - c[0]);
    auto passes = [o](float e) { return (o > 0.0f && e >= 0.0f) || (o < 0.0f && e <= 0.0f); };
    found = passes(e1) && passes(e2) && passes(e3);
  }
  if (!found) return 0;
  const Corner w = TriangleWeights(a, b, c, {px, py, pz});

  const float unit = *image::kOne;
  const float zero = *image::kZero;
  const float scale = *image::kColourByteScale;
  Channels ch[3];
  for (Channels& x : ch) x = {unit, unit, unit, unit};
  // A colour table or alpha array that memory does not hold is taken as none.
  const uint64_t entries = uint64_t(vertex_count);
  if (colours != 0 && Readable(colours, sizeof(MeshColourEntry) * entries)) {
    const vdk::GuestPtr<MeshColourEntry> table{colours};
    for (int k = 0; k < 3; ++k) {
      const MeshColourEntry& entry = table[idx[k]];
      ch[k][0] = static_cast<float>(int16_t{entry.red});
      ch[k][1] = static_cast<float>(int16_t{entry.green});
      ch[k][2] = static_cast<float>(int16_t{entry.blue});
    }
  }
  const uint32_t shade = mesh->shade;
  uint32_t alpha = shade != 0 && Readable(shade, 4) ? uint32_t{vdk::guest::At<vdk::be_u32>(shade)} : 0u;
  if (alpha != 0 && !Readable(alpha, 4 * entries)) alpha = 0;
  for (int k = 0; k < 3; ++k) {
    ch[k][3] = alpha != 0 ? float{vdk::GuestPtr<vdk::be_f32>{alpha}[idx[k]]} * scale : scale;
    for (float& x : ch[k]) {
      if (x < zero) x = zero;
      if (x > scale) x = scale;
    }
  }
  uint32_t bytes[4];
  for (int n = 0; n < 4; ++n) {
    const float inner = vdk::ppc::MultiplyAddSingle(w[0], ch[0][n], w[1] * ch[1][n]);
    const float value = vdk::ppc::MultiplyAddSingle(w[2], ch[2][n], inner);
    bytes[n] = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(value)) & 0xFFu;
  }
  return bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

uint32_t SampleMeshColour(SurfacePtr surface, uint32_t point, uint32_t vertices,
                          uint32_t colours) {
  vdk::guest::Enter(kSampleMeshColour);
  const Point3 p = ReadPoint(point);
  return SampleColour(surface, p.x, p.y, p.z, vertices, colours);
}
VDK_GUEST_FUNCTION(kSampleMeshColour, SampleMeshColour);

void ComputeTriangleWeights(uint32_t a, uint32_t b, uint32_t c, uint32_t point, uint32_t out) {
  vdk::guest::Enter(kComputeTriangleWeights);
  auto read = [](uint32_t at) -> Corner {
    const Point3 p = ReadPoint(at);
    return {p.x, p.y, p.z};
  };
  const Corner w = TriangleWeights(read(a), read(b), read(c), read(point));
  const vdk::GuestPtr<vdk::be_f32> o{out};
  for (int k = 0; k < 3; ++k) o[k] = w[k];
}
VDK_GUEST_FUNCTION(kComputeTriangleWeights, ComputeTriangleWeights);

uint32_t NearlyEqual(float a, float b) {
  vdk::guest::Enter(kNearlyEqual);
  return Near(a, b) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kNearlyEqual, NearlyEqual);

}  // namespace tavo::render::passes::ripple
