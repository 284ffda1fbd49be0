// The runtime: guest memory, the file layer's roots, the function table, the process heaps, the
// kernel state and the devices (graphics, audio, input) for one run of the recompiled title, and
// the loading and launch of its console image.
//
// Order of use: construct with the data roots, Setup with the image description, LoadXexImage,
// PrepareModuleLaunch (the guest main thread, suspended), Resume it. The destructor tears down
// what Setup made, in reverse order. At most one runtime is set up at a time (guest memory is one
// reservation of the whole guest space).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <vdk/ppc/image.h>
#include <vdkruntime/audio/audio_system.h>
#include <vdkruntime/gpu/graphics_system.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/input/input_system.h>
#include <vdkruntime/system/kernel_state.h>

namespace vdk::ui {
class WindowedAppContext;
class Window;
class ImGuiDrawer;
}  // namespace vdk::ui

namespace vdk {

// Runs guest callbacks for a device; no device uses one yet, so the factories receive null.
class FunctionDispatcher;

struct RuntimeConfig {
  std::unique_ptr<gpu::GraphicsSystem> graphics_system;  // may be empty: no GPU emulation
  std::string gpu_plugin;                                // the plugin it came from (informative)
  std::function<std::unique_ptr<audio::AudioSystem>(FunctionDispatcher*)> audio_factory;
  // Called with keyboard_as_controller = false.
  std::function<std::unique_ptr<input::InputSystem>(bool)> input_factory;
  std::function<void(Runtime&, system::KernelState&)> kernel_initializer;
  uint64_t reserved = 0;
};

// Stack of the guest main thread when the image does not give one.
inline constexpr uint32_t kMainThreadDefaultStackSize = 0x100000;

class Runtime {
 public:
  Runtime(std::filesystem::path game_data, std::filesystem::path user_data,
          std::filesystem::path update_data, std::filesystem::path cache,
          std::filesystem::path metadata);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Creates guest memory, serves the data roots through the file layer, fills the function table
  // from the image description, creates the process heaps (unless the image asks for the guest
  // C-runtime heap: then InitHeap makes them after the image is loaded), creates the kernel state
  // and runs the kernel initialiser, then makes the audio and input systems and takes the
  // graphics system. A missing audio device is not a failure. Returns a status: success below
  // 0x40000000; a failure is logged on "core".
  uint32_t Setup(const PPCImageInfo& image, RuntimeConfig config);

  // Loads the console image at a guest path ("game:\default.xex") into the range the image
  // description gives, through the file layer's path mapping; records its entry point and title
  // id. Import slots are not bound. Returns the mapping's or the loader's status.
  uint32_t LoadXexImage(std::string_view guest_path);

  // The guest main thread for the loaded image's entry point, created suspended (Resume runs the
  // entry, JoinHost waits for its end, exit_code() is the entry's result). Null, with an error
  // line on "core", when no image is loaded, the entry point has no function in the function
  // table, a main thread was already prepared, or no thread could be made.
  system::object_ref<system::XThread> PrepareModuleLaunch();

  // The title's end, as the console ends a title whose main thread has ended (its entry routine
  // returned or it left for the dashboard): the audio engines' processing threads stop (their
  // passes call guest code), then each other thread of the title is stopped for good at its next
  // safe point, waiting at most kTitleEndBound. The shell calls it when the main thread ends, the
  // destructor once more. True when no guest code can run any more; false while the main thread
  // runs or a thread reached no safe point in time (then the tear-down keeps guest memory).
  bool EndTitle();
  // The same stop while the main thread may still run (the window closes and the process ends
  // at once): every thread of the title, the main thread included, is stopped for good, so that
  // what is reported before the process ends is not changing under the report.
  bool StopTitle();
  static constexpr std::chrono::milliseconds kTitleEndBound{10000};

  memory::GuestMemory* memory() const { return memory_.get(); }
  system::KernelState* kernel_state() const { return kernel_state_.get(); }
  gpu::GraphicsSystem* graphics_system() const { return graphics_system_.get(); }
  input::InputSystem* input_system() const { return input_system_.get(); }
  audio::AudioSystem* audio_system() const { return audio_system_.get(); }

  const std::filesystem::path& game_data_root() const { return game_data_root_; }
  const std::filesystem::path& user_data_root() const { return user_data_root_; }
  const std::filesystem::path& update_data_root() const { return update_data_root_; }
  const std::filesystem::path& cache_root() const { return cache_root_; }
  const std::filesystem::path& metadata_root() const { return metadata_root_; }

  // The image description given to Setup.
  const PPCImageInfo& image_info() const { return image_info_; }
  // The loaded image's entry point; 0 before LoadXexImage succeeded.
  uint32_t entry_point() const { return entry_point_; }

  // Written by the shell (none owned by the runtime).
  void set_ui_context(ui::WindowedAppContext* context) { ui_context_ = context; }
  ui::WindowedAppContext* ui_context() const { return ui_context_; }
  void set_window(ui::Window* window) { window_ = window; }
  ui::Window* window() const { return window_; }
  void set_imgui_drawer(ui::ImGuiDrawer* drawer) { imgui_drawer_ = drawer; }
  ui::ImGuiDrawer* imgui_drawer() const { return imgui_drawer_; }

 private:
  uint32_t Fail(uint32_t status, std::string_view what);
  bool TitleThreadStillRuns() const;

  const std::filesystem::path game_data_root_;
  const std::filesystem::path user_data_root_;
  const std::filesystem::path update_data_root_;
  const std::filesystem::path cache_root_;
  const std::filesystem::path metadata_root_;

  PPCImageInfo image_info_{};
  bool setup_called_ = false;
  bool ready_ = false;  // Setup succeeded
  bool files_configured_ = false;
  uint32_t entry_point_ = 0;
  uint32_t main_stack_size_ = 0;

  std::unique_ptr<memory::GuestMemory> memory_;
  std::unique_ptr<system::KernelState> kernel_state_;
  std::unique_ptr<audio::AudioSystem> audio_system_;
  std::unique_ptr<input::InputSystem> input_system_;
  std::unique_ptr<gpu::GraphicsSystem> graphics_system_;
  system::object_ref<system::XThread> main_thread_;

  ui::WindowedAppContext* ui_context_ = nullptr;
  ui::Window* window_ = nullptr;
  ui::ImGuiDrawer* imgui_drawer_ = nullptr;
};

// The guest C-runtime heap, for images that ask for it (PPCImageInfo::init_crt_heap == 1):
// creates the process heaps over the memory with a main heap of size_mb. False, logged on
// "heap", when the size is out of range or the heaps exist already.
bool InitHeap(uint32_t size_mb, memory::GuestMemory& memory);

}  // namespace vdk
