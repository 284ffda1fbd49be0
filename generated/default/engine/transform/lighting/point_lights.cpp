// Point (kind 2) and ambient (kind 4) vertex lighting, the two object range tests, and the point
// light's accumulate routines. A point light gives full weight within its inner range, falling
// linearly in the squared distance to its outer range, times the Lambert term of the normal
// unless the light ignores normals.
#include <cmath>

#include <vdk/guest/array.h>
#include <vdk/guest/frame.h>

#include "engine/transform/lighting/lighting_internal.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"

namespace tavo::engine::transform::lighting {

namespace {

using detail::Fmadd;
using detail::Vec3;

// The squared ranges and the weight of the falloff between them: numerator when the ranges are
// equal, else numerator / (o2 - i2).
struct PointRanges {
  float i2, o2, w;
};
// The weight w makes (o2 - d2) * w fall from the numerator at the inner range to 0 at the outer.
// With ranges 2 and 4 and numerator 1, w is 1 / 12, and a squared distance of 10 gives 6 / 12 =
// 0.5. Equal ranges would divide by zero, and as they leave no falloff band the stand-by value is
// not used for one.
PointRanges RangesOf(const Light& light, float numerator) {
  const float inner = light.inner_range, outer = light.outer_range;
  PointRanges r;
  r.i2 = inner * inner;
  r.o2 = outer * outer;
  r.w = r.o2 == r.i2 ? numerator : numerator / (r.o2 - r.i2);
  return r;
}

// The light's position minus the object's bounding-sphere centre.
Vec3 CentreToLight(LightPtr light, ContextPtr context) {
  return detail::Sub(detail::Load(*detail::LightPosition(light)),
                     detail::Load(context->instance_centre));
}

// The light's position in view space: row 3 of view x light.
Vec3 ViewSpaceLightPosition(LightPtr light, ContextPtr context) {
  vdk::guest::StackLocal<Transform> t;
  MultiplyTransforms(t.ptr(), context->view_transform.get(), light.Field(&Light::transform));
  const Matrix4& m = t->matrix;
  return {m.m[MatrixIndex(3, 0)], m.m[MatrixIndex(3, 1)], m.m[MatrixIndex(3, 2)]};
}

// The accumulate routines on host values: acc += colour x factor.
void AccumulateInto(PointLightAccumulate routine, VertexColourAccumulator& acc,
                    const detail::Colour& c, float f) {
  // A number outside the three named routines adds nothing.
  switch (routine) {
    case PointLightAccumulate::kRGBA:
      detail::AddWeighted(acc, c, f, true, true);
      break;
    case PointLightAccumulate::kRGB:
      detail::AddWeighted(acc, c, f, true, false);
      break;
    case PointLightAccumulate::kAlpha:
      detail::AddWeighted(acc, c, f, false, true);
      break;
  }
}

// The work record's walk over the accumulators, from the one it names, one per vertex: a lit
// vertex's weight goes through the record's accumulate routine into its accumulator. At the end
// the record names the accumulator after the last vertex and holds the last weight stored.
class AccumulatorWalk {
 public:
  // The record is read once, here, so accumulator, accumulate and colour must be set before the
  // walk is built. A negative count is treated as 0, which leaves the accumulator pointer where it
  // was.
  explicit AccumulatorWalk(int32_t count)
      : params_(*kPointLightParameters),
        first_(params_.accumulator.get()),
        accumulators_(first_, static_cast<uint32_t>(count > 0 ? count : 0)),
        routine_(static_cast<PointLightAccumulate>(uint32_t{params_.accumulate})),
        count_(count > 0 ? count : 0) {
    const vdk::be_f32* c = &*params_.colour.get();
    colour_ = {c[0], c[1], c[2], c[3]};
  }
  // The pointer moves past skipped vertices too: with a count of 3 and only vertex 1 lit it still
  // ends at first_ + 3. When no vertex was lit, the record keeps the factor it had before.
  ~AccumulatorWalk() {
    params_.accumulator = first_ + count_;
    if (stored_) params_.factor = factor_;
  }
  // A copy's destructor would write the record a second time.
  AccumulatorWalk(const AccumulatorWalk&) = delete;
  AccumulatorWalk& operator=(const AccumulatorWalk&) = delete;

  // The index must be below the walk's count. Callers make no call for a vertex that gets no
  // light, so the position comes from i and not from the number of calls.
  void Add(int32_t i, float factor) {
    factor_ = factor;
    stored_ = true;
    AccumulateInto(routine_, accumulators_[i], colour_, factor);
  }

 private:
  PointLightParameters& params_;
  // Declared before accumulators_, which is initialised from it.
  const ColoursPtr first_;
  const vdk::guest::GuestArray<VertexColourAccumulator> accumulators_;
  const PointLightAccumulate routine_;
  const int32_t count_;
  detail::Colour colour_{};
  float factor_ = 0.0f;
  bool stored_ = false;
};

}  // namespace

// Handles the single vertex the record names. It neither moves the accumulator pointer on nor
// looks at the record's own accumulate number; the caller's routine decides.
void detail::Accumulate(PointLightAccumulate routine) {
  const PointLightParameters& p = *kPointLightParameters;
  const vdk::be_f32* c = &*p.colour.get();
  AccumulateInto(routine, *p.accumulator.get(), {c[0], c[1], c[2], c[3]}, p.factor);
}

void AccumulateLightRGBA() {
  vdk::guest::Enter<"AccumulateLightRGBA">();
  detail::Accumulate(PointLightAccumulate::kRGBA);
}

void AccumulateLightRGB() {
  vdk::guest::Enter<"AccumulateLightRGB">();
  detail::Accumulate(PointLightAccumulate::kRGB);
}

void AccumulateLightAlpha() {
  vdk::guest::Enter<"AccumulateLightAlpha">();
  detail::Accumulate(PointLightAccumulate::kAlpha);
}

// Returns 0 when the bounding sphere lies wholly beyond the outer range, 3 when it lies wholly
// within the inner range, and 15 otherwise. With radius 2 and ranges 5 and 10, a distance of 13
// gives 0 (11 > 10), 2 gives 3 (4 < 5) and 8 gives 15. A zero radius gives 15 without measuring,
// so the object is not rejected.
uint32_t ClassifyPointLightRange(LightPtr light, ContextPtr context) {
  vdk::guest::Enter<"ClassifyPointLightRange">();
  const float radius = context->instance_radius;
  if (radius == 0.0f) return 15;
  const Vec3 e = CentreToLight(light, context);
  const float dist = std::sqrt(detail::Dot3(e.x, e.x, e.y, e.y, e.z, e.z));
  if (dist - radius > light->outer_range) return 0;
  if (dist + radius < light->inner_range) return 3;
  return 15;
}

// A sphere that just touches the outer range counts as out of range here, while
// ClassifyPointLightRange returns 15 for it.
uint32_t IsLightInRangeOfObject(LightPtr light, ContextPtr context) {
  vdk::guest::Enter<"IsLightInRangeOfObject">();
  const float radius = context->instance_radius;
  if (radius == 0.0f) return 1;
  const Vec3 e = CentreToLight(light, context);
  // The sum starts with y where ClassifyPointLightRange starts with x, so the two distances can
  // differ in their last bits.
  const float dist = std::sqrt(detail::Dot3(e.y, e.y, e.x, e.x, e.z, e.z));
  return dist < light->outer_range + radius ? 1 : 0;
}

void LightVerticesPoint(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                        uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesPoint">();
  if (ClassifyPointLightRange(light, context) == 0) return;
  // This path takes nothing from the work record, so it leaves before the record is filled.
  if (light->ignore_normals != 0) {
    LightVerticesPointNoNormal(light, mesh, colours, context, shadow_switch);
    return;
  }
  PointLightParameters& p = *kPointLightParameters;
  const uint8_t mode = light->channel_mode;
  const PointLightAccumulate routine = mode == kChannelAlpha     ? PointLightAccumulate::kAlpha
                                       : mode == kChannelsColour ? PointLightAccumulate::kRGB
                                                                 : PointLightAccumulate::kRGBA;
  // The routines below read the record instead of taking these values as arguments, so it must be
  // complete before LightVerticesPointScaled is called.
  p.accumulate = static_cast<uint32_t>(routine);
  p.accumulator = colours;
  p.colour = light.Field(&Light::colour).As<vdk::be_f32>();
  // The transform below reads object_inverse, so the cached value must be made valid first.
  detail::MakeObjectInverseValid(context);
  TransformPoint(kPointLightParameters.Field(&PointLightParameters::light_local),
                 context.Field(&RenderContext::object_inverse), detail::LightPosition(light));
  LightVerticesPointScaled(light, mesh, colours, context, shadow_switch);
}

// Distances are measured in view space, where the object's scale is already applied, and the
// normal term in object space, where positions and normals are stored. The factor s reconciles the
// two lengths.
void LightVerticesPointScaled(LightPtr light, MeshPtr mesh, ColoursPtr colours, ContextPtr context,
                              uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesPointScaled">();
  const float s = GetTransformMaxScale(context->object_transform.get());
  // Near a scale of 1, object-space lengths serve for the ranges as well, and the view-space
  // vertices are not needed.
  if (std::fabs(s - 1.0f) < *image::kTransformTolerance) {
    LightVerticesPointUnscaled(light, mesh, colours, context, shadow_switch);
    return;
  }
  const PointRanges r = RangesOf(*light, s);
  const Vec3 lp = ViewSpaceLightPosition(light, context);
  const Vec3 local = detail::Load(kPointLightParameters->light_local);
  const bool alpha_only = light->channel_mode == kChannelAlpha;
  const int32_t count = detail::LitVertexCount(mesh);
  const uint32_t n = static_cast<uint32_t>(count > 0 ? count : 0);
  const vdk::guest::GuestArray<Vector3> positions(mesh->positions.get(), n);
  const vdk::guest::GuestArray<Vector3> normals(mesh->normals.get(), n);
  // Entry i is taken as the view-space position of mesh vertex i, so the array must already hold
  // this mesh's vertices.
  const vdk::guest::GuestArray<render::resources::PaddedPoint> view(
      context.Field(&RenderContext::view_vertices).As<render::resources::PaddedPoint>(), n);
  AccumulatorWalk walk(count);
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 d = detail::Sub(lp, detail::Load(view[i]));
    // Squares only add up, so x alone, or x and y, can already prove the vertex out of range and
    // spare it the shadow test.
    const float dx2 = d.x * d.x;
    if (dx2 >= r.o2) continue;
    const float q = Fmadd(d.y, d.y, dx2);
    if (q >= r.o2) continue;
    // An alpha-only light runs the test as well but ignores its result.
    if (!detail::VertexIsLit(light, mesh, i, context, shadow_switch) && !alpha_only) continue;
    const float dist2 = Fmadd(d.z, d.z, q);
    float factor;
    // Handled apart because the reciprocal length below would divide by zero.
    if (dist2 < r.i2 && dist2 == 0.0f) {
      factor = 1.0f;  // at the light: no normal test
    } else {
      if (dist2 >= r.i2 && dist2 >= r.o2) continue;
      const Vec3 nv = detail::LoadAt(normals, i, count);
      const Vec3 e = detail::Sub(detail::LoadAt(positions, i, count), local);
      // The offset e runs from the light to the vertex, so a normal facing the light gives a
      // negative nl. The signs in the factor below turn the result positive.
      const float nl = detail::Dot3(nv.x, e.x, nv.y, e.y, nv.z, e.z);
      if (nl >= 0.0f) continue;  // facing away from the light
      const float rcp = 1.0f / std::sqrt(dist2);
      // Dividing nl by the view-space distance leaves it too small by s. With s = 2, a facing
      // normal and an object-space offset of 3, nl is -3 and the distance 6, so the inner weight
      // is 3 / 6 * 2 = 1. In the falloff band s is already inside r.w, the numerator given to
      // RangesOf.
      factor = dist2 < r.i2 ? -((nl * rcp) * s) : (((dist2 - r.o2) * rcp) * nl) * r.w;
    }
    walk.Add(i, factor);
  }
}

// Uses one object-space offset for both the range checks and the normal term, so light_local must
// be set in the record beforehand.
void LightVerticesPointUnscaled(LightPtr light, MeshPtr mesh, ColoursPtr colours,
                                ContextPtr context, uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesPointUnscaled">();
  (void)colours;  // the work record's accumulator walks the colours
  const PointRanges r = RangesOf(*light, 1.0f);
  const Vec3 local = detail::Load(kPointLightParameters->light_local);
  const bool alpha_only = light->channel_mode == kChannelAlpha;
  const int32_t count = detail::LitVertexCount(mesh);
  const uint32_t n = static_cast<uint32_t>(count > 0 ? count : 0);
  const vdk::guest::GuestArray<Vector3> positions(mesh->positions.get(), n);
  const vdk::guest::GuestArray<Vector3> normals(mesh->normals.get(), n);
  AccumulatorWalk walk(count);
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 e = detail::Sub(detail::LoadAt(positions, i, count), local);
    const float dx2 = e.x * e.x;
    if (dx2 >= r.o2) continue;
    const float q = Fmadd(e.y, e.y, dx2);
    if (q >= r.o2) continue;
    if (!detail::VertexIsLit(light, mesh, i, context, shadow_switch) && !alpha_only) continue;
    const float dist2 = Fmadd(e.z, e.z, q);
    if (dist2 >= r.i2 && dist2 >= r.o2) continue;
    const Vec3 nv = detail::LoadAt(normals, i, count);
    const float nl = detail::Dot3(nv.x, e.x, nv.y, e.y, nv.z, e.z);
    // A zero offset gives nl = 0 and leaves here, before the division by its length;
    // LightVerticesPointScaled gives such a vertex full weight instead.
    if (nl >= 0.0f) continue;  // facing away from the light (a vertex at the light included)
    const float rcp = 1.0f / std::sqrt(dist2);
    // With ranges 2 and 4, a facing normal and distance 3, the falloff is (9 - 16) / 3 * -3 = 7,
    // times 1 / 12, about 0.58.
    walk.Add(i, dist2 < r.i2 ? -(nl * rcp) : (((dist2 - r.o2) * rcp) * nl) * r.w);
  }
}

// Adds straight into the colours passed in and leaves the work record untouched. Distances are in
// view space, so the view-space vertices must be current.
void LightVerticesPointNoNormal(LightPtr light, MeshPtr mesh, ColoursPtr colours,
                                ContextPtr context, uint32_t shadow_switch) {
  vdk::guest::Enter<"LightVerticesPointNoNormal">();
  const PointRanges r = RangesOf(*light, 1.0f);
  const float s = GetTransformMaxScale(context->object_transform.get());
  const Vec3 lp = ViewSpaceLightPosition(light, context);
  // Mode 0 feeds all four components, mode 1 only alpha without a shadow test, and every other
  // mode r, g and b.
  const detail::ChannelUse use = detail::ChannelsOf(light->channel_mode);
  const detail::Colour c = detail::LoadColour(*light);
  const int32_t count = detail::LitVertexCount(mesh);
  const uint32_t n = static_cast<uint32_t>(count > 0 ? count : 0);
  const vdk::guest::GuestArray<render::resources::PaddedPoint> view(
      context.Field(&RenderContext::view_vertices).As<render::resources::PaddedPoint>(), n);
  const vdk::guest::GuestArray<VertexColourAccumulator> accs(colours, n);
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 d = detail::Sub(lp, detail::Load(view[i]));
    const float dx2 = d.x * d.x;
    if (dx2 >= r.o2) continue;
    const float q = Fmadd(d.y, d.y, dx2);
    if (q >= r.o2) continue;
    const float dist2 = Fmadd(d.z, d.z, q);
    float factor;
    if (dist2 < r.i2) {
      // The full weight is the object's scale, not 1, except for a vertex exactly at the light.
      factor = dist2 == 0.0f ? 1.0f : s;
    } else {
      if (dist2 >= r.o2) continue;
      // The scale is applied here because RangesOf was given 1 as numerator. With ranges 2 and 4,
      // s = 2 and a squared distance of 10, the weight is 6 * 2 / 12 = 1, half the inner weight of
      // 2.
      factor = ((r.o2 - dist2) * s) * r.w;
    }
    // Tested last, so that only vertices in range pay for it; alpha-only lights skip it.
    if (use.shadows && !detail::VertexIsLit(light, mesh, i, context, shadow_switch)) continue;
    detail::AddWeighted(accs[i], c, factor, use.colour, use.alpha);
  }
}

// Adds the light's colour once to the mesh's ambient sum, with no weight, range or shadow test, so
// no vertex is visited.
void LightVerticesAmbient(LightPtr light, MeshPtr /*mesh*/, ColoursPtr ambient,
                          ContextPtr /*context*/) {
  vdk::guest::Enter<"LightVerticesAmbient">();
  const uint8_t mode = light->channel_mode;
  VertexColourAccumulator& sum = *ambient;
  if (mode != kChannelAlpha) {
    sum.r = sum.r + light->colour[0];
    sum.g = sum.g + light->colour[1];
    sum.b = sum.b + light->colour[2];
  }
  // Modes 2 to 255 leave the alpha sum alone, and mode 1 reaches only this line.
  if (mode == kChannelsAll || mode == kChannelAlpha) sum.a = sum.a + light->colour[3];
}

}  // namespace tavo::engine::transform::lighting
