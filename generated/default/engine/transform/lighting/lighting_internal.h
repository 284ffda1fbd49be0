// The vertex lighting's building blocks inside the lighting: its log, the bounded vertex count,
// the cached object inverse, the per-vertex shadow test and the weighted accumulation.
#pragma once

#include <cstdint>
#include <cstring>

#include <vdk/guest/array.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/word_swap.h>
#include <vdkruntime/logging.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/lighting/lighting_api.h"
#include "engine/transform/lighting/lighting_records.h"

namespace tavo::engine::transform::lighting::detail {

vdk::LogCategoryId LightingLog();

// ---- Arithmetic --------------------------------------------------------------------------------

// The fused single-precision forms (fmadds, fmsubs, fnmsubs).
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
using vdk::ppc::Fnmsub;
// a0*b0 + a1*b1 + a2*b2: the first product, then two fused multiply-adds.
inline float Dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return Fmadd(a2, b2, Fmadd(a1, b1, a0 * b0));
}
inline bool SignBitSet(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return (bits >> 31) != 0;
}

// A vector in host order.
struct Vec3 {
  float x, y, z;
};
inline Vec3 Load(const Vector3& v) {
  return {v.x, v.y, v.z};
}
// The first three of four floats.
inline Vec3 Xyz(__m128 v) {
  return {vdk::ppc::Lane<0>(v), vdk::ppc::Lane<1>(v), vdk::ppc::Lane<2>(v)};
}
// A padded point's 16 bytes in one read.
inline Vec3 Load(const render::resources::PaddedPoint& v) {
  return Xyz(vdk::ppc::LoadGuestFloats4(&v));
}
// Element i of n packed points: with the next element's first word in the same read when the run
// is contiguous and there is a next element.
inline Vec3 LoadAt(const vdk::guest::GuestArray<Vector3>& points, int32_t i, int32_t n) {
  if (points.host() != nullptr && i + 1 < n)
    return Xyz(vdk::ppc::LoadGuestFloats4(&points.host()[i]));
  return Load(points[i]);
}
inline Vec3 Sub(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The light's position: row 3 of its transform's matrix, seen as a Vector3.
inline vdk::GuestPtr<Vector3> LightPosition(vdk::GuestPtr<Light> light) {
  return TranslationRowOf(MatrixOf(light.Field(&Light::transform))).As<Vector3>();
}

// ---- Shared steps of the kind routines
// -----------------------------------------------------------

// The number of vertices to light: the mesh's signed count, bounded by the scratch and view-space
// arrays (kMaxLitVertices); a larger count is reported and lit up to the bound.
int32_t LitVertexCount(vdk::GuestPtr<LitMesh> mesh);

// Makes the context's cached inverse of the object transform valid: computes it and sets the
// flag bit when the bit is clear.
void MakeObjectInverseValid(vdk::GuestPtr<RenderContext> context);

// The shadow test of vertex i: 1 (lit) at once when the switch is off, else IsLightReachingPoint.
inline bool VertexIsLit(vdk::GuestPtr<Light> light, vdk::GuestPtr<LitMesh> mesh, int32_t i,
                        vdk::GuestPtr<RenderContext> context, uint32_t shadow_switch) {
  if (shadow_switch == 0) return true;
  return IsLightReachingPoint(light, mesh, mesh->positions.get() + i, context, shadow_switch) != 0;
}

// The light's colour in host order.
struct Colour {
  float r, g, b, a;
};
inline Colour LoadColour(const Light& light) {
  return {light.colour[0], light.colour[1], light.colour[2], light.colour[3]};
}

// acc += colour x w, component by component (one fused multiply-add each, r, g, b, then a), for
// the colour components and for the fourth as asked.
// The accumulator is read and written as one 16-byte block (the components left alone keep their
// bits).
inline void AddWeighted(VertexColourAccumulator& acc, const Colour& c, float w, bool colour,
                        bool alpha) {
  const __m128 v = vdk::ppc::LoadGuestFloats4(&acc);
  float r = vdk::ppc::Lane<0>(v), g = vdk::ppc::Lane<1>(v), b = vdk::ppc::Lane<2>(v),
        a = vdk::ppc::Lane<3>(v);
  if (colour) {
    r = Fmadd(c.r, w, r);
    g = Fmadd(c.g, w, g);
    b = Fmadd(c.b, w, b);
  }
  if (alpha) a = Fmadd(c.a, w, a);
  vdk::ppc::StoreGuestFloats4(&acc, _mm_setr_ps(r, g, b, a));
}

// Which components a light of the given channel mode feeds, and whether its shadowed vertices
// are lit anyway.
struct ChannelUse {
  bool colour;   // r, g, b
  bool alpha;    // a
  bool shadows;  // the shadow test decides
};
inline ChannelUse ChannelsOf(uint8_t mode) {
  if (mode == kChannelsAll) return {true, true, true};
  if (mode == kChannelAlpha) return {false, true, false};
  return {true, false, true};
}

// The directional light's axis in the object's space, normalised: the light transform's Z axis
// carried by the object transform, times 1 / sqrt of its squared length.
Vec3 ObjectSpaceLightAxis(vdk::GuestPtr<Light> light, vdk::GuestPtr<RenderContext> context);

// The point light's accumulate routines on the work record.
void Accumulate(PointLightAccumulate routine);

// The volume nodes of the level: the scene root's children, first child first.
vdk::GuestPtr<scene::SceneNode> FirstVolumeNode();

}  // namespace tavo::engine::transform::lighting::detail
