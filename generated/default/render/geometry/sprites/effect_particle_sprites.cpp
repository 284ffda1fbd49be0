// The effect particle drawers (axial, facing and oriented quads appended to the open sprite
// batch), the sprite camera and axes they and the other sprite drawers share, and the effect
// material's per-frame update.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/sprites/sprite_batch_internal.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::render::geometry {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;

vdk::GuestPtr<core::RenderContext> Context() {
  return *core::kRenderContextPointer;
}

// Records in an array of count records of stride bytes from base that lie below the end of the
// 32-bit address space.
uint32_t BoundedCount(uint32_t base, uint32_t count, uint32_t stride) {
  // Worked in 64 bits because 2^32 does not fit in 32. With base 0xFFFFFF00 and a stride of 64 the
  // room is 256 bytes, so a count of 10 is cut to 4.
  const uint64_t room = (uint64_t{1} << 32) - base;
  const uint64_t most = room / stride;
  return count < most ? count : static_cast<uint32_t>(most);
}

void Scaled(const float (&v)[3], float s, float (&out)[3]) {
  for (uint32_t k = 0; k < 3; ++k) out[k] = v[k] * s;
}

void MatrixRow(const Transform& t, uint32_t row, float (&out)[3]) {
  for (uint32_t k = 0; k < 3; ++k) out[k] = t.matrix.m[4 * row + k];
}

// The x square is rounded on its own, then y and z are added by multiply-add in that order.
// Regrouping the terms can change the last bits of the result.
float SumOfSquares(float x, float y, float z) {
  return vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x));
}

// The axes of a drawer whose particles all share the half-axes a and b.
auto SameAxes(const float (&a)[3], const float (&b)[3]) {
  // The axes are captured by value, so the callable does not depend on the caller's arrays. The
  // particle argument is there only to fit the signature AppendParticles calls.
  return [a = Vector(a), b = Vector(b)](const EffectParticle&, __m128& qa, __m128& qb) {
    qa = a;
    qb = b;
  };
}

// Appends one white quad per visible particle and draws them; nothing when no buffer is open.
template <typename Particle, typename Axes>
void AppendParticles(uint32_t particles, uint32_t count, Axes axes) {
  if (*kSpriteWritePointer == 0) return;
  {
    // The inner scope matters: the writer stores the write pointer and counts back only when it is
    // destroyed, and the flush after the scope needs those values.
    SpriteQuadWriter writer;
    const uint32_t n = BoundedCount(particles, count, sizeof(Particle));
    const vdk::GuestPtr<Particle> records(particles);
    for (uint32_t i = 0; i < n; ++i) {
      const Particle& p = records[static_cast<int32_t>(i)];
      // Tested before a quad is taken, so a hidden particle uses no room in the buffer.
      if (p.hidden != 0) continue;
      SpriteQuad* quad = writer.Next();
      // The remaining particles are dropped for this call, while the quads already written are
      // still flushed.
      if (quad == nullptr) break;  // the buffer is full
      __m128 a, b;
      axes(p, a, b);
      // The opacity is truncated, not rounded: 127.9 gives the alpha byte 127 and the colour
      // 0x7FFFFFFF. Only the low byte is kept, so 256 would give alpha 0.
      writer.Write(*quad, CentredQuad(LoadPadded(p.position), a, b), WhiteWithAlpha(p.alpha));
    }
  }
  FlushSpriteBatch();
}

}  // namespace

// The camera is reached through the view's camera cell, a pointer to a pointer, so both levels
// must be valid. Its address is also recorded in the batch words, and out receives the inverse of
// its transform.
void PrepareSpriteCamera(uint32_t out, uint32_t view) {
  vdk::guest::Enter<"PrepareSpriteCamera">();
  const vdk::GuestPtr<core::RenderView> v(view);
  const vdk::GuestPtr<vdk::be_ptr<core::Camera>> cell = v->camera_cell;
  const vdk::GuestPtr<core::Camera> camera = *cell;
  kSpriteBatchWords->camera = camera.address();
  engine::transform::kInvertTransform(vdk::GuestPtr<Transform>(out),
                                      camera.Field(&core::Camera::transform));
}

// The up axis is the given direction at length height. The right axis is perpendicular to both
// that direction and the transformed forward axis, at length width. The direction must be neither
// zero nor parallel to the forward axis, because both lengths are used as divisors. The results
// replace the shared sprite axes.
void ComputeNormalizedAxes(uint32_t transform, uint32_t direction, float width, float height) {
  vdk::guest::Enter(kComputeNormalizedAxes);
  vdk::guest::StackLocal<Vector3> depth;
  depth->x = *image::kZero;
  depth->y = *image::kZero;
  depth->z = *kSpriteForwardAxis;
  // The vector is transformed in place, the same record being source and destination.
  engine::transform::kTransformDirection(depth.ptr(), vdk::GuestPtr<Transform>(transform),
                                         depth.ptr());
  const Vector3& u = vdk::guest::At<Vector3>(direction);
  const float one = *image::kOne;
  const float ux = u.x, uy = u.y, uz = u.z;
  const float s = one / std::sqrt(SumOfSquares(ux, uy, uz));
  const float n[3] = {ux * s, uy * s, uz * s};
  const float d[3] = {depth->x, depth->y, depth->z};
  // The cross product of direction and depth. For a direction of (0, 2, 0) and a depth of (0, 0,
  // 1), n is (0, 1, 0) and c is (1, 0, 0); width 3 and height 5 then give right (3, 0, 0) and up
  // (0, 5, 0).
  const float c[3] = {n[1] * d[2] - n[2] * d[1], n[2] * d[0] - n[0] * d[2],
                      n[0] * d[1] - n[1] * d[0]};
  // A second normalization is needed because the cross product shortens as the two vectors come
  // closer to parallel.
  const float t = one / std::sqrt(SumOfSquares(c[0], c[1], c[2]));
  Vector3& up = *kSpriteAxisUp;
  up.x = n[0] * height;
  up.y = n[1] * height;
  up.z = n[2] * height;
  Vector3& right = *kSpriteAxisRight;
  right.x = (c[0] * t) * width;
  right.y = (c[1] * t) * width;
  right.z = (c[2] * t) * width;
}
VDK_GUEST_FUNCTION(kComputeNormalizedAxes, ComputeNormalizedAxes);

// A material with fewer than two frames skips the animation step and leaves the context's draw
// material alone. The texture is read after the update, so a change the update makes to stage 0 is
// what the caller gets.
uint32_t UpdateMaterialAndGetTexture(uint32_t material) {
  vdk::guest::Enter(kUpdateMaterialAndGetTexture);
  if (material == 0) return 0;
  if (SpriteMaterialFrameCount(material) >= 2) {
    Context()->draw_material = material;
    kUpdateMaterialAnimation(material);
  }
  return SpriteMaterialTexture(material);
}
VDK_GUEST_FUNCTION(kUpdateMaterialAndGetTexture, UpdateMaterialAndGetTexture);

void EffectNoUpdate() {
  vdk::guest::Enter(kEffectNoUpdate);
}
VDK_GUEST_FUNCTION(kEffectNoUpdate, EffectNoUpdate);

// Returns the same 0 that UpdateMaterialAndGetTexture gives for no material.
uint32_t EffectNoTexture() {
  vdk::guest::Enter<"EffectNoTexture">();
  return 0;
}

// One pair of axes, taken from the first particle's direction, serves the whole array. That record
// is read before count is looked at, so particles must point to a readable record even when count
// is 0.
void DrawAxialParticleSprites(uint32_t view, uint32_t particles, uint32_t count,
                              uint32_t material, float width, float height) {
  vdk::guest::Enter(kDrawAxialParticleSprites);
  Context()->draw_material = material;
  kSpriteBatchWords->axial_sprite_count = count;
  BindSpriteShaders();
  resource::mesh::kUploadViewProjection();
  kApplyImmediateMaterialStates();
  // This makes the buffers but does not lock them. Quads are appended only if the batch was
  // already opened and the write pointer is set.
  EnsureSpriteBuffers(/*renew_material=*/false);
  EnsureSpriteBatchMaterial();
  vdk::guest::StackLocal<Transform> inverse;
  PrepareSpriteCamera(inverse.address(), view);
  ComputeNormalizedAxes(inverse.address(),
                        vdk::GuestPtr<EffectParticle>(particles)
                            .Field(&EffectParticle::direction)
                            .address(),
                        width, height);
  float a[3], b[3];
  // CentredQuad adds and subtracts these axes around the centre, so a quad spans twice width by
  // twice height.
  Load(*kSpriteAxisRight, a);
  Load(*kSpriteAxisUp, b);
  AppendParticles<EffectParticle>(particles, count, SameAxes(a, b));
}
VDK_GUEST_FUNCTION(kDrawAxialParticleSprites, DrawAxialParticleSprites);

// Unlike the axial drawer, this one binds no shaders, uploads no matrices and makes no buffers, so
// it relies on the opened batch for them. Its axes are kept in locals and the shared sprite axes
// are left untouched.
void DrawFacingParticleSprites(uint32_t view, uint32_t particles, uint32_t count,
                               uint32_t material, float width, float height) {
  vdk::guest::Enter(kDrawFacingParticleSprites);
  Context()->draw_material = material;
  kApplyImmediateMaterialStates();
  vdk::guest::StackLocal<Transform> inverse;
  PrepareSpriteCamera(inverse.address(), view);
  float row0[3], row1[3], a[3], b[3];
  // Rows 0 and 1 of the inverted camera transform turn every quad parallel to the view plane,
  // whatever the particle's position.
  MatrixRow(*inverse, 0, row0);
  MatrixRow(*inverse, 1, row1);
  Scaled(row0, width, a);
  Scaled(row1, height, b);
  AppendParticles<EffectParticle>(particles, count, SameAxes(a, b));
}
VDK_GUEST_FUNCTION(kDrawFacingParticleSprites, DrawFacingParticleSprites);

// Each particle carries its own two axes, so no camera is prepared and the camera recorded in the
// batch words stays as it was.
void DrawOrientedParticleSprites(uint32_t view, uint32_t particles, uint32_t count,
                                 uint32_t material, float width, float height) {
  vdk::guest::Enter(kDrawOrientedParticleSprites);
  (void)view;
  (void)width;
  (void)height;
  Context()->draw_material = material;
  kApplyImmediateMaterialStates();
  AppendParticles<OrientedEffectParticle>(
      particles, count, [](const OrientedEffectParticle& p, __m128& qa, __m128& qb) {
        // The stored axes are used unscaled as half-axes: an axis_a of length 4 gives an edge of
        // length 8.
        qa = LoadPadded(p.axis_a);
        qb = LoadPadded(p.axis_b);
      });
}
VDK_GUEST_FUNCTION(kDrawOrientedParticleSprites, DrawOrientedParticleSprites);

}  // namespace tavo::render::geometry
