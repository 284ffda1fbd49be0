// GPU plugins that fail on purpose, for the start-up tests: "failing_setup" reports a failed
// presentation set-up; "closes_video" succeeds but shuts SDL video down, so that no window can be
// created afterwards. TAVO_BROKEN_PLUGIN_KIND picks which one this build is.
#include <string_view>

#include <SDL.h>

#include <vdkruntime/gpu/plugin_abi.h>

namespace {

class BrokenGraphicsSystem final : public vdk::gpu::GraphicsSystem {
 public:
  std::string_view name() const override { return TAVO_BROKEN_PLUGIN_KIND; }
  uint32_t Setup(vdk::ui::WindowedAppContext& /*app_context*/) override {
    if (std::string_view(TAVO_BROKEN_PLUGIN_KIND) == "failing_setup") return 0xC0000001;
    // Video is reference-counted: quit it as often as it was started. Creating a window starts it
    // again on its own, so point that start at a driver that does not exist.
    for (int i = 0; i < 16 && SDL_WasInit(SDL_INIT_VIDEO) != 0; ++i) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    return 0;
  }
  vdk::ui::Presenter* presenter() override { return nullptr; }
  std::unique_ptr<vdk::ui::ImmediateDrawer> CreateImmediateDrawer() override { return nullptr; }
  void InitializeShaderStorage(const std::filesystem::path& /*cache_root*/, uint32_t /*title_id*/,
                               bool /*blocking*/) override {}
};

const char* const kBackends[] = {"broken", nullptr};

vdk::gpu::GraphicsSystem* Create(const vdk::gpu::GpuPluginHost* /*host*/, const char* /*backend*/) {
  return new BrokenGraphicsSystem();
}

const vdk::gpu::GpuPluginDescriptor kDescriptor{vdk::gpu::kGpuPluginAbiVersion,
                                                TAVO_BROKEN_PLUGIN_KIND, kBackends, &Create};

}  // namespace

VDK_GPU_PLUGIN_EXPORT const vdk::gpu::GpuPluginDescriptor* vdk_gpu_plugin_descriptor() {
  return &kDescriptor;
}
