// The render device: its creation in the state the renderer expects, the start-up that creates
// the device-bound objects in their order, and the shutdown that takes them down again.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/kernel/time.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/context/context_api.h"
#include "render/context/draw_list_records.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/core/screen/screen_pass_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_api.h"
#include "render/passes/passes_api.h"
#include "render/resources/device_objects_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::render::core {

namespace {

namespace g = vdk::graphics;

// The device asked for: the default adapter, the hardware device, behaviour flags 1.
constexpr uint32_t kAdapter = 0;
constexpr uint32_t kDeviceType = 1;
constexpr uint32_t kBehaviourFlags = 1;
constexpr uint32_t kUsageDepthStencil = 2;
constexpr uint32_t kResourceSurface = 4;

constexpr uint32_t kAlphaReference = 192;
constexpr uint32_t kLinearFilter = 1;

constexpr uint32_t kRenderStateBytesCleared = 80;

// Each sampler's fetch pending bit, counted from the top.
constexpr uint32_t SamplerMask(uint32_t sampler) {
  // Sampler 0 gives 0x80000000 and sampler 1 gives 0x40000000. The argument must stay below 32,
  // since a wider shift is undefined.
  return 0x80000000u >> sampler;
}

void FillPresentParameters(vdk::GuestPtr<g::PresentParameters> p, uint32_t w, uint32_t h) {
  p->back_buffer_width = w;
  p->back_buffer_height = h;
  p->back_buffer_format = kFormatArgb8;
  p->back_buffer_count = 1;
  p->multisample_type = 0;
  p->swap_effect = 2;
  p->windowed = 0;
  // The device makes no depth surface of its own; CreateFrameSurfaces creates the one the frame
  // uses.
  p->auto_depth_stencil = 0;
  p->auto_depth_stencil_format = kFormatDepth24Stencil8;
  p->presentation_interval = 1;
}

}  // namespace

// Everything after CreateDevice depends on the handle it stores in kRenderDevice, so a failure
// returns 0xFFFFFFFF before any device call. The objects created at the end need the shaders and
// states set up before them.
uint32_t CreateRenderDevice(uint32_t focus, uint32_t use_given, uint32_t width, uint32_t height) {
  vdk::guest::Enter<"CreateRenderDevice">();
  // The render states' first 80 bytes (to the colour-write mask); the density word is kept.
  vdk::crt::Memset(geometry::kRenderStateCache.address(), 0, kRenderStateBytesCleared);
  // The cached textures must start as none: ShutdownRenderDevice trusts this cache to tell which
  // stages need unbinding.
  vdk::crt::Memset(geometry::kTextureStageCache.address(), 0,
                   sizeof(geometry::TextureStageState) * geometry::kTextureStageCount);
  RenderDeviceGlobals& globals = *kRenderDeviceGlobals;
  globals.creation_ticks = vdk::kernel::TickCount();
  globals.use_given_size = use_given;
  globals.device_created = 1;
  // Without use_given, each zero dimension falls back on its own to the stored display size: 0 by
  // 600 with a stored 1280 by 720 becomes 1280 by 600. With use_given, the size is taken as it is
  // and becomes the stored one.
  if (use_given == 0) {
    if (width == 0) width = globals.display_width;
    if (height == 0) height = globals.display_height;
  } else {
    globals.display_width = width;
    globals.display_height = height;
  }
  vdk::guest::StackLocal<g::PresentParameters> parameters;
  FillPresentParameters(parameters.ptr(), width, height);
  // A nonzero result means the usual depth format is refused. The fallback must be in the record
  // before CreateDevice and ResetDevice read it.
  if (g::CheckDeviceFormat(kAdapter, kDeviceType, kFormatArgb8, kUsageDepthStencil,
                           kResourceSurface, kFormatDepth24Stencil8) != 0) {
    parameters->auto_depth_stencil_format = kFormatDepthFallback;
    g::CheckDeviceFormat(kAdapter, kDeviceType, kFormatArgb8, kUsageDepthStencil,
                         kResourceSurface, kFormatDepthFallback);
  }
  const uint32_t created = g::CreateDevice(kAdapter, kDeviceType, focus, kBehaviourFlags,
                                           parameters.address(), kRenderDevice.address());
  // Failure codes have the top bit set, so they are negative as signed numbers; 0x8007000E is one.
  if (static_cast<int32_t>(created) < 0) return 0xFFFFFFFF;
  const uint32_t device = *kRenderDevice;
  g::ResetDevice(device, parameters.address());

  g::SetRenderState(device, g::rs::kDepthEnable, 1);
  geometry::kRenderStateCache->depth_enable = 1;
  g::SetRenderState(device, g::rs::kDepthFunction, g::cmp::kLessEqual);
  for (uint32_t s = 0; s < 4; ++s) {
    g::SetSamplerState(device, s, g::ss::kMinFilter, kLinearFilter);
    g::SetSamplerState(device, s, g::ss::kMagFilter, kLinearFilter);
  }
  for (uint32_t s = 0; s < 4; ++s)
    g::SetSamplerState(device, s, g::ss::kMipFilter, kLinearFilter);
  // The alpha test starts off, but its comparison is prepared: once enabled, it passes alpha of
  // 192 and above, about 0.75 of the full 255.
  g::SetRenderState(device, g::rs::kAlphaTestEnable, 0);
  g::SetRenderState(device, g::rs::kAlphaFunction, g::cmp::kGreaterEqual);
  g::SetRenderState(device, g::rs::kAlphaReference, kAlphaReference);

  // The surface is still set when the last shutdown left references to the device. Skipping the
  // block then avoids counting the back buffer's tiles twice.
  if (globals.frame_render_target_surface == 0) {
    vdk::guest::StackLocal<vdk::be_u32> surface;
    g::GetBackBuffer(device, 0, 0, surface.address());
    globals.frame_render_target_surface = *surface;
    if (globals.frame_render_target_surface == 0) return 0;
    // Rounds up, so a partly covered tile counts as a whole one. With tiles 80 pixels wide, for
    // example, a width of 1281 would take (1281 + 79) / 80 = 17 columns.
    const uint32_t columns = (width + kEdramTileWidth - 1) / kEdramTileWidth;
    const uint32_t rows = (height + kEdramTileHeight - 1) / kEdramTileHeight;
    globals.edram_tile_cursor = globals.edram_tile_cursor + columns * rows;
  }

  vdk::guest::StackLocal<g::DisplayModeRecord> mode;
  g::GetDisplayMode(device, mode.address());
  // Replaces the default InitRenderer stored before the start; InitRenderer derives its ticks per
  // frame from this value and then checks its range.
  kRendererSettings->frame_rate = static_cast<float>(static_cast<uint32_t>(mode->refresh_rate));

  // Presents one cleared frame before the loading below, so the display does not show undefined
  // back buffer contents meanwhile.
  g::Clear(device, 0, 0, g::clear::kAll, 0, kDepthMax, 0, 0);
  g::Present(device);

  kStartBackgroundRenderThread();
  kSendBackgroundRenderCommand(8, 0);

  // The render parameter set-up: the shader caches loaded, then the renderer's shaders made by name.
  parameters::LoadRenderParameterData(0);
  parameters::RegisterRenderParameters(0, device);

  g::SetPixelShader(device, 0);
  geometry::kRenderStateCache->pixel_shader = 0;

  // ShutdownRenderDevice destroys these first four in the reverse order, so a change here needs
  // the matching change there. The frame surfaces are not part of that teardown.
  resources::CreateScratchBuffers();
  resources::CreateScreenFilter();
  resource::mesh::CreateGlowEffect();
  context::CreateScreenEffect();
  CreateFrameSurfaces();
  return 0;
}

// The memory phase pushed at the top must be popped on every way out; there is a single exit at
// the end. The draw lists are readied before the device, the pools and the viewport after it.
void StartRenderDevice(uint32_t focus, uint32_t use_given, uint32_t width, uint32_t height,
                       uint32_t colour_depth) {
  vdk::guest::Enter<"StartRenderDevice">();
  engine::game::kPushMemoryPhase(0);
  kRenderDeviceGlobals->colour_depth = colour_depth;
  const vdk::GuestPtr<RenderContext> context = *kRenderContextPointer;
  if (context) {
    for (vdk::be_u32& list : context->draw_lists) {
      // An existing list is reused and a missing one allocated; both are cleared. A failed
      // allocation leaves 0, and the test below keeps Memset away from address 0.
      if (list == 0) list = engine::memory::kEngineAlloc(context::kDrawListBytes, 1);
      if (list != 0) vdk::crt::Memset(list, 0, context::kDrawListBytes);
    }
  }
  context::kResetDrawLists();
  kRenderDeviceGlobals->focus_window = focus;
  CreateRenderDevice(focus, use_given, width, height);
  resources::InitIndexBufferPools();
  InitVertexMemoryPools();
  passes::kCreateImmediateBuffers();
  InitScreenDrops();
  vdk::guest::StackLocal<g::ViewportRecord> viewport;
  viewport->x = 0;
  viewport->y = 0;
  viewport->width = width;
  viewport->height = height;
  viewport->min_z = kDepthMin;
  viewport->max_z = kDepthMax;
  g::SetViewport(*kRenderDevice, viewport.address());
  // Written after InitScreenDrops, so spawning is off whatever that call left in the word.
  kScreenDropWords->spawn_enable = 0;
  engine::game::kPopMemoryPhase();
}

// Returns 1 for a release count of 0 or more and 0 for a negative one, so 1 does not mean that the
// device is gone.
uint32_t ShutdownRenderDevice() {
  vdk::guest::Enter<"ShutdownRenderDevice">();
  context::DestroyScreenEffect();
  resource::mesh::DestroyGlowEffect();
  resources::DestroyScreenFilter();
  resources::DestroyScratchBuffers();
  const uint32_t device = *kRenderDevice;
  // Only stages the cache shows as bound are unbound, and the cell is zeroed with the call so that
  // cache and device agree.
  for (const uint32_t stage : {1u, 0u}) {
    vdk::be_u32& bound = geometry::kTextureStageCache[static_cast<int32_t>(stage)].texture;
    if (bound != 0) {
      g::SetTexture(device, stage, 0, SamplerMask(stage));
      bound = 0;
    }
  }
  const uint32_t count = g::ReleaseDevice(device);
  // With references remaining, the surface and tile cursor are kept, and the next
  // CreateRenderDevice goes on using them.
  if (count == 0) {
    // The back buffer went with the device: the next device's is taken, at the first tile.
    kRenderDeviceGlobals->frame_render_target_surface = 0;
    kRenderDeviceGlobals->edram_tile_cursor = 0;
  }
  return static_cast<int32_t>(count) >= 0 ? 1 : 0;
}

uint32_t RunRendererTeardown() {
  vdk::guest::Enter<"RunRendererTeardown">();
  return ShutdownRenderDevice();
}

void RendererSetupHook() {
  vdk::guest::Enter<"RendererSetupHook">();
}

}  // namespace tavo::render::core
