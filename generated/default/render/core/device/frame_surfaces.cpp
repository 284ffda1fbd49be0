// The frame surfaces made right after the device: the frame's depth surface in the embedded
// frame memory, the two textures each finished view is copied into, the full-screen quad and the
// shadow map; and the full-screen quad's draw.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/screen/screen_quad_internal.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::core {

namespace {

namespace g = vdk::graphics;

// The depth surface and both copy textures use this fixed size, while the back buffer takes the
// width and height worked out in CreateRenderDevice.
constexpr uint32_t kFrameWidth = 1280;
constexpr uint32_t kFrameHeight = 720;
constexpr uint32_t kShadowMapSize = 1024;

// The declaration of FullScreenQuadVertex: four floats of position, two of texture coordinate.
constexpr uint32_t kFourFloats = 0x001A23A6;
constexpr uint32_t kTwoFloats = 0x002C23A5;
constexpr uint8_t kUsagePosition = 0;
constexpr uint8_t kUsageTexCoord = 5;

// Both copies get the same format, so the depth copy too is created as a colour texture. The
// handle is stored as it comes: a 0 leaves the caller's cell empty, and the next start tries
// again.
uint32_t CopyTexture() {
  return g::CreateTexture(kFrameWidth, kFrameHeight, 1, 1, 0, kFormatArgb8, 0,
                          g::create_type::kTexture);
}

void FillQuad(FrameSurfaceGlobals& s) {
  // The six indices name corners by their place in this table, so its order and that of
  // kFullScreenQuadIndices must change together.
  const float corners[4][2] = {{kQuadX1, kQuadY1}, {kQuadX1, kQuadY2}, {kQuadX2, kQuadY1},
                               {kQuadX2, kQuadY2}};
  // u follows x (the X1 side carries the maximum), v follows y (the Y2 side does).
  const float uv[4][2] = {{kDepthMax, kDepthMin}, {kDepthMax, kDepthMax}, {kDepthMin, kDepthMin},
                          {kDepthMin, kDepthMax}};
  for (uint32_t i = 0; i < 4; ++i) {
    FullScreenQuadVertex& v = s.full_screen_quad[i];
    v.x = corners[i][0];
    v.y = corners[i][1];
    // The depth limits double as plain numbers here and in the uv table: changing either constant
    // would also alter the quad's position and its texture coordinates.
    v.z = kDepthMin;
    v.w = kDepthMax;
    v.u = uv[i][0];
    v.v = uv[i][1];
  }
  for (uint32_t i = 0; i < 6; ++i)
    s.full_screen_quad_indices[i] = kFullScreenQuadIndices[i];
}

// The offsets must match FullScreenQuadVertex. Position starts at byte 0 and holds four 4-byte
// floats, so the texture coordinate starts at 16 and ends at 24. DrawFullScreenQuad passes the
// record's size as the stride.
uint32_t CreateQuadDeclaration() {
  vdk::guest::StackLocal<g::VertexElement[3]> elements;
  g::VertexElement* e = &(*elements)[0];
  e[0].stream = 0;
  e[0].offset = 0;
  e[0].type = kFourFloats;
  e[0].usage = kUsagePosition;
  e[1].stream = 0;
  e[1].offset = 16;
  e[1].type = kTwoFloats;
  e[1].usage = kUsageTexCoord;
  // CreateVertexDeclaration receives an address but no count; this closing element is what tells
  // it where the list ends.
  e[2].stream = g::kEndStream;
  e[2].offset = 0;
  e[2].type = g::kEndType;
  return g::CreateVertexDeclaration(elements.address());
}

}  // namespace

// Needs the device and the back buffer's tiles already counted in edram_tile_cursor, which is why
// CreateRenderDevice calls it last. Each object is made only while its cell is 0.
void CreateFrameSurfaces() {
  vdk::guest::Enter<"CreateFrameSurfaces">();
  FrameSurfaceGlobals& s = *kFrameSurfaceGlobals;
  // A later start-up keeps the surfaces made by the first (they outlive the device); the kept
  // depth surface takes its tiles again.
  const uint32_t tile = kRenderDeviceGlobals->edram_tile_cursor;
  if (s.frame_depth_surface == 0) {
    vdk::guest::StackLocal<g::SurfaceParameters> parameters;
    parameters->tile_base = tile;
    s.frame_depth_surface = g::CreateDepthStencilSurface(
        kFrameWidth, kFrameHeight, kFormatDepth24Stencil8, 0, parameters.address());
  }
  // Whole tiles are counted by plain division, which holds only while the tile's width and height
  // divide 1280 and 720 evenly. Starting from the saved value puts whatever comes next behind the
  // depth surface.
  kRenderDeviceGlobals->edram_tile_cursor =
      tile + (kFrameWidth / kEdramTileWidth) * (kFrameHeight / kEdramTileHeight);
  if (s.screen_copy_source_texture == 0) s.screen_copy_source_texture = CopyTexture();
  if (s.screen_depth_copy_texture == 0) s.screen_depth_copy_texture = CopyTexture();
  // Copied on each start without a zero test, because the back buffer's handle can change with the
  // device.
  s.frame_start_surface = kRenderDeviceGlobals->frame_render_target_surface;
  FillQuad(s);
  if (s.full_screen_quad_declaration == 0) s.full_screen_quad_declaration = CreateQuadDeclaration();
  if (s.aux_render_target == 0) {
    const vdk::GuestPtr<resources::CascadedShadowMap> map(
        vdk::crt::OperatorNew(sizeof(resources::CascadedShadowMap)));
    // The constructor runs only on memory that was obtained. A failed allocation stores 0 below,
    // so a later start tries again.
    if (map) resources::ConstructCascadedShadowMap(map, kShadowMapSize, kShadowMapSize);
    s.aux_render_target = map.address();
  }
}

// Sets only the vertex declaration; shaders, textures and render states are the caller's to set
// first, as RestoreFrameFromCopies does.
void DrawFullScreenQuad() {
  vdk::guest::Enter<"DrawFullScreenQuad">();
  const uint32_t device = *kRenderDevice;
  FrameSurfaceGlobals& s = *kFrameSurfaceGlobals;
  g::SetVertexDeclaration(device, s.full_screen_quad_declaration);
  // Vertices and indices are read straight from the globals' memory, so FillQuad must have run,
  // but no vertex or index buffer is involved.
  g::DrawIndexedFromMemory(device, 4, 0, 4, 6,
                           kFrameSurfaceGlobals.Field(&FrameSurfaceGlobals::full_screen_quad_indices)
                               .address(),
                           g::index_format::k16Bit,
                           kFrameSurfaceGlobals.Field(&FrameSurfaceGlobals::full_screen_quad)
                               .address(),
                           sizeof(FullScreenQuadVertex));
}

// Mode 0 brings back depth and colour; other modes bring back depth alone and leave the target's
// colour untouched.
void RestoreFrameFromCopies(uint32_t mode) {
  vdk::guest::Enter<"RestoreFrameFromCopies">();
  constexpr uint32_t kClearDepthStencil = 0x30;
  constexpr uint32_t kCompareAlways = 7;
  constexpr uint32_t kCompareLessEqual = 3;
  constexpr uint32_t kAllChannels = 0xF;
  constexpr uint32_t kPointFilter = 0;
  // The shader table slots: the full-screen vertex shader, the depth-and-colour and the
  // depth-only restore pixel shaders.
  constexpr uint32_t kRestoreVertexShader = 88 / 4;
  // The slots are written as byte offsets into a table of 4-byte words: 276 / 4 is slot 69, 252 /
  // 4 is slot 63 and 88 / 4 is slot 22.
  constexpr uint32_t kRestoreColourPixelShader = 276 / 4;
  constexpr uint32_t kRestoreDepthPixelShader = 252 / 4;
  const uint32_t device = *kRenderDevice;
  const FrameSurfaceGlobals& s = *kFrameSurfaceGlobals;
  g::SetRenderTarget(device, 0, kRenderDeviceGlobals->frame_render_target_surface);
  g::SetDepthStencilSurface(device, s.frame_depth_surface);
  g::Clear(device, 0, 0, kClearDepthStencil, 0, kDepthMax, 0, 0);
  BindStageTexture(device, 0, s.screen_depth_copy_texture);
  // Point sampling keeps each depth texel unmixed. A linear blend of 0.2 and 0.8 across an edge
  // would give 0.5, a depth belonging to neither side.
  g::SetSamplerState(device, 0, g::ss::kMagFilter, kPointFilter);
  g::SetSamplerState(device, 0, g::ss::kMinFilter, kPointFilter);
  g::SetRenderState(device, g::rs::kStencilEnable, 0);
  // The depth test must be on for depth writes to happen at all; the always-pass comparison then
  // lets every pixel of the quad store its depth.
  g::SetRenderState(device, g::rs::kDepthEnable, 1);
  g::SetRenderState(device, g::rs::kDepthWriteEnable, 1);
  g::SetRenderState(device, g::rs::kDepthFunction, kCompareAlways);
  g::SetRenderState(device, g::rs::kAlphaTestEnable, 0);
  g::SetRenderState(device, g::rs::kCullMode, 0);
  const parameters::RenderParameterBlocks& blocks = *parameters::kRenderParameterBlocks;
  uint32_t pixel_shader;
  if (mode == 0) {
    g::SetRenderState(device, g::rs::kColorWriteEnable0, kAllChannels);
    BindStageTexture(device, 1, s.screen_copy_source_texture);
    g::SetSamplerState(device, 1, g::ss::kMagFilter, kPointFilter);
    g::SetSamplerState(device, 1, g::ss::kMinFilter, kPointFilter);
    pixel_shader = blocks.pixel_shaders.slot[kRestoreColourPixelShader];
  } else {
    g::SetRenderState(device, g::rs::kColorWriteEnable0, 0);
    pixel_shader = blocks.pixel_shaders.slot[kRestoreDepthPixelShader];
  }
  const uint32_t vertex_shader = blocks.vertex_shaders.slot[kRestoreVertexShader];
  g::SetVertexShader(device, vertex_shader);
  // The device is called directly, so the cache is updated by hand to keep naming the shader that
  // is really bound.
  geometry::kRenderStateCache->vertex_shader = vertex_shader;
  g::SetPixelShader(device, pixel_shader);
  geometry::kRenderStateCache->pixel_shader = pixel_shader;
  DrawFullScreenQuad();
  // Only the depth test, its comparison and the colour mask are set again here. Filters, cull
  // mode, alpha test, stencil and shaders stay as set above, so a later draw must set what it
  // needs.
  g::SetRenderState(device, g::rs::kDepthEnable, 1);
  g::SetRenderState(device, g::rs::kDepthFunction, kCompareLessEqual);
  g::SetRenderState(device, g::rs::kColorWriteEnable0, kAllChannels);
}

}  // namespace tavo::render::core
