// The "sdl_renderer" GPU plugin: a graphics system without console GPU emulation that presents
// the window through SDL_Renderer: the game's presented frames with the runtime's overlays on top.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <SDL.h>

#include "sdl_immediate_drawer.h"
#include "sdl_presenter.h"
#include "vdkruntime/gpu/plugin_abi.h"
#include "vdkruntime/kernel/status.h"

namespace vdk::gpu::sdl_renderer {
namespace {

constexpr const char* kBackends[] = {"sdl_renderer", "software", nullptr};

class SdlGraphicsSystem final : public GraphicsSystem {
 public:
  SdlGraphicsSystem(PluginLog log, Uint32 renderer_flags)
      : log_(log), presenter_(log, renderer_flags) {}

  std::string_view name() const override { return "sdl_renderer"; }

  uint32_t Setup(ui::WindowedAppContext& /*app_context*/) override {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      log_(PluginLogLevel::kError, "SDL video is not running; the UI context must be set up first");
      return kernel::kStatusUnsuccessful;
    }
    if (SDL_GetNumRenderDrivers() <= 0) {
      log_(PluginLogLevel::kError, "SDL has no render driver");
      return kernel::kStatusUnsuccessful;
    }
    return kernel::kStatusSuccess;
  }

  ui::Presenter* presenter() override { return &presenter_; }

  std::unique_ptr<ui::ImmediateDrawer> CreateImmediateDrawer() override {
    return std::make_unique<SdlImmediateDrawer>(&presenter_, log_);
  }

  void InitializeShaderStorage(const std::filesystem::path& /*cache_root*/, uint32_t title_id,
                               bool /*blocking*/) override {
    // Nothing is compiled: there is no emulated GPU.
    char text[64];
    std::snprintf(text, sizeof(text), "No shader storage needed for title %08X", title_id);
    log_(PluginLogLevel::kDebug, text);
  }

 private:
  PluginLog log_;
  SdlPresenter presenter_;
};

GraphicsSystem* Create(const GpuPluginHost* host, const char* backend) {
  if (host == nullptr || host->abi_version != kGpuPluginAbiVersion || backend == nullptr) {
    return nullptr;
  }
  const PluginLog log(host);
  if (std::strcmp(backend, "sdl_renderer") == 0) {
    return new SdlGraphicsSystem(log, 0);  // SDL's first driver, accelerated when it can be
  }
  if (std::strcmp(backend, "software") == 0) {
    return new SdlGraphicsSystem(log, SDL_RENDERER_SOFTWARE);
  }
  return nullptr;
}

constexpr GpuPluginDescriptor kDescriptor{kGpuPluginAbiVersion, "sdl_renderer", kBackends, &Create};

}  // namespace
}  // namespace vdk::gpu::sdl_renderer

VDK_GPU_PLUGIN_EXPORT const vdk::gpu::GpuPluginDescriptor* vdk_gpu_plugin_descriptor() {
  return &vdk::gpu::sdl_renderer::kDescriptor;
}
