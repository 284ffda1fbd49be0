// The steps that bracket a frame and each view in it: the frame begin, a view's clear and its
// copy into the screen copy textures, the frame's end with the present, the blank frame of the
// end of a level load and the frame's clear colour.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/frame/frame_internal.h"
#include "render/core/frame/frame_records.h"
#include "render/core/frame/renderer_globals.h"
#include "render/passes/passes_api.h"
#include "render/resources/streamed_geometry_records.h"

namespace tavo::render::core {
namespace {

namespace gfx = vdk::graphics;

// The depth of every full clear (also the viewport's largest depth) and the viewport's least.
float DepthMax() { return *image::kOne; }
float DepthMin() { return *image::kZero; }

constexpr uint32_t kClearKeepStencil = gfx::clear::kTargets | gfx::clear::kDepth;  // 31
constexpr uint32_t kColourWriteRgb = 7;

std::atomic<ViewClearColourHook> g_view_clear_hook{nullptr};

uint32_t Device() { return *kRenderDevice; }

void ClearAll() { gfx::Clear(Device(), 0, 0, gfx::clear::kAll, 0, DepthMax(), 0, 0); }

// The context's per-frame words: the draw mode and the noise override flag.
void ClearFrameContextWords() {
  const auto context = kRenderContextPointer->get();
  context->draw_mode = 0;
  context->noise_override = 0;
}

}  // namespace

uint32_t IsRendererRunning() { return motion::camera::IsRendererReady(); }

void SetViewClearColourHook(ViewClearColourHook hook) {
  g_view_clear_hook.store(hook, std::memory_order_release);
}

void BeginFrame() {
  vdk::guest::Enter(kBeginFrame);
  const auto words = kFrameSurfaceGlobals;
  gfx::SetRenderTarget(Device(), 0, words->frame_start_surface);
  gfx::SetDepthStencilSurface(Device(), words->frame_depth_surface);
  ClearAll();
}
VDK_GUEST_FUNCTION(kBeginFrame, BeginFrame);

void ClearViewBackground() {
  vdk::guest::Enter(kClearViewBackground);
  uint32_t colour = 0;
  if (const ViewClearColourHook hook = g_view_clear_hook.load(std::memory_order_acquire)) {
    hook(colour);
  }
  gfx::Clear(Device(), 0, 0, kClearKeepStencil, colour, DepthMax(), 0, 0);
}
VDK_GUEST_FUNCTION(kClearViewBackground, ClearViewBackground);

void SetFrameClearColour(uint32_t /*a*/, uint32_t /*b*/, uint32_t colour) {
  vdk::guest::Enter(kSetFrameClearColour);
  if (IsRendererRunning() == 0) return;
  *kFrameClearColour = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  const auto cache = kRenderStateCache;
  if (cache->colour_write_mask != kColourWriteRgb) {
    gfx::SetRenderState(Device(), gfx::rs::kColorWriteEnable0, kColourWriteRgb);
    cache->colour_write_mask = kColourWriteRgb;
  }
}
VDK_GUEST_FUNCTION(kSetFrameClearColour, SetFrameClearColour);

void ResetFrameClearColour() {
  vdk::guest::Enter(kResetFrameClearColour);
  SetFrameClearColour(1, 0, 0);
}
VDK_GUEST_FUNCTION(kResetFrameClearColour, ResetFrameClearColour);

void CaptureViewFrame() {
  vdk::guest::Enter(kCaptureViewFrame);
  const auto words = kFrameSurfaceGlobals;
  gfx::Resolve(Device(), 0, 0, words->screen_copy_source_texture, 0, 0, 0, 0, DepthMax(), 0, 0);
  gfx::Resolve(Device(), gfx::resolve::kDepthStencil, 0, words->screen_depth_copy_texture, 0, 0,
               0, 0, DepthMin(), 0, 0);
}
VDK_GUEST_FUNCTION(kCaptureViewFrame, CaptureViewFrame);

void FinishFrame() {
  vdk::guest::Enter(kFinishFrame);
  if (IsRendererRunning() == 0) return;
  ClearFrameContextWords();
  // The frame's last run of immediate quads drawn, and the next frame on the other buffer.
  passes::kFlushAndSwapImmediateBatch();
  const auto rects = kScreenRectWords;
  kFrameEnd->previous_screen_rect_count = rects->count;
  rects->count = 0;
  if (*engine::game::kPauseByte == 0 && *engine::game::kScriptPauseFlag == 0) {
    ApplyLevelScreenFilter();
  }
  gfx::Present(Device());
  resources::kStreamRing->position = 0;  // the next frame's streamed uploads start at slot 0
  kFrameEnd->finished_frame_count += 1;
  RefreshFrameRenderTarget();
  const auto cache = kRenderStateCache;
  if (cache->depth_enable != 1) {
    gfx::SetRenderState(Device(), gfx::rs::kDepthEnable, 1);
    cache->depth_enable = 1;
  }
}
VDK_GUEST_FUNCTION(kFinishFrame, FinishFrame);

// The back buffer the device's record holds (no reference is taken).
void RefreshFrameRenderTarget() {
  vdk::guest::Enter<"RefreshFrameRenderTarget">();
  const vdk::GuestPtr<gfx::DeviceRecord> device(Device());
  kRenderDeviceGlobals->frame_render_target_surface = device.address() != 0 ? device->back_buffer.get() : 0u;
}

uint32_t PresentBlankFrame() {
  vdk::guest::Enter(kPresentBlankFrame);
  ClearAll();
  gfx::Present(Device());
  return 0;
}
VDK_GUEST_FUNCTION(kPresentBlankFrame, PresentBlankFrame);

uint32_t PresentFrame() {
  vdk::guest::Enter<"PresentFrame">();
  gfx::Present(Device());
  return 0;
}

void RendererLevelLoadHook() { vdk::guest::Enter<"RendererLevelLoadHook">(); }

}  // namespace tavo::render::core
