// The GPU skinning pass: the bone palette uploaded as vertex-shader constants and the mesh drawn
// with the skinning shader; after the frame's skinned draws, one grey multiplied screen quad.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/helper_math.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "image_constants.h"
#include "render/core/device/device_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
using render::geometry::kRenderStateCache;
using render::parameters::kRenderParameterBlocks;

constexpr uint32_t kStreamMask = 1;
constexpr uint32_t kTransformRegister = 0;
// The transform's four registers take 0 to 3, so the palette starts directly after them.
constexpr uint32_t kPaletteRegister = 4;
constexpr uint32_t kQuadVertices = 4;

}  // namespace

void SetScreenVertex(vdk::GuestPtr<SkinQuadVertex> out, float x, float y, float z, float w,
                     uint32_t colour) {
  vdk::guest::Enter<"SetScreenVertex">();
  out->x = x;
  out->y = y;
  out->z = z;
  out->w = w;
  out->colour = colour;
}

// Three flag tests come first, and the pass flag is raised only once all have passed, so a refused
// mesh does not cause a screen quad by itself. Constants, shaders, declaration and buffers must
// all be bound before the draw at the end.
void DrawGpuSkinnedMesh(vdk::GuestPtr<SkinnedMesh> mesh, uint32_t /*scratch*/,
                        vdk::GuestPtr<InstanceConstantBlock> block) {
  vdk::guest::Enter<"DrawGpuSkinnedMesh">();
  const RenderMesh& base = mesh->level3.level1;
  if ((base.described_flags & kDescribedSkinGpu) == 0) return;
  if ((base.state_flags & kStateSkinGpu) == 0) return;
  if ((mesh->flags & kFlagByteHigh) == 0) return;
  *kSkinPassFlag = 1;
  const uint32_t device = *render::core::kGameDevice;
  // The transform's transpose goes up from a temporary; the shared block keeps its matrix.
  vdk::guest::StackLocal<g::MatrixRecord> transposed;
  // After the transpose each register holds one column of the row-major matrix, so the shader can
  // form each output component as one dot product.
  g::MatrixTranspose(transposed.ptr(),
                     g::MatrixPtr(*kSharedRenderStateBlock + kSkinPassTransformOffset));
  g::SetVertexShaderConstantF(device, kTransformRegister, transposed.address(), 4);
  // The palette goes up packed, just as the block stores it, while the processor path takes
  // expanded matrices. The block's palette must be filled before this call.
  g::SetVertexShaderConstantF(device, kPaletteRegister,
                              block.Field(&InstanceConstantBlock::bone_palette).address(),
                              kPaletteRegisters);
  const uint32_t shader = kRenderParameterBlocks->vertex_shaders.slot[kSkinPassVertexShader];
  g::SetVertexShader(device, shader);
  // The cache is written along with the device so that it keeps naming the shader really bound;
  // change both together.
  kRenderStateCache->vertex_shader = shader;
  g::SetPixelShader(device, 0);
  kRenderStateCache->pixel_shader = 0;
  g::SetVertexDeclaration(device,
                          kRenderParameterBlocks->vertex_declarations.slot[kSkinPassDeclaration]);
  g::SetStreamSource(device, 0, base.vertex_buffer, 0, base.vertex_stride, kStreamMask);
  g::SetIndices(device, base.index_buffer);
  // Three indices per face: 100 faces draw 300 indices.
  g::DrawIndexedVertices(device, g::primitive::kTriangleList, 0, 0, 3 * base.face_count);
}

// Many skinned draws give one quad, since the flag is only tested here and is lowered after the
// draw.
void DrawSkinPassScreenQuad() {
  vdk::guest::Enter<"DrawSkinPassScreenQuad">();
  if (*kSkinPassFlag == 0) return;
  const float zero = *tavo::image::kZero;
  const float one = *tavo::image::kOne;
  const float height = *kSkinQuadHeight;
  const float width = *kSkinQuadWidth;
  vdk::guest::StackLocal<SkinQuadVertex[kQuadVertices]> quad;
  const auto vertices = quad.ptr().As<SkinQuadVertex>();
  // The order matters for the strip: triangles 0-1-2 and 1-2-3 share the diagonal from (0, 0) to
  // (width, height) and together cover the rectangle.
  SetScreenVertex(vertices + 0, zero, height, zero, one, kSkinQuadColour);
  SetScreenVertex(vertices + 1, zero, zero, zero, one, kSkinQuadColour);
  SetScreenVertex(vertices + 2, width, height, zero, one, kSkinQuadColour);
  SetScreenVertex(vertices + 3, width, zero, zero, one, kSkinQuadColour);
  const uint32_t device = *render::core::kGameDevice;
  g::SetRenderState(device, g::rs::kDepthEnable, 0);
  // With these two factors the result is destination times source colour, so a source channel of
  // 0.5 halves what is on screen and the quad can only darken.
  g::SetRenderState(device, g::rs::kSourceBlend, render::geometry::kBlendZero);
  g::SetRenderState(device, g::rs::kDestinationBlend, render::geometry::kBlendSourceColour);
  g::SetRenderState(device, g::rs::kStencilReference, 0);
  // The reference is the left operand: 0 < stored value, so a stencil test passes just where the
  // stencil is not zero.
  g::SetRenderState(device, g::rs::kStencilFunction, g::cmp::kLess);
  // Without culling, the winding of the strip's corners does not matter.
  g::SetRenderState(device, g::rs::kCullMode, render::geometry::kCullNone);
  g::SetPixelShader(device, 0);
  kRenderStateCache->pixel_shader = 0;
  // The vertices are read straight from the stack array, 4 x 20 = 80 bytes, with no vertex buffer
  // bound for them.
  g::DrawVerticesFromMemory(device, g::primitive::kTriangleStrip, kQuadVertices, vertices.address(),
                            sizeof(SkinQuadVertex));
  *kSkinPassFlag = 0;
}

}  // namespace tavo::resource::mesh
