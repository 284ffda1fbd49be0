// The shadow passes drawn after the casters: the apply pass (the cascades' depth resolved into the
// shadow texture, the camera and cascade matrices as pixel constants, a full-screen pass over the
// main colour target) and the half-resolution blur pair with its composite.
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/helper_math.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/texture_files.h>

#include "frontend/movie/movie_api.h"
#include "render/context/context_records.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;

// One bit for each of the four colour channels: 1 + 2 + 4 + 8.
constexpr uint32_t kAllChannels = 15;
constexpr uint32_t kCompareLessEqual = 3;
constexpr uint32_t kCompareAlways = 7;
constexpr uint32_t kAddressWrap = 0;
constexpr uint32_t kAddressClamp = 2;
constexpr uint32_t kFilterPoint = 0;
constexpr uint32_t kFilterLinear = 1;
constexpr uint32_t kSamplerPendingBit = 0x80000000u;
// Counts the terminator, so the longest path has 259 characters.
constexpr uint32_t kPathCapacity = 260;
// The shadow file under the data root (whose text ends without a separator).
constexpr char kShadowFileName[] = "\\shadow.dds";

// The pending mask has one bit per sampler, counted down from the top: sampler 0 gives 0x80000000
// and sampler 3 gives 0x10000000. The sampler must stay below 32 for the shift to be defined.
void Bind(uint32_t device, uint32_t sampler, uint32_t texture) {
  g::SetTexture(device, sampler, texture, kSamplerPendingBit >> sampler);
}

void Addressing(uint32_t device, uint32_t sampler, uint32_t mode) {
  g::SetSamplerState(device, sampler, g::ss::kAddressU, mode);
  g::SetSamplerState(device, sampler, g::ss::kAddressV, mode);
}

// Sets magnification and minification only; the mip filter keeps its earlier state.
void Filters(uint32_t device, uint32_t sampler, uint32_t filter) {
  g::SetSamplerState(device, sampler, g::ss::kMagFilter, filter);
  g::SetSamplerState(device, sampler, g::ss::kMinFilter, filter);
}

// Copies a source of the device (resolve::) into level 0 of the texture, clearing nothing.
void ResolveInto(uint32_t device, uint32_t source, uint32_t texture) {
  g::Resolve(device, source, 0, texture, 0, 0, 0, 0, kShadowConstantA, 0, 0);
}

// Four pixel constants from a matrix, transposed.
void MatrixConstants(uint32_t device, uint32_t first, const g::Matrix4& m) {
  // The upload takes a guest address, so the transposed matrix needs a place in guest memory
  // first.
  vdk::guest::StackLocal<g::MatrixRecord> transposed;
  g::StoreMatrix(transposed.ptr(), g::MatrixTranspose(m));
  g::SetPixelShaderConstantF(device, first, transposed.address(), 4);
}

// The matrix must lie in guest memory, because it is loaded through its guest address.
g::Matrix4 GuestMatrix(const void* m) {
  return g::LoadMatrix(g::MatrixPtr(vdk::guest::AddressOf(m)));
}

// The inverse, or the identity for a singular matrix (the library's refusal leaves no result).
g::Matrix4 Inverse(const g::Matrix4& m) {
  if (const std::optional<g::Matrix4> inverse = g::MatrixInverse(m)) return *inverse;
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// The shadow file's texture, loaded once; a failed load leaves it 0 and is tried again next time.
void LoadShadowFileTexture(uint32_t device) {
  ShadowPassGlobals& globals = *kShadowPassGlobals;
  if (globals.file_texture != 0) return;
  const uint32_t root = frontend::movie::kCopyDataRootPath(0);
  if (root == 0) return;
  const std::string path = vdk::guest::ReadString(root, kPathCapacity) + kShadowFileName;
  // An overlong path is given up rather than cut short. The file name adds 11 characters, so the
  // root can have at most 248.
  if (path.size() >= kPathCapacity) return;
  vdk::guest::StackFrame frame(kPathCapacity);
  vdk::guest::WriteString(frame.locals(), path, kPathCapacity);
  // The new handle is written straight into the global that the early return tests, which is how
  // later calls know the load is done.
  g::CreateTextureFromFile(device, frame.locals(), vdk::guest::AddressOf(&globals.file_texture));
}

// Draws the source over whichever render target is bound, so the caller picks the target first.
// The kernel goes up as three constant vectors, one four-word tap in each, hence exactly three
// taps.
void BlurPass(uint32_t device, uint32_t source, vdk::GuestPtr<vdk::be_f32> kernel) {
  const ShadowPassGlobals& globals = *kShadowPassGlobals;
  Bind(device, 0, source);
  Filters(device, 0, kFilterLinear);
  g::SetVertexShader(device, globals.apply_vertex_shader);
  g::SetPixelShader(device, globals.blur_pixel_shader);
  g::SetPixelShaderConstantF(device, 0, kernel.address(), 3);
  core::DrawFullScreenQuad();
}

}  // namespace

// Runs the three steps in their required order: the draw relies on the samplers and constants of
// the setup, and the last step undoes the setup's depth comparison.
void ApplyCascadedShadows(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"ApplyCascadedShadows">();
  // The setup reads the map's fields directly, so a null map has to stop here.
  if (!map) return;
  SetupShadowApplyState(map);
  DrawShadowApplyPass(map);
  RestoreDepthCompare(map);
}

// Prepares samplers 0 to 3 and pixel constants 0 to 25 for the apply pass, and changes the depth
// comparison until RestoreDepthCompare runs.
void SetupShadowApplyState(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"SetupShadowApplyState">();
  const uint32_t device = *core::kRenderDevice;
  const core::FrameSurfaceGlobals& surfaces = *core::kFrameSurfaceGlobals;
  g::SetRenderState(device, g::rs::kColorWriteEnable0, kAllChannels);
  Bind(device, 0, surfaces.screen_copy_source_texture);
  Addressing(device, 0, kAddressClamp);
  // Must happen while the casters' depth surface is still bound; DrawShadowApplyPass later
  // switches to the frame's depth surface.
  ResolveInto(device, g::resolve::kDepthStencil, map->depth_texture);
  Bind(device, 1, map->depth_texture);
  Addressing(device, 1, kAddressClamp);
  Filters(device, 1, kFilterLinear);
  Bind(device, 2, surfaces.screen_depth_copy_texture);
  g::SetRenderState(device, g::rs::kDepthEnable, 1);
  // Lets the full-screen pass cover every pixel whatever depth is stored there.
  g::SetRenderState(device, g::rs::kDepthFunction, kCompareAlways);
  // Runs before the bind below, which reads the handle it fills. After a failed load that handle
  // is still 0.
  LoadShadowFileTexture(device);
  Bind(device, 3, kShadowPassGlobals->file_texture);
  // Wrapping repeats the file's image outside the 0 to 1 range, unlike the screen-sized sources,
  // which clamp at their edges.
  Addressing(device, 3, kAddressWrap);
  Filters(device, 3, kFilterPoint);
  Addressing(device, 2, kAddressClamp);
  const context::ViewCameraGlobals& camera = *context::kViewCameraGlobals;
  // The inverse matrices lead back from projected space to view space and from view space to the
  // world, where the cascades' light matrices can take over.
  MatrixConstants(device, 0, Inverse(GuestMatrix(&camera.view_matrix)));
  MatrixConstants(device, 4, Inverse(GuestMatrix(&camera.projection_matrix)));
  // Each matrix fills four registers, so cascade 0 takes 8 to 11 and cascade 3 takes 20 to 23. A
  // fifth would run into the vectors at 24.
  for (uint32_t k = 0; k < kShadowCascades; ++k)
    MatrixConstants(device, 8 + 4 * k, GuestMatrix(&map->cascades[k].light_matrix[0]));
  vdk::guest::StackLocal<vdk::be_f32[8]> tail;
  vdk::be_f32* v = *tail;
  v[0] = kShadowConstantD;
  v[1] = kShadowConstantD;
  v[2] = kShadowConstantD;
  v[3] = kShadowConstantB;
  // The split distances form the second vector, register 25; the array has room for four of them.
  for (uint32_t k = 0; k < kShadowCascades; ++k)
    v[4 + k] = kShadowSplitDistances[k];
  g::SetPixelShaderConstantF(device, 24, tail.address(), 2);
}

// Expects SetupShadowApplyState to have run. The targets are switched to the frame's own colour
// and depth surfaces here, after the setup has resolved the casters' depth.
void DrawShadowApplyPass(vdk::GuestPtr<CascadedShadowMap> /*map*/) {
  vdk::guest::Enter<"DrawShadowApplyPass">();
  const uint32_t device = *core::kRenderDevice;
  const ShadowPassGlobals& globals = *kShadowPassGlobals;
  g::SetVertexShader(device, globals.apply_vertex_shader);
  g::SetPixelShader(device, globals.apply_pixel_shader);
  g::SetRenderTarget(device, 0, core::kRenderDeviceGlobals->frame_render_target_surface);
  g::SetDepthStencilSurface(device, core::kFrameSurfaceGlobals->frame_depth_surface);
  core::DrawFullScreenQuad();
}

void RestoreDepthCompare(vdk::GuestPtr<CascadedShadowMap> /*map*/) {
  vdk::guest::Enter<"RestoreDepthCompare">();
  g::SetRenderState(*core::kRenderDevice, g::rs::kDepthFunction, kCompareLessEqual);
}

// First half of the blur: keeps a copy of source 0 in the full-size texture, then leaves the
// half-size surface bound as the target. BlurAndCompositeShadows relies on both.
void BeginShadowBlur(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"BeginShadowBlur">();
  if (!map) return;
  const uint32_t device = *core::kRenderDevice;
  ResolveInto(device, 0, map->full_color_texture);
  g::SetRenderState(device, g::rs::kColorWriteEnable0, kAllChannels);
  g::SetRenderTarget(device, 0, map->half_color_surface);
}

// Blurs with kernel a from the full texture, then with kernel b from the half texture, and finally
// draws the result into the frame's colour target.
void BlurAndCompositeShadows(vdk::GuestPtr<CascadedShadowMap> map) {
  vdk::guest::Enter<"BlurAndCompositeShadows">();
  if (!map) return;
  const uint32_t device = *core::kRenderDevice;
  // Draws into the half-size surface that BeginShadowBlur bound; no target is set here.
  BlurPass(device, map->full_color_texture,
           map.Field(&CascadedShadowMap::blur_kernel_a).As<vdk::be_f32>());
  // The second pass samples a texture, so the first pass's output has to be resolved out of the
  // surface before it can be read.
  ResolveInto(device, 0, map->half_color_texture);
  g::SetRenderTarget(device, 0, map->half_color_surface);
  BlurPass(device, map->half_color_texture,
           map.Field(&CascadedShadowMap::blur_kernel_b).As<vdk::be_f32>());
  // Captures the finished blur before the target changes; the half texture's first-pass content is
  // no longer needed.
  ResolveInto(device, 0, map->half_color_texture);
  g::SetRenderTarget(device, 0, core::kRenderDeviceGlobals->frame_render_target_surface);
  // Sampler 0 still holds the blur's source, so it is rebound for the composite, and the blurred
  // image moves to sampler 1.
  Bind(device, 0, core::kFrameSurfaceGlobals->screen_depth_copy_texture);
  Bind(device, 1, map->half_color_texture);
  const ShadowPassGlobals& globals = *kShadowPassGlobals;
  g::SetVertexShader(device, globals.apply_vertex_shader);
  g::SetPixelShader(device, globals.composite_pixel_shader);
  core::DrawFullScreenQuad();
}

}  // namespace tavo::render::resources
