/*
 * Loads GPU plugins by name and checks the outcome: null and a log line for bad names, absent or
 * broken files and unknown back-ends, and a working graphics system for the shipping plugin. The
 * last test takes that system through a whole session, in which a window and its drawers show an
 * ImGui dialog that closes itself and so ends the message loop. It then counts lit pixels in the
 * window and takes everything apart, with the graphics system last.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/gpu/plugin_loader.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/platform/process.h>
#include <vdkruntime/ui/imgui_dialog.h>
#include <vdkruntime/ui/imgui_drawer.h>
#include <vdkruntime/ui/window.h>

#include "support/ui_test_support.h"
#include "support/log_capture.h"

namespace {

using vdk::gpu::GraphicsSystem;
using vdk::gpu::IsValidPluginName;
using vdk::gpu::LoadGpuPlugin;
using vdk::gpu::LoadGpuPluginFrom;

class PathLikeNames : public ::testing::TestWithParam<const char*> {};

TEST_P(PathLikeNames, AreRefusedWithoutLookingForAFile) {
  tavo::test::LogCapture log;
  EXPECT_FALSE(IsValidPluginName(GetParam()));
  EXPECT_EQ(LoadGpuPlugin(GetParam()), nullptr);
  EXPECT_TRUE(log.Contains("is not valid")) << GetParam();
}

// More than separators is refused: a dot, so the name is given without its .so suffix, a space,
// and bytes outside ASCII such as 0xC3 0xA9.
INSTANTIATE_TEST_SUITE_P(Table, PathLikeNames,
                         ::testing::Values("", "..", "../plugins/sdl_renderer", "a/b", "/tmp/x",
                                           "a\\b", "sdl_renderer.so", "name with space",
                                           "x\xC3\xA9"));

TEST(GpuPluginLoader, PluginFolderIsNextToTheExecutable) {
  EXPECT_EQ(vdk::gpu::PluginFolder(), vdk::platform::GetExecutableFolder() / "plugins");
}

TEST(GpuPluginLoader, MissingPluginGivesNothingAndSaysWhy) {
  tavo::test::LogCapture log;
  EXPECT_EQ(LoadGpuPlugin("xenos"), nullptr);
  EXPECT_TRUE(log.Contains("GPU plugin 'xenos' not found"));
}

TEST(GpuPluginLoader, AFileThatIsNotASharedObjectIsRefused) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("tavo_gpu_plugin_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the loader opens it.
  std::ofstream(folder / "broken.so") << "not an ELF file";
  tavo::test::LogCapture log;
  EXPECT_EQ(LoadGpuPluginFrom(folder, "broken"), nullptr);
  EXPECT_TRUE(log.Contains("GPU plugin 'broken' could not be loaded"));
  std::filesystem::remove_all(folder);
}

TEST(GpuPluginLoader, UnknownBackendOfTheShippingPluginIsRefused) {
  tavo::test::LogCapture log;
  EXPECT_EQ(LoadGpuPlugin("sdl_renderer", "vulkan"), nullptr);
  EXPECT_TRUE(log.Contains("has no back-end 'vulkan'"));
}

// A dialog that counts its frames and closes itself after a few.
class CountingDialog : public vdk::ui::ImGuiDialog {
 public:
  // The counters belong to the caller and are held by reference, because the drawer deletes the
  // dialog before the test reads them.
  CountingDialog(vdk::ui::ImGuiDrawer* drawer, int& frames, bool& closed, int close_after)
      : ImGuiDialog(drawer), frames_(frames), closed_(closed), close_after_(close_after) {}
  void OnDraw(ImGuiIO& io) override {
    EXPECT_GT(io.DisplaySize.x, 0.0f);
    ImGui::Begin("counting");
    ImGui::Text("frame %d", frames_);
    ImGui::End();
    // With close_after 3 the third call raises the count to 3 and closes. The test expects exactly
    // 3, so no further draw may follow Close.
    if (++frames_ == close_after_) {
      Close();
    }
  }
  void OnClose() override { closed_ = true; }

 private:
  int& frames_;
  bool& closed_;
  int close_after_;
};

class ShippingPlugin : public tavo::test::SdlContextTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippingPlugin, LoadsSetsUpAndPresentsOverlays) {
  std::unique_ptr<GraphicsSystem> system = LoadGpuPlugin("sdl_renderer", GetParam());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->name(), "sdl_renderer");
  EXPECT_LT(system->Setup(context_), 0x40000000u);
  ASSERT_NE(system->presenter(), nullptr);
  system->InitializeShaderStorage("/nonexistent/cache", 0x12345678, true);  // nothing to do

  auto window = vdk::ui::Window::Create(context_, "test", 320, 200);
  ASSERT_NE(window, nullptr);
  window->Open();
  // The presentation order of the shell: immediate drawer, ImGui drawer, then the window.
  auto immediate = system->CreateImmediateDrawer();
  ASSERT_NE(immediate, nullptr);
  immediate->SetPresenter(system->presenter());
  auto drawer = std::make_unique<vdk::ui::ImGuiDrawer>(window.get(), 64);
  drawer->SetPresenter(system->presenter());
  drawer->SetImmediateDrawer(immediate.get());
  window->SetPresenter(system->presenter());

  int frames = 0;
  bool closed = false;
  new CountingDialog(drawer.get(), frames, closed, 3);  // deleted by the drawer when it closes
  EXPECT_TRUE(drawer->HasDialogs());
  // Quit once the dialog has closed itself.
  std::function<void()> poll = [&] {
    if (closed) {
      context_.QuitFromUIThread();
    } else {
      context_.CallInUIThreadDeferred(poll);
    }
  };
  // The poll posts itself again until the dialog has closed. It captures itself by reference,
  // which works because the local outlives the message loop.
  context_.CallInUIThreadDeferred(poll);
  EXPECT_EQ(context_.RunMainMessageLoop(), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(drawer->HasDialogs());
  // The last presented frame holds the dialog's window over the black clear.
  SDL_Surface* surface = SDL_GetWindowSurface(window->sdl_window());
  ASSERT_NE(surface, nullptr);
  // The rows are read as 32-bit words below, so any other pixel size would give wrong counts.
  ASSERT_EQ(surface->format->BytesPerPixel, 4);
  size_t lit = 0;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      // The top byte is masked out, so a black pixel counts as unlit whatever that byte holds.
      lit += (row[x] & 0x00FFFFFF) != 0;
    }
  }
  // Out of 320 x 200 = 64000 pixels, this asks for a patch of dialog size without fixing its place
  // or look.
  EXPECT_GT(lit, 1000u);

  // The shell's tear-down order.
  drawer->SetPresenter(nullptr);
  drawer->SetImmediateDrawer(nullptr);
  drawer.reset();
  immediate->SetPresenter(nullptr);
  immediate.reset();
  window->SetPresenter(nullptr);
  window.reset();
  system.reset();
}

INSTANTIATE_TEST_SUITE_P(Backends, ShippingPlugin, ::testing::Values("any", "software"));

}  // namespace
