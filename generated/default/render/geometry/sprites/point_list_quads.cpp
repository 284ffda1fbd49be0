// The point-list effect: a camera-facing sprite per active point, then two fins per active point
// that rise from the point's base segment and spread to both sides of its direction, with a
// height drawn at random on every call.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>

#include "engine/transform/transform_records.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/sprites/sprite_batch_internal.h"

namespace tavo::render::geometry {

namespace {

using engine::transform::Transform;

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// Makes the material current, applies its states and opens the batch; false when the opener
// found no buffer (the pass then writes and draws nothing).
bool BeginPass(uint32_t material) {
  (*core::kRenderContextPointer)->draw_material = material;
  kApplyImmediateMaterialStates();
  OpenSpriteBatch();
  return *kSpriteWritePointer != 0;
}

uint32_t RecordsInAddressSpace(uint32_t records, uint32_t count) {
  const uint64_t most = ((uint64_t{1} << 32) - records) / sizeof(EffectPointRecord);
  return count < most ? count : static_cast<uint32_t>(most);
}

void DrawSprites(vdk::GuestPtr<Transform> inverse, vdk::GuestPtr<EffectPointRecord> records,
                 uint32_t n, float size1, float size2) {
  float r[3], u[3];
  for (uint32_t k = 0; k < 3; ++k) {
    r[k] = inverse->matrix.m[k] * size1;
    u[k] = inverse->matrix.m[4 + k] * size2;
  }
  const __m128 right = Vector(r), up = Vector(u);
  SpriteQuadWriter writer;
  for (uint32_t i = 0; i < n; ++i) {
    const EffectPointRecord& record = records[static_cast<int32_t>(i)];
    if (record.active == 0) continue;
    SpriteQuad* quad = writer.Next();
    if (quad == nullptr) break;  // the buffer is full
    writer.Write(*quad, CentredQuad(LoadPadded(record.position), right, up), kOpaqueWhite);
  }
}

// The fin pair of one point: both rise from p - a .. p + a to the height h, one leaning by +o,
// the other by -o.
void AppendFins(SpriteQuadWriter& writer, const EffectPointRecord& record, float size1) {
  const float axis = *kSpriteForwardAxis;
  const float zero = *image::kZero;
  float p[3], a_unit[3], d[3];
  Load(record.position, p);
  Load(record.half_extent, a_unit);
  Load(record.direction, d);
  float a[3];
  for (uint32_t k = 0; k < 3; ++k) a[k] = size1 * a_unit[k];
  const float spread = kFinSpreadFactor * size1;
  const float o[3] = {spread * (d[1] * axis - d[2] * zero), spread * (d[2] * zero - d[0] * axis),
                      spread * (d[0] * zero - d[1] * zero)};
  const float low = size1 * axis;
  const float h = low + static_cast<float>(vdk::crt::Rand()) * (size1 - size1 * axis) *
                            *kEffectRandScale;
  const float lift[3] = {0.0f, 0.0f, h};
  for (const float side : {1.0f, -1.0f}) {
    SpriteQuad* quad = writer.Next();
    if (quad == nullptr) return;  // the buffer is full
    QuadCorners q;
    for (uint32_t k = 0; k < 3; ++k) {
      q.p[0][k] = p[k] - a[k];
      q.p[1][k] = p[k] + a[k];
      q.p[2][k] = side > 0 ? p[k] + a[k] + o[k] + lift[k] : p[k] + a[k] - o[k] + lift[k];
      q.p[3][k] = side > 0 ? p[k] - a[k] + o[k] + lift[k] : p[k] - a[k] - o[k] + lift[k];
    }
    writer.Write(*quad, q, kOpaqueWhite);
  }
}

}  // namespace

void DrawPointListQuads(uint32_t view, uint32_t records, uint32_t count, uint32_t fin_material,
                        uint32_t sprite_material, float size1, float size2) {
  vdk::guest::Enter(kDrawPointListQuads);
  const vdk::GuestPtr<EffectPointRecord> points(records);
  const uint32_t n = RecordsInAddressSpace(records, count);
  const bool sprites_open = BeginPass(sprite_material);
  vdk::guest::StackLocal<Transform> inverse;
  PrepareSpriteCamera(inverse.address(), view);
  if (sprites_open) {
    DrawSprites(inverse.ptr(), points, n, size1, size2);
    FlushSpriteBatch();
  }
  if (BeginPass(fin_material)) {
    {
      SpriteQuadWriter writer;
      for (uint32_t i = 0; i < n; ++i) {
        const EffectPointRecord& record = points[static_cast<int32_t>(i)];
        if (record.active == 0) continue;
        if (writer.VertexCount() > kSpriteBatchCapacity - 2 * kQuadVertices) break;
        AppendFins(writer, record, size1);
      }
    }
    FlushSpriteBatch();
  }
}
VDK_GUEST_FUNCTION(kDrawPointListQuads, DrawPointListQuads);

}  // namespace tavo::render::geometry
