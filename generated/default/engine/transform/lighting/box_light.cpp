// Box light (kind 5): the light acts within box_range of its box centre; at each vertex there its
// strength is the box factor in the light's own space, where an inner and an outer box give
// linear falloffs along each axis between the edge level and the full level.
#include <cmath>
#include <cstring>

#include <vdk/guest/array.h>
#include <vdk/guest/frame.h>

#include "engine/transform/lighting/lighting_internal.h"
#include "engine/transform/transform_api.h"

namespace tavo::engine::transform::lighting {

namespace {

using detail::Fmadd;
using detail::Vec3;

// 1.0 or -1.0 by the sign bit, 0.0 for either zero (a NaN counts by its sign bit).
float SideOf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if ((bits & 0x7FFFFFFFu) == 0) return 0.0f;
  return (bits >> 31) != 0 ? -1.0f : 1.0f;
}

// The transforms a box light needs for its vertices, built at the first vertex within reach.
struct BoxTemporaries {
  Transform view_to_light;
  Transform light_inverse;
  Transform normal_transform;
  Vector3 position;  // the vertex's view-space position, copied
  Vector3 local;     // the vertex's position in the light's space
  Vector3 normal;    // its normal carried by normal_transform
};

}  // namespace

float TrapezoidFalloff(float x, float a, float b, float c, float d) {
  vdk::guest::Enter<"TrapezoidFalloff">();
  if (x < a) return 0.0f;
  if (x > d) return 0.0f;
  if (x < b) {
    const float w = b - a;
    return w == 0.0f ? 1.0f : (x - a) / w;
  }
  if (x <= c) return 1.0f;
  const float w = c - d;
  return w == 0.0f ? 1.0f : (x - d) / w;
}

float BoxLightFactor(LightPtr light, vdk::GuestPtr<Vector3> point,
                     vdk::GuestPtr<Vector3> direction) {
  vdk::guest::Enter<"BoxLightFactor">();
  const Light& l = *light;
  const Vec3 p = detail::Load(*point);
  if (l.ignore_normals == 0 && SideOf(p.z) == SideOf(direction->z)) return 0.0f;
  const float wx = TrapezoidFalloff(p.x, l.box_outer_min.x, l.box_inner_min.x, l.box_inner_max.x,
                                    l.box_outer_max.x);
  if (wx == 0.0f) return 0.0f;
  const float wy = TrapezoidFalloff(p.y, l.box_outer_min.y, l.box_inner_min.y, l.box_inner_max.y,
                                    l.box_outer_max.y);
  if (wy == 0.0f) return 0.0f;
  const float wz = TrapezoidFalloff(p.z, l.box_outer_min.z, l.box_inner_min.z, l.box_inner_max.z,
                                    l.box_outer_max.z);
  if (wz == 0.0f) return 0.0f;
  const float m = wx > wy ? wx : wy;
  const float edge = l.box_edge_level, full = l.box_full_level;
  const float u = 1.0f - m, v = 1.0f - wz;
  const float e = v * edge;
  const float t = Fmadd(full, m, u * edge);
  return Fmadd(t, wz, e);
}

void LightVerticesBox(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                      uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesBox">();
  vdk::guest::StackLocal<Transform> c;  // the light's space to view space
  vdk::guest::StackLocal<Vector3> centre, bounds;
  const vdk::GuestPtr<Transform> view = context->view_transform.get();
  MultiplyTransforms(c.ptr(), view, light.Field(&Light::transform));
  TransformPoint(centre.ptr(), c.ptr(), light.Field(&Light::box_centre));
  TransformPoint(bounds.ptr(), view, context.Field(&RenderContext::instance_centre));
  const float box_range = light->box_range;
  const float range2 = box_range * box_range;
  const Vec3 k = detail::Load(*centre);
  const float radius = context->instance_radius;
  if (radius != 0.0f) {
    const float reach = radius + box_range;
    const Vec3 e = detail::Sub(k, detail::Load(*bounds));
    const float dist = std::sqrt(detail::Dot3(e.x, e.x, e.y, e.y, e.z, e.z));
    if (!(dist < reach)) return;  // the light cannot reach the object
  }
  const int32_t count = detail::LitVertexCount(mesh);
  if (count <= 0) return;

  const bool use_shadows = light->channel_mode != kChannelAlpha;
  const bool ignore_normals = light->ignore_normals != 0;
  const detail::Colour colour = detail::LoadColour(*light);
  const vdk::GuestPtr<Vector3> normals = mesh->normals.get();
  const vdk::guest::GuestArray<render::resources::PaddedPoint> view_vertices(
      context.Field(&RenderContext::view_vertices).As<render::resources::PaddedPoint>(),
      static_cast<uint32_t>(count));
  const vdk::guest::GuestArray<VertexColourAccumulator> accs(colours, static_cast<uint32_t>(count));
  vdk::guest::StackLocal<BoxTemporaries> tmp;
  bool built = false;
  for (int32_t i = 0; i < count; ++i) {
    if (use_shadows && !detail::VertexIsLit(light, mesh, i, context, shadow_switch)) continue;
    const render::resources::PaddedPoint& p = view_vertices[i];
    const Vec3 d = detail::Sub(k, detail::Load(p));
    const float dx2 = d.x * d.x;
    if (range2 <= dx2) continue;
    const float q = Fmadd(d.y, d.y, dx2);
    if (range2 <= q) continue;
    if (range2 <= Fmadd(d.z, d.z, q)) continue;
    if (!built) {
      InvertTransform(tmp.ptr().Field(&BoxTemporaries::view_to_light), c.ptr());
      InvertTransform(tmp.ptr().Field(&BoxTemporaries::light_inverse),
                      light.Field(&Light::transform));
      MultiplyTransforms(tmp.ptr().Field(&BoxTemporaries::normal_transform),
                         context->object_transform.get(),
                         tmp.ptr().Field(&BoxTemporaries::light_inverse));
      built = true;
    }
    tmp->position.x = p.x;  // raw copies: the point routine reads the temporary
    tmp->position.y = p.y;
    tmp->position.z = p.z;
    TransformPoint(tmp.ptr().Field(&BoxTemporaries::local),
                   tmp.ptr().Field(&BoxTemporaries::view_to_light),
                   tmp.ptr().Field(&BoxTemporaries::position));
    TransformDirection(tmp.ptr().Field(&BoxTemporaries::normal),
                       tmp.ptr().Field(&BoxTemporaries::normal_transform), normals + i);
    float f = BoxLightFactor(light, tmp.ptr().Field(&BoxTemporaries::local),
                             tmp.ptr().Field(&BoxTemporaries::normal));
    if (ignore_normals) {
      if (f < 0.0f) f = -f;
    } else {
      f = std::fabs(static_cast<float>(tmp->normal.z)) * f;
    }
    if (f <= 0.0f) continue;
    detail::AddWeighted(accs[i], colour, f, true, true);
  }
}

}  // namespace tavo::engine::transform::lighting
