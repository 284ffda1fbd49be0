// Effect primitives drawn at once with their frame animation held at time one and played once:
// a quad turned within the plane of two axes, a camera-facing beam as two triangles, and a quad
// of four corners that is only prepared (recorded for the draw list while translucent effects
// are not drawn directly).
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "render/context/context_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/sprites/sprite_batch_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/immediate_batch_internal.h"
#include "render/passes/passes_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::render::passes {
namespace {

// Every bit but 0x400 and 0x008, that is 0xFFFFFBF7.
constexpr uint32_t kBeamFlags = ~uint32_t{0x408};
constexpr uint32_t kTranslucentBit = 0x8000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kBeamRoom = 12;
constexpr uint32_t kBeamVertices = 6;

// The empty routine a prepared quad ends with.
inline constexpr vdk::guest::Entry<0x821E21B0, void()> kEffectQuadDone;

Point3 Add(const Point3& a, const Point3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 Sub(const Point3& a, const Point3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 ReadAxis(vdk::GuestPtr<engine::transform::Vector3> axis) {
  return {axis->x, axis->y, axis->z};
}

}  // namespace

// The corners are (c, s) turned by quarter turns in the plane of the axes a and b, so the shape is
// a square whose centre-to-corner distance is sqrt(c * c + s * s). With both sizes 1, angle 0 puts
// corners on the axes, such as (0, 1) and (1, 0), and 45 degrees gives a square with sides along
// them at about 0.707. With unequal sizes that distance changes with the angle. Only render_mask
// and scene are restored; the material, render_flags and translucent_texture_flag stay as set
// here.
void DrawRotatedOrientedQuad(uint32_t centre, uint32_t material, float size_cos, float size_sin,
                             float angle, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kDrawRotatedOrientedQuad);
  core::RenderContext& context = CurrentContext();
  const uint32_t saved_flags = context.render_mask;
  // Pending vertices go out first, while the context still holds the state they were queued under.
  kFlushImmediateBatch();
  PinAnimation();
  context.draw_material = material;
  // A zero material is allowed and gives a flag word of 0 instead of a read through address 0.
  const uint32_t flags =
      material != 0 ? uint32_t{vdk::GuestPtr<geometry::Material>(material)->render_flags} : 0u;
  context.render_flags = flags;
  context.render_mask = flags;
  context.translucent_texture_flag = 1;
  const uint32_t saved_scene = context.scene;
  context.scene = 0;

  vdk::guest::StackLocal<engine::transform::Matrix4> world;
  BuildQuadWorld(world.ptr(), centre, a, b);
  BindImmediateShaders(kImmediateVertexShader);
  resource::mesh::kUploadGivenWorldViewProjection(world.address());
  geometry::kApplyImmediateMaterialStates();

  const float c = static_cast<float>(vdk::crt::Cos(angle) * size_cos);
  const float s = static_cast<float>(vdk::crt::Sin(angle) * size_sin);
  LockImmediateBufferForAppend(4);
  // Read after the lock, so the index reflects whatever the lock leaves in the count.
  const uint32_t n = kImmediateBatch->count;
  const uint32_t colour = WhiteWithRenderAlpha();
  const float k0 = *image::kZero, k1 = *image::kOne;
  WriteVertex(n + 0, {-s, c, k0}, colour, k1, k0);
  WriteVertex(n + 1, {-c, -s, k0}, colour, k0, k0);
  WriteVertex(n + 2, {s, -c, k0}, colour, k0, k1);
  WriteVertex(n + 3, {c, s, k0}, colour, k1, k1);
  // The second argument is an end index, whereas DrawImmediateTriangles takes a vertex count.
  DrawImmediateQuads(n, n + 4);
  StepPastDrawn(4);
  context.render_mask = saved_flags;
  ReleaseAnimation();
  context.scene = saved_scene;
}
VDK_GUEST_FUNCTION(kDrawRotatedOrientedQuad, DrawRotatedOrientedQuad);

// The beam is a rectangle centred halfway between a and b, spanned by two half axes: one built
// from half the distance, the other from half_width. The view must have a camera, since its cell
// is followed without a check.
void DrawMaterialBeam(uint32_t a, uint32_t b, uint32_t material, float half_width, uint32_t view,
                      float u_first, float v_a, float u_second, float v_b) {
  vdk::guest::Enter(kDrawMaterialBeam);
  core::RenderContext& context = CurrentContext();
  PinAnimation();
  context.scene = 0;
  kFlushImmediateBatch();

  vdk::guest::StackLocal<engine::transform::Transform> inverse;
  const vdk::GuestPtr<core::RenderView> v{view};
  const vdk::GuestPtr<vdk::be_ptr<core::Camera>> cell = v->camera_cell;
  const vdk::GuestPtr<core::Camera> camera = *cell;
  engine::transform::kInvertTransform(inverse.ptr(), camera.Field(&core::Camera::transform));

  const Point3 pa = ReadPoint(a), pb = ReadPoint(b);
  const Point3 d = Sub(pb, pa);
  vdk::guest::StackLocal<engine::transform::Vector3> direction;
  direction->x = d.x;
  direction->y = d.y;
  direction->z = d.z;
  const float kh = *image::kHalf;
  // Each fused step rounds once, so a separate multiply and add could change the last bits of the
  // midpoint and the length.
  const Point3 mid{vdk::ppc::Fmadd(d.x, kh, pa.x), vdk::ppc::Fmadd(d.y, kh, pa.y),
                   vdk::ppc::Fmadd(d.z, kh, pa.z)};
  const float length = std::sqrt(vdk::ppc::Fmadd(d.z, d.z, vdk::ppc::Fmadd(d.y, d.y, d.x * d.x)));
  geometry::kComputeNormalizedAxes(inverse.address(), direction.address(), half_width, length * kh);
  // The axes come back in shared globals, so they are copied into host points before later calls
  // can overwrite them.
  const Point3 along = ReadAxis(geometry::kSpriteAxisUp);
  const Point3 across = ReadAxis(geometry::kSpriteAxisRight);

  PinAnimation();
  context.draw_material = material;
  const uint32_t saved_flags = context.render_mask;
  context.render_mask = kBeamFlags;
  context.render_flags = kBeamFlags;
  context.draw_material = material;
  // A lasting change of the material (a missing one has no flag word).
  if (material != 0) {
    // A later DrawRotatedOrientedQuad with this material reads these flags as its own mask and
    // render flags.
    vdk::GuestPtr<geometry::Material>(material)->render_flags = context.render_flags;
  }
  context::kOpenInstanceLightList();
  const uint32_t saved_scene = context.scene;
  context.scene = 0;
  kPrepareImmediateMaterial();
  // Tested only after the material has been prepared; the two extra state calls are made for
  // translucent draws alone.
  if ((context.draw_flags & kTranslucentBit) != 0) {
    geometry::kApplyContextStateFlag();
    geometry::kApplyMaterialRenderStates();
  }
  resource::mesh::kUploadViewProjection();

  LockImmediateBufferForAppend(kBeamRoom);
  const uint32_t n = kImmediateBatch->count;
  // With mid (0, 5, 0), across (1, 0, 0) and along (0, 5, 0), first is (-1, 0, 0) and third is (1,
  // 10, 0). They are the ends of the diagonal both triangles share; computing each once gives the
  // triangles identical corners there, so no crack can open.
  const Point3 first = Sub(Sub(mid, across), along);
  const Point3 third = Add(mid, Add(along, across));
  WriteVertex(n + 0, first, kOpaqueWhite, u_first, v_a);
  WriteVertex(n + 1, Sub(Add(mid, across), along), kOpaqueWhite, u_second, v_a);
  WriteVertex(n + 2, third, kOpaqueWhite, u_second, v_b);
  WriteVertex(n + 3, first, kOpaqueWhite, u_first, v_a);
  WriteVertex(n + 4, third, kOpaqueWhite, u_second, v_b);
  WriteVertex(n + 5, Add(Sub(mid, across), along), kOpaqueWhite, u_first, v_b);
  // The two triangles are first, second, third and first, third, fourth. v_a lies on the edge at
  // minus along and v_b on the edge at plus along, while u_first and u_second run across the beam.
  DrawImmediateTriangles(n, kBeamVertices);
  StepPastDrawn(kBeamVertices);
  context.render_mask = saved_flags;
  ReleaseAnimation();
  context.scene = saved_scene;
}
VDK_GUEST_FUNCTION(kDrawMaterialBeam, DrawMaterialBeam);

// No vertices are written here. The outcome depends on the prepared material: without the
// translucent bit nothing more is set up, with it the quad is either recorded or has its light
// list and material states applied. The corners are used only when the quad is recorded. The
// current material and render_mask keep the values set here.
void QueueMaterialQuad(uint32_t /*unused*/, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                       uint32_t material) {
  vdk::guest::Enter(kQueueMaterialQuad);
  core::RenderContext& context = CurrentContext();
  PinAnimation();
  context.draw_material = material;
  context.render_mask = kBeamFlags;
  kPrepareImmediateMaterial();
  if ((context.draw_flags & kTranslucentBit) == 0) {
    kEffectQuadDone();
  } else if (*kEffectImmediateDrawFlag == 0) {
    // The packed colour is taken from the context after the material was prepared, and is handed
    // over with the corner addresses.
    kQueueDeferredQuad(c0, c1, c2, c3, material, context.packed_colour);
  } else {
    context::kOpenInstanceLightList();
    geometry::kApplyMaterialRenderStates();
    kEffectQuadDone();
  }
  ReleaseAnimation();
}
VDK_GUEST_FUNCTION(kQueueMaterialQuad, QueueMaterialQuad);

}  // namespace tavo::render::passes
