// The post-processing frame steps: once a frame the post target is prepared while any view
// post-processes, each view draws into the post target or the frame's render target, and after
// each view its post-processing path runs between two binds of the frame's render target.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/frame/frame_records.h"
#include "render/core/frame/renderer_globals.h"
#include "render/core/screen/view_post_records.h"

namespace tavo::render::core {
namespace {

namespace gfx = vdk::graphics;

uint32_t Device() { return *kRenderDevice; }

uint32_t ViewFlags(int16_t view) {
  return kViewPostFlags[static_cast<uint16_t>(view)];
}

// A view number the flag words have a word for.
bool IsPostView(int16_t view) { return view >= 0 && view < static_cast<int16_t>(kPostViewCount); }

}  // namespace

uint32_t ViewNeedsPostTarget(int16_t view) {
  vdk::guest::Enter<"ViewNeedsPostTarget">();
  if (IsPostView(view) && ViewFlags(view) != 0) return 1;
  return kScreenDropWords->spawn_enable != 0 ? 1 : 0;
}

uint32_t AnyViewPostProcessing() {
  vdk::guest::Enter<"AnyViewPostProcessing">();
  for (uint32_t view = 0; view < kPostViewCount; ++view) {
    if (kViewPostFlags[view] != 0) return 1;
  }
  return kScreenDropWords->spawn_enable != 0 ? 1 : 0;
}

uint32_t AnyViewGlowStage() {
  vdk::guest::Enter<"AnyViewGlowStage">();
  for (uint32_t view = 0; view < kPostViewCount; ++view) {
    if ((kViewPostFlags[view] & kGlowStageMask) != 0) return 1;
  }
  return 0;
}

void PreparePostProcessFrame() {
  vdk::guest::Enter(kPreparePostProcessFrame);
  if (AnyViewPostProcessing() == 0) return;
  const auto post = kPostFrame;
  uint32_t flags = kViewPostFlags[0];
  if ((flags & kGlowCopyFrame) != 0) {
    flags = (flags & ~(kGlowCopyFrame | kGlowing)) | kGlowing;
    kViewPostFlags[0] = flags;
  }
  if ((flags & kGlowRequested) != 0) {
    flags = (flags & ~(kGlowRequested | kGlowCopyFrame)) | kGlowCopyFrame;
    kViewPostFlags[0] = flags;
  }
  uint32_t surface = 0;
  if (post->screen_copy_texture == 0) {
    post->screen_copy_texture = kFrameSurfaceGlobals->screen_copy_source_texture.get();
    post->post_target_surface = kRenderDeviceGlobals->frame_render_target_surface.get();
    surface = post->post_target_surface;
  } else {
    surface = post->post_target_surface;
  }
  if (post->post_target_bound != 1) {
    post->post_target_bound = 1;
    gfx::SetRenderTarget(Device(), 0, surface);
  }
  gfx::Clear(Device(), 0, 0, gfx::clear::kAll, *kFrameClearColour, *image::kOne, 0, 0);
}
VDK_GUEST_FUNCTION(kPreparePostProcessFrame, PreparePostProcessFrame);

void SelectViewRenderTarget(int16_t view) {
  vdk::guest::Enter(kSelectViewRenderTarget);
  const auto post = kPostFrame;
  if (ViewNeedsPostTarget(view) != 0) {
    if (post->post_target_bound == 1) return;
    post->post_target_bound = 1;
    gfx::SetRenderTarget(Device(), 0, post->post_target_surface);
  } else {
    if (post->post_target_bound == 0) return;
    post->post_target_bound = 0;
    gfx::SetRenderTarget(Device(), 0, kRenderDeviceGlobals->frame_render_target_surface);
  }
}
VDK_GUEST_FUNCTION(kSelectViewRenderTarget, SelectViewRenderTarget);

// The view's path is the first of: the filtered screen copy (bits 12..15), the screen drops while
// they may spawn, the shader screen copy (bits 8..11), the glow (bits 0..3). The full-view passes
// and the screen drops that draw them are called here once they are built.
void RunViewPostProcessStep(int16_t view) {
  vdk::guest::Enter(kRunViewPostProcessStep);
  kPostFrame->post_target_bound = 0;
  gfx::SetRenderTarget(Device(), 0, kRenderDeviceGlobals->frame_render_target_surface);
  if (view < static_cast<int16_t>(kPostViewCount)) {
    const uint32_t flags = IsPostView(view) ? ViewFlags(view) : 0u;
    if ((flags & kFilterPathMask) != 0) {
      RunViewFilterPostPath(view);
    } else if (kScreenDropWords->spawn_enable != 0) {
      DrawScreenDropsForView(view);
    } else if ((flags & kShaderPathMask) != 0) {
      RunViewShaderPostPath(view);
    } else if ((flags & kGlowStageMask) != 0) {
      RunViewGlowPostPath(view);
    }
  }
  gfx::SetRenderTarget(Device(), 0, kRenderDeviceGlobals->frame_render_target_surface);
}
VDK_GUEST_FUNCTION(kRunViewPostProcessStep, RunViewPostProcessStep);

}  // namespace tavo::render::core
