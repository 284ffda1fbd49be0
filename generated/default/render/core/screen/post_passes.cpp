// The full-view post passes: the frame's screen copy drawn back over the whole view as one quad,
// plainly, through a chosen shader, filtered over four stages, or as the glow.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/frame/frame_records.h"
#include "render/core/screen/screen_quad_internal.h"
#include "render/core/screen/view_post_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

namespace {

// Covers one view with the frame's screen copy as a single quad, built on the guest stack for each
// draw. The Run functions turn the view's post flags into a pixel shader or a choice of passes,
// and two shared draws, one sampling a single stage and one sampling four, do the work. Both turn
// depth off first and on again last, and unbind the copy after drawing. Only the filtered path
// refreshes the copy itself; the others sample it as it stands.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kFourStages = 4;

uint32_t PixelShader(uint32_t slot) { return parameters::kRenderParameterBlocks->pixel_shaders.slot[slot]; }

// The view's post flags; a view number outside the table has none.
uint32_t FlagsOf(int16_t view) {
  // The view is signed, so a negative number has to be caught here before it indexes the table.
  if (view < 0 || view >= static_cast<int16_t>(kPostViewCount)) return 0;
  return kViewPostFlags[view];
}

// The four-pair quad over stages 0..3 with the given alpha and pixel shader; the glow also sets
// the blend factors.
void DrawFourStageQuad(int16_t view, float intensity, uint32_t pixel_shader, bool glow) {
  const uint32_t device = *kRenderDevice;
  const ScreenViewSize size = EngineViewSize(view);
  ScreenPassDepthOff(device);
  vdk::guest::StackLocal<ScreenQuad> quad;
  // The intensity goes into the top byte over white: an alpha of 0x80 gives the vertex colour
  // 0x80FFFFFF.
  BuildFullViewQuad(quad.ptr(), size, (IntensityAlpha(intensity) << 24) | 0x00FFFFFFu,
                    kFourStages);
  // All four stages sample the same texture; they differ only in the coordinate pair the quad
  // carries for each.
  const uint32_t copy = kPostFrame->screen_copy_texture;
  for (uint32_t stage = 0; stage < kFourStages; ++stage) BindStageTexture(device, stage, copy);
  for (uint32_t stage = 0; stage < kFourStages; ++stage) ClampStageAddressing(device, stage);
  kDisableObjectShaderParams();
  if (glow) {
    SetScreenBlend(device, 1, 0, 0);
  } else {
    SetScreenBlendOff(device);
  }
  BindScreenShaders(device, pixel_shader);
  DrawScreenQuad(device, quad.ptr());
  for (uint32_t stage = 0; stage < kFourStages; ++stage) UnbindStageTexture(device, stage);
  ScreenPassDepthOn(device);
}

}  // namespace

void DrawViewScreenCopyWithShader(int16_t view, uint32_t pixel_shader) {
  vdk::guest::Enter<"DrawViewScreenCopyWithShader">();
  const uint32_t device = *kRenderDevice;
  const ScreenViewSize size = EngineViewSize(view);
  ScreenPassDepthOff(device);
  vdk::guest::StackLocal<ScreenQuad> quad;
  BuildFullViewQuad(quad.ptr(), size, kOpaqueWhite, 1);
  BindStageTexture(device, 0, kPostFrame->screen_copy_texture);
  // The four-stage draw uses stages 1 to 3 as well, so they are emptied here and the shader finds
  // only the copy on stage 0.
  for (uint32_t stage = 1; stage < kFourStages; ++stage) UnbindStageTexture(device, stage);
  ClampStageAddressing(device, 0);
  kDisableObjectShaderParams();
  SetScreenBlend(device, 1, 0, 0);
  BindScreenShaders(device, pixel_shader);
  DrawScreenQuad(device, quad.ptr());
  UnbindStageTexture(device, 0);
  ScreenPassDepthOn(device);
}

void DrawViewScreenCopy(int16_t view) {
  vdk::guest::Enter<"DrawViewScreenCopy">();
  DrawViewScreenCopyWithShader(view, PixelShader(parameters::kCopyPixelShader));
}

void RunViewShaderPostPath(int16_t view) {
  vdk::guest::Enter<"RunViewShaderPostPath">();
  const uint32_t flags = FlagsOf(view);
  // The flags are tested in order and the first one set wins. With none set the shader handle
  // stays 0 and the draw is still made with it.
  uint32_t pixel_shader = 0;
  if (flags & kShaderPathA) {
    pixel_shader = PixelShader(parameters::kShaderPathPixelShaderA);
  } else if (flags & kShaderPathB) {
    pixel_shader = PixelShader(parameters::kShaderPathPixelShaderB);
  } else if (flags & kShaderPathC) {
    pixel_shader = PixelShader(parameters::kShaderPathPixelShaderC);
  }
  DrawViewScreenCopyWithShader(view, pixel_shader);
}

void DrawViewFilteredScreenCopy(int16_t view, uint32_t pixel_shader) {
  vdk::guest::Enter<"DrawViewFilteredScreenCopy">();
  kPostPassWords->filter_pass_intensity = kFilterPassIntensity;
  // The resolve has to come before the quad is drawn: it brings what has been rendered so far into
  // the screen copy, which the four stages then sample.
  vdk::graphics::Resolve(*kRenderDevice, 0, 0, kPostFrame->screen_copy_texture, 0, 0, 0, 0,
                         *image::kZero, 0, 0);
  DrawFourStageQuad(view, kPostPassWords->filter_pass_intensity, pixel_shader, false);
}

void RunViewFilterPostPath(int16_t view) {
  vdk::guest::Enter<"RunViewFilterPostPath">();
  const uint32_t flags = FlagsOf(view);
  uint32_t pixel_shader = 0;
  if (flags & kFilterPathA) {
    pixel_shader = PixelShader(parameters::kFilterPathPixelShaderA);
  } else if (flags & kFilterPathB) {
    pixel_shader = PixelShader(parameters::kFilterPathPixelShaderB);
  }
  DrawViewFilteredScreenCopy(view, pixel_shader);
}

void RunViewGlowPostPath(int16_t view) {
  vdk::guest::Enter<"RunViewGlowPostPath">();
  // The plain copy covers the whole view, so it goes first; drawn after the glow it would paint
  // over it.
  if (FlagsOf(view) & kGlowCopyFrame) DrawViewScreenCopy(view);
  if (FlagsOf(view) & kGlowing) {
    // The intensity table is indexed without a check of its own: a view outside the flag table has
    // no flags and never gets here.
    DrawFourStageQuad(view, kViewGlowIntensity[view],
                      PixelShader(parameters::kGlowPixelShader), true);
  }
}

}  // namespace tavo::render::core
