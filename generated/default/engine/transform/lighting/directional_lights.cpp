// Directional (kind 1) and beam (kind 7) vertex lighting: parallel light along the light's Z
// axis, weighted by the cosine between the vertex normal and the axis; the beam also by a falloff
// with the distance from the light's position. Each first computes every vertex's weight in one
// pass over the normals, then accumulates in a second pass that runs the shadow test.
#include <array>

#include <vdk/guest/array.h>

#include "engine/transform/lighting/lighting_internal.h"
#include "engine/transform/transform_api.h"

namespace tavo::engine::transform::lighting {

namespace {

using detail::Colour;
using detail::Vec3;

// The normals' dot products with the light's axis, one per vertex.
using Scratch = std::array<float, kMaxLitVertices>;

void DotNormals(Scratch& s, vdk::GuestPtr<Vector3> normals, int32_t count, const Vec3& dir) {
  const vdk::guest::GuestArray<Vector3> n_array(normals, static_cast<uint32_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 n = detail::LoadAt(n_array, i, count);
    s[static_cast<size_t>(i)] = detail::Dot3(n.x, dir.x, n.y, dir.y, n.z, dir.z);
  }
}

}  // namespace

void LightVerticesDirectional(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                              uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesDirectional">();
  const Vec3 dir = detail::ObjectSpaceLightAxis(light, context);
  const int32_t count = detail::LitVertexCount(mesh);
  Scratch s;
  DotNormals(s, mesh->normals.get(), count, dir);
  const detail::ChannelUse use = detail::ChannelsOf(light->channel_mode);
  const Colour c = detail::LoadColour(*light);
  const vdk::guest::GuestArray<VertexColourAccumulator> accs(colours, static_cast<uint32_t>(count));
  // A vertex facing the light has a negative dot product (or -0.0): it gets colour x -s, as
  // c - colour x s in one fused step.
  for (int32_t i = 0; i < count; ++i) {
    if (use.shadows && !detail::VertexIsLit(light, mesh, i, context, shadow_switch)) continue;
    const float si = s[static_cast<size_t>(i)];
    if (!detail::SignBitSet(si)) continue;
    VertexColourAccumulator& acc = accs[i];
    const __m128 v = vdk::ppc::LoadGuestFloats4(&acc);
    float r = vdk::ppc::Lane<0>(v), g = vdk::ppc::Lane<1>(v), b = vdk::ppc::Lane<2>(v),
          a = vdk::ppc::Lane<3>(v);
    if (use.colour) {
      r = detail::Fnmsub(c.r, si, r);
      g = detail::Fnmsub(c.g, si, g);
      b = detail::Fnmsub(c.b, si, b);
    }
    if (use.alpha) a = detail::Fnmsub(c.a, si, a);
    vdk::ppc::StoreGuestFloats4(&acc, _mm_setr_ps(r, g, b, a));
  }
}

void LightVerticesBeam(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                       uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesBeam">();
  const float inner = light->inner_range, outer = light->outer_range;
  const float inner2 = inner * inner;
  const float outer2 = outer * outer;
  const float falloff_scale = inner2 == outer2 ? 1.0f : 1.0f / (outer2 - inner2);
  const Vec3 dir = detail::ObjectSpaceLightAxis(light, context);
  detail::MakeObjectInverseValid(context);
  const vdk::GuestPtr<Vector3> local =
      kPointLightParameters.Field(&PointLightParameters::light_local);
  TransformPoint(local, context.Field(&RenderContext::object_inverse),
                 detail::LightPosition(light));
  const Vec3 l = detail::Load(*local);

  const int32_t count = detail::LitVertexCount(mesh);
  const vdk::guest::GuestArray<Vector3> positions(mesh->positions.get(),
                                                  static_cast<uint32_t>(count));
  Scratch s;
  DotNormals(s, mesh->normals.get(), count, dir);
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 d = detail::Sub(detail::LoadAt(positions, i, count), l);
    float f = 0.0f;
    const float dx2 = d.x * d.x;
    if (dx2 < outer2) {
      const float q = detail::Fmadd(d.y, d.y, dx2);
      if (q < outer2) {
        const float d2 = detail::Fmadd(d.z, d.z, q);
        if (d2 < inner2) {
          f = 1.0f;
        } else if (d2 < outer2) {
          f = (outer2 - d2) * falloff_scale;
        }
      }
    }
    float& si = s[static_cast<size_t>(i)];
    si = -(si * f);
  }

  const detail::ChannelUse use = detail::ChannelsOf(light->channel_mode);
  const Colour c = detail::LoadColour(*light);
  const vdk::guest::GuestArray<VertexColourAccumulator> accs(colours, static_cast<uint32_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (use.shadows && !detail::VertexIsLit(light, mesh, i, context, shadow_switch)) continue;
    const float w = s[static_cast<size_t>(i)];
    if (w > 0.0f) detail::AddWeighted(accs[i], c, w, use.colour, use.alpha);
  }
}

}  // namespace tavo::engine::transform::lighting
