// Renderer start-up and shutdown, and the single words of the render context they and the
// drawing code set.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/parameters/parameters_api.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::core {

namespace {

// The target frame rate before the device start-up stores the display's, and the range a rate
// must lie in (lower bound included, upper bound not); frames per second.
constexpr float kDefaultFrameRate = 60.0f;
constexpr float kLowestFrameRate = 1.0f;
constexpr float kFrameRateLimit = 241.0f;
// The default material's stage 0 blend mode.
constexpr uint8_t kDefaultMaterialBlendMode = 2;
// The stopwatch kind of the performance counter.
constexpr uint32_t kCounterKind = 1;

// The one-time set-up of the first start: the render parameters' constants, the context, the
// default material, the blend tables.
void FirstStart() {
  parameters::SetRenderParameterConstants();
  const vdk::GuestPtr<RenderContext> context(
      engine::memory::kEngineAlloc(kRenderContextBytes, 1));  // second channel: not cleared
  *kRenderContextPointer = context;
  context->word_10 = -1;
  context->object_params = 0;
  context->last_object_params = 0;
  context->object_params_flag = 0;
  context->draw_mode = kDrawModeOff;
  context->word_5A6C4 = 0;
  context->noise_override = 0;
  *context.Field(&RenderContext::render_alpha).As<vdk::be_u32>() =
      image::kZero.As<vdk::be_u32>()->get();
  // The word past the state is read by the flag-mark refresh: it must read as no marks.
  context->flag_marks_end = 0;
  RendererStartGlobals& start = *kRendererStart;
  geometry::kCreateMaterial(
      kRendererStart.Field(&RendererStartGlobals::default_material).address());
  geometry::SetMaterialStageBlendMode(start.default_material, 0, kDefaultMaterialBlendMode);
  resources::ResetRenderAllocationList();
  resources::kRenderObjectWords->allocation_fill_index = 0;
  geometry::kInitSceneBlendTables();
  geometry::kMaterialAnimationWords->sequence_time_scale = geometry::kDefaultSequenceTimeScale;
  resources::InitRenderTransformStack();
}

}  // namespace

void InitRenderer() {
  vdk::guest::Enter(kInitRenderer);
  RendererStartGlobals& start = *kRendererStart;
  if (start.state != kRendererDown) return;
  start.state = kRendererStarting;
  if (start.first_start_done == 0) FirstStart();
  const vdk::GuestPtr<RenderContext> context = *kRenderContextPointer;
  for (auto& list : context->draw_lists)
    list = 0;
  RendererSettings& settings = *kRendererSettings;
  settings.frame_rate = kDefaultFrameRate;
  // The device start-up stores the display's refresh rate as the target frame rate.
  StartRenderDevice(0xFFFFFFFF, GetDisplayFlag(), GetDisplayWidth(), GetDisplayHeight(),
                    GetDisplayColourDepth());
  const float ticks = static_cast<float>(engine::game::kGetTickRateForKind(kCounterKind));
  start.ticks_per_frame = vdk::ppc::ConvertToInt32TowardZero(ticks / settings.frame_rate);
  start.first_start_done = 1;
  const float rate = settings.frame_rate;
  if (rate < kLowestFrameRate || !(rate < kFrameRateLimit)) {
    settings.frame_rate = kDefaultFrameRate;
    settings.options |= kRendererOptionFrameRateReset;
  }
  frontend::menus::kSetFrameTime();
  start.state = kRendererRunning;
}
VDK_GUEST_FUNCTION(kInitRenderer, InitRenderer);

void ShutdownRenderer() {
  vdk::guest::Enter(kShutdownRenderer);
  RendererStartGlobals& start = *kRendererStart;
  if (start.state != kRendererRunning) return;
  start.state = kRendererStopping;
  RunRendererTeardown();
  start.state = kRendererDown;
}
VDK_GUEST_FUNCTION(kShutdownRenderer, ShutdownRenderer);

void FinishRendererBoot() {
  vdk::guest::Enter(kFinishRendererBoot);
  RendererSetupHook();
}
VDK_GUEST_FUNCTION(kFinishRendererBoot, FinishRendererBoot);

void SetContextExtraTexture(uint32_t texture) {
  vdk::guest::Enter<"SetContextExtraTexture">();
  (*kRenderContextPointer)->extra_texture = vdk::GuestPtr<resources::TextureRecord>(texture);
}

void LoadContextExtraTexture(uint32_t name) {
  vdk::guest::Enter<"LoadContextExtraTexture">();
  engine::game::kEnterMemoryPhase2();
  const vdk::GuestPtr<RenderContext> context = *kRenderContextPointer;
  const vdk::GuestPtr<vdk::be_u32> cell =
      context.Field(&RenderContext::extra_texture).As<vdk::be_u32>();
  GetOrCreateTexture(cell, 0, name, 0, 0);
  kRendererStart->saved_extra_texture = cell->get();
  engine::game::kEnterMemoryPhase1();
}

void SetContextDrawMode(uint32_t on) {
  vdk::guest::Enter(kSetAlternateDrawMode);
  (*kRenderContextPointer)->draw_mode = on != 0 ? kDrawModeOn : kDrawModeOff;
}
VDK_GUEST_FUNCTION(kSetAlternateDrawMode, SetContextDrawMode);

}  // namespace tavo::render::core
