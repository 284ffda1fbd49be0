// The immediate single draws: a quad placed by a centre and two axes, and a pair of triangles of
// six corners, each written after the batch's run, drawn at once and stepped over, so that the
// batch is empty again afterwards.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "render/context/context_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/colour_bytes.h"
#include "render/passes/immediate_batch_internal.h"
#include "render/passes/passes_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;
using engine::transform::Matrix4;

constexpr uint32_t kQuadVertices = 4;
constexpr uint32_t kPairVertices = 6;
// The room the triangle pair asks for.
constexpr uint32_t kPairRoom = 12;
// The quad goes to the other buffer once count + 4 passes this: from count 7995 on, a vertex
// before the reservation's limit.
constexpr uint32_t kQuadRoomLimit = kImmediateBufferVertices - 2;
constexpr uint32_t kStreamMask = 1;
// Every render flag but 0x400: the state code draws without face culling.
constexpr uint32_t kNoCullFlags = ~geometry::kMaterialRenderCull;

core::RenderContext& Context() {
  return *vdk::GuestPtr<core::RenderContext>(*core::kRenderContextPointer);
}

// Reads the raw bits, so a float copied through here keeps its exact pattern.
uint32_t Word(uint32_t address, uint32_t i) {
  return vdk::guest::At<vdk::be_u32>(address + 4 * i);
}
float Float(uint32_t address, uint32_t i) {
  return vdk::guest::At<vdk::be_f32>(address + 4 * i);
}

void SetVertex(vdk::GuestPtr<ImmediateVertex> v, float x, float y, float z, uint32_t colour,
               float u, float tv) {
  v->x = x;
  v->y = y;
  v->z = z;
  v->colour = colour;
  v->u = u;
  v->v = tv;
}

}  // namespace

// Rows 0 and 1 are the axes, row 2 their cross product and row 3 the centre, so a local point (x,
// y, 0) lands at centre + x * a + y * b. The axes are not normalised: their lengths scale the
// quad.
void BuildQuadWorld(vdk::GuestPtr<Matrix4> world, uint32_t centre, uint32_t a, uint32_t b) {
  const vdk::GuestPtr<vdk::be_u32> w(world.address());
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  const uint32_t one = vdk::guest::At<vdk::be_u32>(image::kOne.address());
  for (uint32_t i = 0; i < 3; ++i) {
    w[i] = Word(a, i);
    w[4 + i] = Word(b, i);
    w[12 + i] = Word(centre, i);
  }
  const float ax = Float(a, 0), ay = Float(a, 1), az = Float(a, 2);
  const float bx = Float(b, 0), by = Float(b, 1), bz = Float(b, 2);
  // Row 2 is a cross b: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). The second product is rounded
  // alone before the fused step, so swapping the products can change the last bit.
  world->m[8] = vdk::ppc::Fmsub(ay, bz, az * by);
  world->m[9] = vdk::ppc::Fmsub(az, bx, ax * bz);
  world->m[10] = vdk::ppc::Fmsub(ax, by, ay * bx);
  w[3] = zero;
  w[7] = zero;
  w[11] = zero;
  w[15] = one;
}

void DrawOrientedQuad(uint32_t centre, uint32_t /*unused_r4*/, uint32_t /*unused_r5*/,
                      uint32_t colour, uint32_t axis_a, uint32_t axis_b, float half_a,
                      float half_b) {
  vdk::guest::Enter(kDrawOrientedQuad);
  // Vertices still waiting in the batch must be drawn before the matrix and shaders change, or
  // they would be drawn with this quad's.
  FlushImmediateBatch();
  vdk::guest::StackLocal<Matrix4> world;
  BuildQuadWorld(world.ptr(), centre, axis_a, axis_b);
  BindImmediateShaders(kImmediateVertexShader);
  resource::mesh::kUploadGivenWorldViewProjection(world.address());
  geometry::kApplyImmediateMaterialStates();
  ImmediateBatch& batch = *kImmediateBatch;
  // A count of 7994 gives 7998 and stays in the current buffer; 7995 gives 7999 and switches.
  if (batch.count + kQuadVertices > kQuadRoomLimit) {
    SwitchImmediateBuffer();
  } else {
    LockImmediateBuffer(kLockNoOverwrite);
  }
  // Read after the lock or switch, so that it belongs to the buffer now current.
  const uint32_t first = batch.count;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const vdk::GuestPtr<ImmediateVertex> v = ImmediateVertexAt(first);
  // Corners are in the quad's own plane and the world matrix places them. Half sizes 2 and 1 give
  // (2, -1), (-2, -1), (-2, 1) and (2, 1), in order around the outline; u is 1 on the positive a
  // side and v is 1 on the positive b side.
  SetVertex(v + 0, half_a, -half_b, zero, colour, one, zero);
  SetVertex(v + 1, -half_a, -half_b, zero, colour, zero, zero);
  SetVertex(v + 2, -half_a, half_b, zero, colour, zero, one);
  SetVertex(v + 3, half_a, half_b, zero, colour, one, one);
  DrawImmediateQuads(first, first + kQuadVertices);
  // Both words move by the same 4, so an empty run stays empty: start and count at 100 both become
  // 104, and a later flush does not draw the quad again.
  batch.count = batch.count + kQuadVertices;
  batch.start = batch.start + kQuadVertices;
}
VDK_GUEST_FUNCTION(kDrawOrientedQuad, DrawOrientedQuad);

void DrawMaterialTrianglePair(uint32_t /*unused_r3*/, uint32_t corner0, uint32_t corner1,
                              uint32_t corner2, float u0, float v0, float u1, float v1,
                              uint32_t corner3, uint32_t corner4, uint32_t corner5, float u2,
                              float v2, float u3, float v3, uint32_t material) {
  vdk::guest::Enter(kDrawMaterialTrianglePair);
  // The flush comes before the material test, so waiting vertices are drawn even when the pair
  // itself is not.
  FlushImmediateBatch();
  // Without a material there is no render-flag word to set nor states to apply.
  if (material == 0) return;
  core::RenderContext& context = Context();
  // The preparation below takes no arguments, so the material and its flags must be in place
  // before it runs.
  context.draw_material = material;
  vdk::GuestPtr<geometry::Material>(material)->render_flags = kNoCullFlags;
  context.render_mask = kNoCullFlags;
  context.render_flags = kNoCullFlags;
  context::kOpenInstanceLightList();
  // The scene stays 0 through the preparation and the draw. A return added between here and the
  // restore at the end would leave it 0 for later drawing.
  const uint32_t saved_scene = context.scene;
  context.scene = 0;
  PrepareImmediateMaterial();
  context.translucent_texture_flag = 1;
  if ((context.draw_flags & core::kDrawDeferred) != 0) {
    geometry::kApplyContextStateFlag();
    geometry::kApplyMaterialRenderStates();
  }
  LockImmediateBufferForAppend(kPairRoom);
  // The alpha byte sits above full white: 0x80 gives 0x80FFFFFF.
  const uint32_t colour = ColourByte(context.render_alpha) << 24 | 0x00FFFFFFu;
  ImmediateBatch& batch = *kImmediateBatch;
  const uint32_t first = batch.count;
  const uint32_t corners[kPairVertices] = {corner0, corner1, corner2, corner3, corner4, corner5};
  // Each triangle takes three corners of its own texture rectangle: (u0, v0), (u1, v0), (u1, v1),
  // then the same pattern from u2, v2, u3 and v3.
  const float us[kPairVertices] = {u0, u1, u1, u2, u3, u3};
  const float vs[kPairVertices] = {v0, v0, v1, v2, v2, v3};
  const vdk::GuestPtr<ImmediateVertex> v = ImmediateVertexAt(first);
  for (uint32_t i = 0; i < kPairVertices; ++i) {
    const vdk::GuestPtr<vdk::be_u32> position((v + i).address());
    for (uint32_t k = 0; k < 3; ++k) position[k] = Word(corners[i], k);
    v[i].colour = colour;
    v[i].u = us[i];
    v[i].v = vs[i];
  }
  const uint32_t device = *core::kRenderDevice;
  const uint32_t buffer = CurrentImmediateBuffer();
  // The buffer has to be unlocked before the device draws from it.
  g::UnlockVertexBuffer(buffer);
  // The corners go in untransformed, so no world matrix is built here, unlike for the oriented
  // quad.
  resource::mesh::kUploadViewProjection();
  g::SetStreamSource(device, 0, buffer, 0, sizeof(ImmediateVertex), kStreamMask);
  BindImmediateShaders(kImmediateVertexShader);
  // Drawn without indices: the six vertices from first on form two separate triangles that share
  // no vertex.
  g::DrawVertices(device, kTriangleList, first, kPairVertices);
  batch.count = batch.count + kPairVertices;
  batch.start = batch.start + kPairVertices;
  context.scene = saved_scene;
}
VDK_GUEST_FUNCTION(kDrawMaterialTrianglePair, DrawMaterialTrianglePair);

}  // namespace tavo::render::passes
