// Spot light (kind 3) vertex lighting: from the light's position along the negative X axis of
// its transform, inside the cone whose squared half-angle tangents are the cone limits and within
// the outer range. The beam distances of all vertices come from one dot-product pass over the
// view-space positions; the weight is a distance falloff times a cone falloff times a normal term
// (or, for lights that ignore normals, a distance term).
#include <cmath>

#include <vdk/guest/array.h>
#include <vdk/guest/frame.h>

#include "engine/transform/lighting/lighting_internal.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/resources/point_transforms_api.h"

namespace tavo::engine::transform::lighting {

namespace {

using detail::Dot3;
using detail::Vec3;

// The light-to-view transform's axes and position, and the light's X axis in object space.
struct SpotFrame {
  Vec3 a0, a1, a2;   // the light's axes in view space
  float k0, k1, k2;  // each axis . the light's view-space position
  Vec3 axis;         // the light's X axis in the object's space (not normalised)
};

Vec3 RowOf3(const Matrix4& m, int row) {
  return {m.m[MatrixIndex(row, 0)], m.m[MatrixIndex(row, 1)], m.m[MatrixIndex(row, 2)]};
}
float Dot(const Vec3& a, const Vec3& b) {
  return Dot3(a.x, b.x, a.y, b.y, a.z, b.z);
}

}  // namespace

void LightVerticesSpot(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                       uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesSpot">();
  const Light& l = *light;
  const float inner = l.inner_range, outer = l.outer_range;
  const float inner2 = inner * inner;
  const float outer2 = outer * outer;
  const float distance_scale = outer - inner == 0.0f ? 1.0f : 1.0f / (outer2 - inner2);
  const float inner_cone = l.inner_cone_limit, outer_cone = l.outer_cone_limit;
  const float cone_scale =
      outer_cone - inner_cone == 0.0f ? 1.0f : 1.0f / (outer_cone - inner_cone);
  detail::MakeObjectInverseValid(context);

  SpotFrame f;
  {
    vdk::guest::StackLocal<Vector3> axis;
    GetTransformAxisX(light.Field(&Light::transform), axis.ptr());
    TransformDirection(axis.ptr(), context.Field(&RenderContext::object_inverse), axis.ptr());
    f.axis = detail::Load(*axis);
  }
  const int32_t count = detail::LitVertexCount(mesh);
  // The scratch of beam distances lives in the guest frame: the dot-product routine writes it.
  vdk::guest::StackFrame frame(sizeof(float) * kMaxLitVertices);
  const vdk::GuestPtr<vdk::be_f32> scratch(frame.locals());
  {
    vdk::guest::StackLocal<Transform> c;
    MultiplyTransforms(c.ptr(), context->view_transform.get(), light.Field(&Light::transform));
    const Matrix4& m = c->matrix;
    f.a0 = RowOf3(m, 0);
    f.a1 = RowOf3(m, 1);
    f.a2 = RowOf3(m, 2);
    const Vec3 t = RowOf3(m, 3);
    render::resources::DotProductArray16(
        count, context.Field(&RenderContext::view_vertices).As<render::resources::PaddedPoint>(),
        scratch, RowOf(MatrixOf(c.ptr()), 0).As<Vector3>());
    f.k0 = Dot(f.a0, t);
    f.k1 = Dot(f.a1, t);
    f.k2 = Dot(f.a2, t);
  }
  if (count <= 0) return;

  const detail::ChannelUse use = detail::ChannelsOf(l.channel_mode);
  const detail::Colour colour = detail::LoadColour(l);
  const bool ignore_normals = l.ignore_normals != 0;
  const uint32_t n = static_cast<uint32_t>(count);
  const vdk::guest::GuestArray<vdk::be_f32> beam(scratch, n);
  const vdk::guest::GuestArray<render::resources::PaddedPoint> view(
      context.Field(&RenderContext::view_vertices).As<render::resources::PaddedPoint>(), n);
  const vdk::guest::GuestArray<Vector3> normals(mesh->normals.get(), n);
  const vdk::guest::GuestArray<VertexColourAccumulator> accs(colours, n);
  for (int32_t i = 0; i < count; ++i) {
    if (use.shadows && !detail::VertexIsLit(light, mesh, i, context, shadow_switch)) continue;
    const float x = f.k0 - beam[i];  // the distance in front of the light along its beam
    if (outer <= x || x <= 0.0f) continue;
    const Vec3 p = detail::Load(view[i]);
    const float y = f.k1 - Dot(f.a1, p);
    if (outer <= y || y <= -outer) continue;
    const float z = f.k2 - Dot(f.a2, p);
    if (outer <= z || z <= -outer) continue;
    const float x2 = x * x, y2 = y * y, z2 = z * z;
    if (x2 == 0.0f) continue;
    const float off_axis2 = z2 + y2;
    const float tan2 = (1.0f / x2) * off_axis2;  // the squared tangent of the angle off the beam
    if (outer_cone <= tan2) continue;
    const float d2 = x2 + off_axis2;
    if (d2 > outer2) continue;
    float fd = d2 < inner2 ? 1.0f : -((d2 - outer2) * distance_scale);
    if (tan2 > inner_cone) fd = -(((tan2 - outer_cone) * fd) * cone_scale);
    float g;
    if (d2 == 0.0f) {
      g = 1.0f;
    } else {
      if (ignore_normals) {
        g = std::sqrt(Dot(f.axis, f.axis)) * std::fabs(d2);
      } else {
        const Vec3 normal = detail::LoadAt(normals, i, count);
        g = (Dot3(normal.x, f.axis.x, normal.y, f.axis.y, normal.z, f.axis.z) + 1.0f) *
            kSpotWeightConstant;
      }
      if (g <= 0.0f) continue;
    }
    detail::AddWeighted(accs[i], colour, fd * g, use.colour, use.alpha);
  }
}

}  // namespace tavo::engine::transform::lighting
