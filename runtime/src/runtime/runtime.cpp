/*
 * Builds, launches and tears down what one title runs on. Setup creates guest memory, then the
 * file roots, function table, heaps and kernel state, and takes the audio, input and graphics
 * systems last. LoadXexImage stores the entry point and stack size from which PrepareModuleLaunch
 * makes the guest main thread. The destructor frees all this in dependency order once the title's
 * threads have ended or are stopped for good, and otherwise leaves it allocated.
 */
#include <utility>

#include <vdk/ppc/calls.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/image/image_loader.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/runtime.h>
#include <vdkruntime/system/dialogs.h>

#include "core_log.h"

namespace vdk {

using detail::CoreLog;

Runtime::Runtime(std::filesystem::path game_data, std::filesystem::path user_data,
                 std::filesystem::path update_data, std::filesystem::path cache,
                 std::filesystem::path metadata)
    : game_data_root_(std::move(game_data)),
      user_data_root_(std::move(user_data)),
      update_data_root_(std::move(update_data)),
      cache_root_(std::move(cache)),
      metadata_root_(std::move(metadata)) {}

Runtime::~Runtime() {
  system::SetMessageBoxPresenter(nullptr);  // it shows boxes through this runtime's UI
  (void)EndTitle();
  if (TitleThreadStillRuns()) {
    // Freeing what guest code reaches (guest memory, devices) would fault in it: it all stays.
    VDK_LOG_ERROR(CoreLog(),
                  "Runtime torn down while guest threads still run: its guest memory, heaps, "
                  "devices and kernel state are kept for the rest of the process");
    // Drops only this runtime's reference to the thread. The release() calls below give up
    // ownership without running destructors, so what guest code points to stays in place.
    main_thread_.reset();
    (void)graphics_system_.release();
    (void)input_system_.release();
    (void)audio_system_.release();
    (void)kernel_state_.release();
    (void)memory_.release();
    return;
  }
  // Audio engines the game did not release: their processing threads read guest memory.
  audio::xaudio2::StopProcessing();
  graphics_system_.reset();
  input_system_.reset();
  audio_system_.reset();
  // An ended thread's host thread still gives its stack back to guest memory: let it finish.
  if (main_thread_) main_thread_->JoinHost();
  main_thread_.reset();
  // The kernel state keeps a pointer to guest memory and the process heaps were set up with it, so
  // both go before memory_.
  kernel_state_.reset();
  if (memory_) heap::ShutdownProcessHeaps();
  // The file system is shared by the whole process; its roots are emptied only if this runtime's
  // Setup had set them.
  if (files_configured_) files::FileSystem::Get().Configure(files::DataRoots{});
  memory_.reset();
}

// A main thread that has not ended counts as running whatever its state. Other threads are excused
// once EndTitle on the kernel state has found them all stopped for good.
bool Runtime::TitleThreadStillRuns() const {
  if (main_thread_ && !main_thread_->has_ended()) return true;
  return kernel_state_ && kernel_state_->AnyTitleThreadRunning() &&
         !kernel_state_->title_threads_stopped();
}

// Refuses while the main thread has not ended; StopTitle has no such check and stops a title in
// mid-run.
bool Runtime::EndTitle() {
  if (main_thread_ && !main_thread_->has_ended()) return false;
  return StopTitle();
}

// False before Setup has made the kernel state. After a success, further calls return true at
// once; after a thread came too late, the next call waits again for up to the bound.
bool Runtime::StopTitle() {
  if (!kernel_state_) return false;
  if (kernel_state_->title_threads_stopped()) return true;
  // Before the title's threads stop: a pass waiting on one of them would never end.
  audio::xaudio2::StopProcessing();
  return kernel_state_->EndTitle(kTitleEndBound);
}

uint32_t Runtime::Fail(uint32_t status, std::string_view what) {
  VDK_LOG_ERROR(CoreLog(), "Runtime setup: {} ({:08X})", what, status);
  return status;
}

// One attempt per runtime: the flag is set before any work, so a failed Setup cannot be repeated.
// ready_ is set only at the end, which keeps LoadXexImage from running on a half-built runtime.
uint32_t Runtime::Setup(const PPCImageInfo& image, RuntimeConfig config) {
  if (setup_called_) return Fail(kernel::kStatusUnsuccessful, "Setup was already called");
  setup_called_ = true;
  image_info_ = image;

  memory_ = memory::GuestMemory::Create();
  if (!memory_) {
    return Fail(kernel::kStatusNoMemory,
                "guest memory could not be reserved (another guest memory may exist)");
  }
  // Must come before the kernel initializer: InitializeKernel starts the achievement record, which
  // reads the metadata root from this file system.
  files::FileSystem::Get().Configure(files::DataRoots{
      game_data_root_, user_data_root_, update_data_root_, cache_root_, metadata_root_});
  files_configured_ = true;
  if (!runtime::FillFunctionTable(memory_->base(), image)) {
    return Fail(image::kStatusInvalidImageFormat,
                "the function table could not be filled from the image description");
  }
  // The kernel's memory services and the C runtime's allocations need the process heaps. An
  // image that asks for the guest C-runtime heap gets them from InitHeap, sized by its flag.
  if (image.init_crt_heap != 1 &&
      !heap::InitProcessHeaps(
          *memory_, heap::ProcessHeapOptions{.checking = cvar::Library().guest_heap_checking.Get()})) {
    return Fail(kernel::kStatusNoMemory, "the process heaps could not be created");
  }
  kernel_state_ = std::make_unique<system::KernelState>(*memory_);
  // The initializer finds memory, file roots and kernel state in place, but the audio, input and
  // graphics systems are not yet set, and LoadXexImage would still refuse.
  if (config.kernel_initializer) config.kernel_initializer(*this, *kernel_state_);

  if (config.audio_factory) {
    audio_system_ = config.audio_factory(nullptr);
    if (!audio_system_) VDK_LOG_WARN(CoreLog(), "No audio output: the title runs without sound");
  }
  if (config.input_factory) input_system_ = config.input_factory(false);
  graphics_system_ = std::move(config.graphics_system);
  ready_ = true;
  VDK_LOG_INFO(CoreLog(), "Runtime set up: image {:08X}+{:X}, graphics {}, audio {}, input {}",
               image.image_base, image.image_size,
               graphics_system_ ? graphics_system_->name() : "none",
               audio_system_ ? audio_system_->name() : "none", input_system_ ? "yes" : "none");
  return kernel::kStatusSuccess;
}

uint32_t Runtime::LoadXexImage(std::string_view guest_path) {
  if (!ready_) {
    VDK_LOG_ERROR(CoreLog(), "Console image {}: the runtime is not set up", guest_path);
    return kernel::kStatusUnsuccessful;
  }
  const files::MapResult mapped =
      files::FileSystem::Get().mapper()->Map(guest_path, files::Intent::kRead);
  if (!mapped.ok()) {
    VDK_LOG_ERROR(CoreLog(), "Console image {}: the path names no host file ({:08X})", guest_path,
                  mapped.status);
    return mapped.status;
  }
  const image::LoadResult result =
      image::LoadImage(*memory_, mapped.path.host,
                       image::LoadOptions{.region_base = image_info_.image_base,
                                          .region_size = image_info_.image_size});
  // Tested for failure rather than compared with success, because any other status goes back to
  // the caller unchanged at the end. On failure the entry point, stack size and title id keep
  // their earlier values.
  if (image::IsLoadFailure(result.status)) return result.status;
  entry_point_ = result.entry_point;
  main_stack_size_ = result.default_stack_size;
  kernel_state_->set_title_id(result.title_id);
  VDK_LOG_INFO(CoreLog(), "Console image {}: title {:08X}, entry point {:08X}", guest_path,
               result.title_id, result.entry_point);
  return result.status;
}

// Needs an earlier successful LoadXexImage. A nonzero entry point also proves that Setup finished,
// so memory_ and kernel_state_ can be used below without a null check.
system::object_ref<system::XThread> Runtime::PrepareModuleLaunch() {
  if (entry_point_ == 0) {
    VDK_LOG_ERROR(CoreLog(), "Module launch: no console image is loaded");
    return nullptr;
  }
  if (main_thread_) {
    VDK_LOG_ERROR(CoreLog(), "Module launch: the guest main thread was already prepared");
    return nullptr;
  }
  // Catches an entry point without a host function here, where it can be reported, rather than
  // when the new thread calls it.
  if (ppc::TableFunction(memory_->base(), entry_point_) == nullptr) {
    VDK_LOG_ERROR(CoreLog(),
                  "Module launch: entry point {:08X} has no function in the function "
                  "table",
                  entry_point_);
    return nullptr;
  }
  // An image that gives 0 as its stack size gets the default.
  const uint32_t stack_size =
      main_stack_size_ != 0 ? main_stack_size_ : kMainThreadDefaultStackSize;
  system::object_ref<system::XThread> thread =
      kernel::KernelThread::Create(kernel::ThreadStart{.entry = entry_point_}, stack_size, true);
  if (!thread) {
    VDK_LOG_ERROR(CoreLog(), "Module launch: the guest main thread could not be created");
    return nullptr;
  }
  // Registered so that ending the title reaches this thread too; if termination has already begun,
  // AddTitleThread stops it straight away. main_thread_ is set only after creation succeeded, so a
  // failed launch can be tried again.
  kernel_state_->AddTitleThread(thread);
  main_thread_ = thread;
  VDK_LOG_INFO(CoreLog(), "Guest main thread {} prepared: entry {:08X}, stack {:#x} bytes",
               thread->id(), entry_point_, thread->stack_size());
  return thread;
}

// The other half of the init_crt_heap test in Setup: with that flag at 1, Setup creates no process
// heaps and they are missing until this call. Failure is only returned, not logged here.
bool InitHeap(uint32_t size_mb, memory::GuestMemory& memory) {
  return heap::InitProcessHeaps(
      memory, heap::ProcessHeapOptions{.heap_size_mb = size_mb,
                                       .checking = cvar::Library().guest_heap_checking.Get()});
}

}  // namespace vdk
