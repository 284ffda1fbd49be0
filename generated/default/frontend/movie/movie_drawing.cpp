// Drawing a movie frame: the current set's Y, cR, cB (and A) planes as one textured quad through
// the movie shaders, which turn them into colour, straight on the renderer's device; then the
// subtitle, the wait for the frame's time and the present.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/movie/movie_kit.h>

#include "frontend/movie/movie_drawing_api.h"
#include "frontend/movie/movie_drawing_records.h"
#include "frontend/movie/movie_frame_records.h"
#include "frontend/movie/movie_kit_api.h"
#include "frontend/movie/movie_player_records.h"
#include "frontend/movie/movie_shaders_records.h"
#include "frontend/movie/subtitle_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"

namespace tavo::frontend::movie {

namespace {

namespace g = vdk::graphics;

// Sampler 0 is the highest bit and each further sampler one bit lower: sampler 2 gives 0x20000000.
// The sampler must be below 32, as a larger shift is undefined.
uint32_t SamplerBit(uint32_t sampler) {
  return 0x80000000u >> sampler;
}

// Linear filtering and clamp-to-edge addressing in u, v and w: the clamp fields of the sampler's
// fetch constant are written in the device's record and the constant is marked changed.
void SetMovieSampler(uint32_t device, uint32_t sampler) {
  g::SetSamplerState(device, sampler, g::ss::kMagFilter, kFilterLinear);
  g::SetSamplerState(device, sampler, g::ss::kMinFilter, kFilterLinear);
  g::DeviceRecord& record = *vdk::GuestPtr<g::DeviceRecord>(device);
  // The three clamp fields share word 0, so it is read once, changed field by field and written
  // back, which keeps its other bits.
  uint32_t word = record.fetch[sampler].words[0];
  word = g::fetch::kAddressU.With(word, kAddressClampToEdge);
  word = g::fetch::kAddressV.With(word, kAddressClampToEdge);
  word = g::fetch::kAddressW.With(word, kAddressClampToEdge);
  record.fetch[sampler].words[0] = word;
  // ORed in, so bits already pending for other samplers survive.
  record.fetch_pending = record.fetch_pending | g::PendingBit(sampler);
}

// Turning blending off leaves the two blend factors as they were; turning it on sets both again,
// so no caller depends on earlier factors.
void SetBlending(uint32_t device, bool on) {
  g::SetRenderState(device, g::rs::kAlphaBlendEnable, on ? 1u : 0u);
  if (!on) return;
  g::SetRenderState(device, g::rs::kSourceBlend, kBlendSourceAlpha);
  g::SetRenderState(device, g::rs::kDestinationBlend, kBlendInverseSourceAlpha);
}

// The image's constants with c3.w replaced by the opacity.
void FillVertexConstants(float opacity) {
  MovieVertexConstants& constants = *kMovieVertexConstants;
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t i = 0; i < 4; ++i)
      constants.c[r][i] = kMovieVertexConstantValues[r][i];
  // Must follow the loop, which writes c3.w too and would overwrite the opacity.
  constants.c[3][3] = opacity;
}

// An edge: origin + size x scale, fused in double precision, stored as a float.
float Edge(float origin, int32_t size, float scale) {
  return static_cast<float>(vdk::ppc::MultiplyAdd(
      static_cast<double>(size), static_cast<double>(scale), static_cast<double>(origin)));
}

void SetVertex(MovieQuadVertex& vertex, float x, float y, float z, float u, float v) {
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
  vertex.u = u;
  vertex.v = v;
}

}  // namespace

// Draws the current set with one corner at (x, y), spanning width x scale_x by height x scale_y.
// Depth, cull, viewport and blend states stay as set here after the return; the caller restores
// what it needs.
void DrawMovieQuad(vdk::GuestPtr<MovieFrameSet> frame_set, int32_t width, int32_t height, float x,
                   float y, float scale_x, float scale_y, float opacity) {
  vdk::guest::Enter<"DrawMovieQuad">();
  const uint32_t device = *render::core::kRenderDevice;
  const MovieFrameSet& frames = *frame_set;
  const uint32_t current = frames.buffers.current_set;
  // The record holds two sets; an index past them names no textures.
  if (current >= vdk::movie::kMaxFrameBufferSets) return;
  const auto& textures = frames.sets[current].plane_texture;
  // Zero means the set has no alpha plane; this one value picks the shader and blending, and
  // decides whether the fourth texture is bound and later unbound.
  const uint32_t alpha_texture = textures[vdk::movie::kPlaneA];

  for (uint32_t s = 0; s < kMovieSamplers; ++s)
    SetMovieSampler(device, s);
  // A plane's number is also its sampler's number, so the sampler mask comes straight from p.
  for (uint32_t p = vdk::movie::kPlaneY; p <= vdk::movie::kPlaneCb; ++p)
    g::SetTexture(device, p, textures[p], SamplerBit(p));

  g::SetRenderState(device, g::rs::kDepthEnable, 0);
  g::SetRenderState(device, g::rs::kDepthWriteEnable, 0);
  g::SetRenderState(device, g::rs::kCullMode, kCullNone);
  g::SetRenderState(device, g::rs::kViewportEnable, 0);

  FillVertexConstants(opacity);
  g::SetVertexShaderConstantF(device, 0, kMovieVertexConstants.address(), 4);
  g::SetVertexFormat(device, kMovieVertexFormat);
  const MovieShaderSet& shaders = *kMovieShaderSet;
  g::SetVertexShader(device, shaders.vertex_shader);

  if (alpha_texture != 0) {
    g::SetTexture(device, vdk::movie::kPlaneA, alpha_texture, SamplerBit(vdk::movie::kPlaneA));
    g::SetPixelShader(device, shaders.alpha_pixel_shader);
    SetBlending(device, true);
  } else {
    g::SetPixelShader(device, shaders.plain_pixel_shader);
    // Without an alpha plane the opacity alone decides; an opacity equal to the threshold draws
    // unblended.
    SetBlending(device, opacity > kMovieBlendThreshold);
  }

  const float t0 = *image::kZero;
  const float t1 = *image::kOne;
  const float x1 = Edge(x, width, scale_x);
  const float y1 = Edge(y, height, scale_y);
  vdk::guest::StackLocal<MovieQuad> quad;
  // Strip order: the two corners on edge y, then the two on edge y1, so the triangles share the
  // diagonal from vertex 1 to vertex 2. v is 1 along y and 0 along y1, while u grows with x.
  SetVertex(quad->vertices[0], x, y, t0, t0, t1);
  SetVertex(quad->vertices[1], x1, y, t0, t1, t1);
  SetVertex(quad->vertices[2], x, y1, t0, t0, t0);
  SetVertex(quad->vertices[3], x1, y1, t0, t1, t0);
  g::DrawVerticesFromMemory(device, g::primitive::kTriangleStrip, 4, quad.address(),
                            sizeof(MovieQuadVertex));

  // Unbinds what was bound above, so the set's planes do not stay on the device after the draw.
  for (uint32_t p = vdk::movie::kPlaneY; p <= vdk::movie::kPlaneCb; ++p)
    g::SetTexture(device, p, 0, SamplerBit(p));
  if (alpha_texture != 0)
    g::SetTexture(device, vdk::movie::kPlaneA, 0, SamplerBit(vdk::movie::kPlaneA));
}

// The order matters: the targets are set before the clear, the subtitle is drawn after the quad so
// it lies on top, and the wait comes just before the present.
void DrawMovieFrame() {
  vdk::guest::Enter<"DrawMovieFrame">();
  const uint32_t movie = kMoviePlayerState->movie;
  if (movie == 0) return;  // no movie open: nothing to draw or wait for
  const uint32_t device = *render::core::kRenderDevice;
  g::SetRenderTarget(device, 0, render::core::kRenderDeviceGlobals->frame_render_target_surface);
  g::SetDepthStencilSurface(device, render::core::kFrameSurfaceGlobals->frame_depth_surface);
  const float t1 = *image::kOne;
  g::Clear(device, 0, 0, kClearTargetsOnly, 0, t1, 0, 0);

  const vdk::GuestPtr<vdk::movie::MovieHandle> handle{movie};
  // Both sizes are divisors below, so an open movie must have a nonzero width and height.
  const int32_t w = static_cast<int32_t>(uint32_t{handle->width});
  const int32_t h = static_cast<int32_t>(uint32_t{handle->height});
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const float scale_x =
      static_cast<float>(static_cast<double>(kMovieTargetWidth) / static_cast<double>(w));
  // (fw / fh) * fh is fw again apart from rounding, so scale_y equals scale_x and the picture
  // keeps its shape. For 640 by 360 and a scale_x of 2: 1280 / 640 = 2.
  const float scale_y = (fw * scale_x) / ((fw / fh) * fh);
  const float x = *image::kZero;
  // The target height left over by the scaled picture; y is its upper share. A picture taller than
  // the target makes both negative, so the quad starts outside the target.
  const float band = kMovieTargetHeight - fh * scale_y;
  const float y =
      static_cast<float>(static_cast<double>(band) * static_cast<double>(float{*image::kHalf}));
  DrawMovieQuad(kMovieFrameSet, w, h, x, y, scale_x, scale_y, t1);
  // DrawMovieQuad leaves the viewport disabled, so it is enabled again before the subtitle is
  // drawn.
  g::SetRenderState(device, g::rs::kViewportEnable, 1);
  DrawMovieSubtitle();
  // The round limit is tested first and bounds the wait: a frame that never comes due is still
  // presented after kMaxFrameWaitRounds sleeps.
  for (uint32_t round = 0; round < kMaxFrameWaitRounds && KitFrameNotDue(movie) != 0; ++round)
    vdk::kernel::Sleep(1);
  render::core::PresentFrame();
}

}  // namespace tavo::frontend::movie
