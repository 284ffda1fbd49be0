// One textured quad on the screen with a material (its culling turned off), and the snapshot
// material's quad over view 0.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/device_records.h"
#include "render/core/screen_pass_records.h"
#include "render/core/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/text_records.h"

namespace tavo::render::geometry {

namespace {
// Every flag but 0x400: the state code then draws without face culling.
constexpr uint32_t kScreenQuadFlags = ~uint32_t{0x400};
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kQuadZ = 0.0f;
constexpr float kQuadW = 1.0f;

// The quad as the draw reads it from memory: four vertices, then the six 16-bit indices.
struct MaterialQuad {
  core::ScreenQuadVertex vertices[core::kScreenQuadVertices];
  vdk::be_u16 indices[core::kScreenQuadIndices];
};
}  // namespace

void DrawScreenQuad(uint32_t view, ScreenQuadPairs pairs, uint32_t material) {
  vdk::guest::Enter<"DrawScreenQuad">();
  (void)view;
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  context->draw_material = material;
  if (material != 0) vdk::GuestPtr<Material>(material)->render_flags = kScreenQuadFlags;
  context->draw_flags = kScreenQuadFlags;
  context->render_flags = kScreenQuadFlags;
  kApplyImmediateMaterialStates();
  vdk::guest::StackLocal<MaterialQuad> quad;
  const vdk::GuestPtr<MaterialQuad> q = quad.ptr();
  // Vertices 0..3 at (x1, y0), (x0, y0), (x0, y1), (x1, y1), each with its corner's coordinates.
  const float xs[core::kScreenQuadVertices] = {pairs.second[0], pairs.first[0], pairs.first[0],
                                               pairs.second[0]};
  const float ys[core::kScreenQuadVertices] = {pairs.first[1], pairs.first[1], pairs.second[1],
                                               pairs.second[1]};
  const float us[core::kScreenQuadVertices] = {pairs.fourth[0], pairs.third[0], pairs.third[0],
                                               pairs.fourth[0]};
  const float vs[core::kScreenQuadVertices] = {pairs.third[1], pairs.third[1], pairs.fourth[1],
                                               pairs.fourth[1]};
  for (uint32_t i = 0; i < core::kScreenQuadVertices; ++i) {
    core::ScreenQuadVertex& v = q->vertices[i];
    v.x = xs[i];
    v.y = ys[i];
    v.z = kQuadZ;
    v.w = kQuadW;
    v.colour = kOpaqueWhite;
    v.uv[0][0] = us[i];
    v.uv[0][1] = vs[i];
  }
  static constexpr uint16_t kIndices[core::kScreenQuadIndices] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < core::kScreenQuadIndices; ++i) q->indices[i] = kIndices[i];
  namespace g = vdk::graphics;
  g::DrawIndexedFromMemory(*core::kRenderDevice, g::primitive::kTriangleList, 0,
                           core::kScreenQuadVertices, core::kScreenQuadIndices,
                           vdk::guest::AddressOf(&q->indices[0]), g::index_format::k16Bit,
                           q.address(), sizeof(core::ScreenQuadVertex));
}

void DrawViewQuad(uint32_t context, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                  int32_t f) {
  vdk::guest::Enter<"DrawViewQuad">();
  (void)context;
  vdk::guest::StackLocal<core::RenderView> view;
  core::kCopyRenderView(0, 0, view.address());
  ScreenQuadPairs pairs{};
  pairs.first[0] = static_cast<float>(c);
  pairs.first[1] = static_cast<float>(e);
  pairs.second[0] = static_cast<float>(d);
  pairs.second[1] = static_cast<float>(f);
  pairs.third[0] = static_cast<float>(a) * kQuadTexelScale;
  pairs.third[1] = 0.0f;
  pairs.fourth[0] = static_cast<float>(b) * kQuadTexelScale;
  pairs.fourth[1] = 0.0f;
  DrawScreenQuad(view.address(), pairs, kSharedTextureGlobals->material);
}

}  // namespace tavo::render::geometry
