// Scene primitives drawn at once after the immediate batch's run: a textured triangle of three
// points with a material, and the flat square of a point-list item placed by the caller's world
// matrix.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/immediate_batch_internal.h"
#include "render/passes/passes_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::render::passes {
namespace {

// Two bits, 0x400 and 0x8, cleared from the render mask while the triangle is drawn.
constexpr uint32_t kCullAndColourBits = 0x408;
constexpr uint32_t kTranslucentBit = 0x8000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kTriangleVertices = 3;
// The point-list item's descriptor flags: draw nothing, and white instead of the material's
// colour.
constexpr uint16_t kSpriteHidden = 0x4;
constexpr uint16_t kSpriteWhite = 0x1;

uint32_t WordAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

}  // namespace

// Reads three points of 12 bytes each and three texture pairs of 8 bytes each. The context's mask
// and scene are changed for the draw and put back at the end.
void DrawMaterialTriangle(uint32_t /*view*/, uint32_t points, uint32_t uvs, uint32_t material) {
  vdk::guest::Enter(core::kDrawMaterialTriangle);
  // Whatever the batch still holds must be drawn before the material and flags change and before
  // this triangle takes slots in the same buffer.
  kFlushImmediateBatch();
  core::RenderContext& context = CurrentContext();
  context.draw_material = material;
  const uint32_t saved_flags = context.render_mask;
  context.render_mask = saved_flags & ~kCullAndColourBits;
  context.render_flags = context.render_mask;
  // Works on the context, so the material and the reduced flags have to be in place first.
  kPrepareImmediateMaterial();
  if ((context.draw_flags & kTranslucentBit) != 0) geometry::kApplyMaterialRenderStates();
  const uint32_t saved_scene = context.scene;
  context.scene = 0;
  resource::mesh::kUploadViewProjection();
  LockImmediateBufferForAppend(4);
  const uint32_t n = kImmediateBatch->count;
  for (uint32_t i = 0; i < kTriangleVertices; ++i) {
    // The two zeros only fill the texture coordinates until the words are copied below.
    WriteVertexCopied(n + i, points + 12 * i, kOpaqueWhite, 0.0f, 0.0f);
    const auto uv = ImmediateVertexAt(n + i).Field(&ImmediateVertex::u).As<vdk::be_u32>();
    // Copied as words, so the bits arrive unchanged with no float conversion. Vertex 2 takes its
    // pair from bytes 16 and 20.
    uv[0] = WordAt(uvs + 8 * i);
    uv[1] = WordAt(uvs + 8 * i + 4);
  }
  DrawImmediateTriangles(n, kTriangleVertices);
  context.render_mask = saved_flags;
  StepPastDrawn(kTriangleVertices);
  context.scene = saved_scene;
}
VDK_GUEST_FUNCTION(core::kDrawMaterialTriangle, DrawMaterialTriangle);

void DrawPointSprite(uint32_t /*unused*/, uint32_t list, uint32_t item, uint32_t world) {
  vdk::guest::Enter(kDrawPointSprite);
  // Comes before the early returns, so the batch is drawn even when the item turns out to show
  // nothing.
  kFlushImmediateBatch();
  const uint32_t descriptor = WordAt(item);
  if (descriptor == 0) return;
  // A descriptor without a flags word has nothing to draw either.
  const uint32_t flags_word = WordAt(descriptor + 4);
  if (flags_word == 0) return;
  const uint16_t flags = vdk::guest::At<vdk::be_u16>(flags_word);
  if ((flags & kSpriteHidden) != 0) return;
  const int16_t index = vdk::guest::At<vdk::be_s16>(item + 0x28);
  // The index is signed and widened before scaling: 5 gives 60 bytes past the first point, and -1
  // wraps to 12 bytes before it.
  const uint32_t point = WordAt(list) + 12 * static_cast<uint32_t>(static_cast<int32_t>(index));
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  const uint32_t matrix = context.Field(&core::RenderContext::world_matrix).address();
  // The point, put through the context's world matrix, lands 48 bytes into the caller's matrix, at
  // the start of its fourth row. This writes to the caller's memory and must precede the upload,
  // which sends that matrix.
  kTransformPointByMatrix(point, matrix, world + 0x30);
  resource::mesh::kUploadGivenWorldViewProjection(world);
  LockImmediateBufferForAppend(4);
  const uint32_t n = kImmediateBatch->count;
  const uint32_t sizes = WordAt(descriptor + 0xC);
  // Half extents along x and z. With 2 and 3 the corners are (-2, 0, -3), (2, 0, -3), (2, 0, 3)
  // and (-2, 0, 3), a flat rectangle of 4 by 6 around the point.
  const float s0 = vdk::guest::At<vdk::be_f32>(sizes), s1 = vdk::guest::At<vdk::be_f32>(sizes + 4);
  const uint32_t colour =
      (flags & kSpriteWhite) != 0 ? kOpaqueWhite : uint32_t{context->packed_colour};
  const float k0 = *image::kZero, k1 = *image::kOne;
  WriteVertex(n + 0, {-s0, k0, -s1}, colour, k1, k0);
  WriteVertex(n + 1, {s0, k0, -s1}, colour, k0, k0);
  WriteVertex(n + 2, {s0, k0, s1}, colour, k0, k1);
  WriteVertex(n + 3, {-s0, k0, s1}, colour, k1, k1);
  BindImmediateShaders(kImmediateVertexShader);
  // Takes the first vertex and the one past the last, where DrawImmediateTriangles takes a first
  // vertex and a count.
  DrawImmediateQuads(n, n + 4);
  StepPastDrawn(4);
}
VDK_GUEST_FUNCTION(kDrawPointSprite, DrawPointSprite);

}  // namespace tavo::render::passes
