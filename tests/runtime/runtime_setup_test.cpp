// Runtime set-up and tear-down: guest memory, data roots, function table, heaps, kernel state,
// the kernel initialiser and the devices; failures of the image description; the guest
// C-runtime heap.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <support/log_capture.h>

#include <vdkruntime/audio/sdl_audio_system.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/runtime.h>

#include "runtime_test_support.h"

namespace {

using tavo::test::LogCapture;
using tavo::test::RuntimeTest;
using tavo::test::TestImageInfo;

// Records, when destroyed, whether the kernel state and guest memory still existed.
class FakeGraphicsSystem final : public vdk::gpu::GraphicsSystem {
 public:
  // The flag belongs to the test and is written from the destructor, so it has to outlive this
  // object.
  explicit FakeGraphicsSystem(bool* outlived_kernel) : outlived_kernel_(outlived_kernel) {}
  ~FakeGraphicsSystem() override {
    *outlived_kernel_ =
        vdk::system::kernel_state() != nullptr && vdk::memory::GuestMemory::Active() != nullptr;
  }
  std::string_view name() const override { return "fake"; }
  uint32_t Setup(vdk::ui::WindowedAppContext&) override { return 0; }
  vdk::ui::Presenter* presenter() override { return nullptr; }
  std::unique_ptr<vdk::ui::ImmediateDrawer> CreateImmediateDrawer() override { return nullptr; }
  void InitializeShaderStorage(const std::filesystem::path&, uint32_t, bool) override {}

 private:
  bool* outlived_kernel_;
};

// Goes through the process-wide file system, not a runtime, so it can also be called after
// tear-down to see that the mapping is gone.
vdk::files::MapResult MapGuest(std::string_view path) {
  return vdk::files::FileSystem::Get().mapper()->Map(path, vdk::files::Intent::kRead);
}

// Runs one full set-up with every device configured, checks what the runtime and the process-wide
// accessors return, then tears down and checks that the accessors are empty again.
TEST_F(RuntimeTest, SetupMakesMemoryFilesTableHeapsKernelAndDevices) {
  bool graphics_outlived_kernel = false;
  std::vector<bool> input_arguments;
  int initializer_calls = 0;
  vdk::RuntimeConfig config;
  config.graphics_system = std::make_unique<FakeGraphicsSystem>(&graphics_outlived_kernel);
  config.audio_factory = &vdk::audio::sdl::SDLAudioSystem::Create;
  // Logs each call's argument, so the later comparison with {false} proves both that the factory
  // ran once and that the keyboard was off.
  config.input_factory = [&](bool keyboard) {
    input_arguments.push_back(keyboard);
    return vdk::input::CreateDefaultInputSystem(keyboard);
  };
  // Runs inside Setup, at a point where the runtime already hands out its kernel state; an
  // initialiser may rely on that.
  config.kernel_initializer = [&](vdk::Runtime& runtime, vdk::system::KernelState& state) {
    ++initializer_calls;
    EXPECT_EQ(&runtime, runtime_.get());
    EXPECT_EQ(&state, runtime.kernel_state());
  };

  // The configuration owns the graphics system through a unique_ptr, so it can only be moved in.
  ASSERT_EQ(runtime().Setup(TestImageInfo(), std::move(config)), 0u);

  ASSERT_NE(runtime().memory(), nullptr);
  EXPECT_EQ(runtime().memory(), vdk::memory::GuestMemory::Active());
  // A function in the description's mapping list must be found in guest memory's table as soon as
  // set-up returns, before any image is loaded.
  EXPECT_NE(vdk::runtime::ReadFunctionTable(runtime().memory()->base(), tavo::test::kReturnsEntry),
            nullptr);
  EXPECT_NE(vdk::heap::ProcessHeap(), nullptr);
  EXPECT_NE(vdk::heap::PhysicalHeap(), nullptr);
  ASSERT_NE(runtime().kernel_state(), nullptr);
  EXPECT_EQ(vdk::system::kernel_state(), runtime().kernel_state());
  EXPECT_EQ(runtime().kernel_state()->memory(), runtime().memory());
  EXPECT_EQ(runtime().kernel_state()->title_id(), 0u);
  EXPECT_EQ(initializer_calls, 1);
  EXPECT_EQ(input_arguments, std::vector<bool>{false});
  EXPECT_NE(runtime().input_system(), nullptr);
  EXPECT_NE(runtime().audio_system(), nullptr);  // SDL's dummy driver
  ASSERT_NE(runtime().graphics_system(), nullptr);
  EXPECT_EQ(runtime().graphics_system()->name(), "fake");
  EXPECT_EQ(runtime().cache_root(), tree_ / "cache");

  const vdk::files::MapResult mapped = MapGuest("game:\\data\\x.bin");
  ASSERT_TRUE(mapped.ok());
  // The game: device stands for the game folder under tree_, and the guest's backslashes become
  // host path components.
  EXPECT_EQ(mapped.path.host, tree_ / "game" / "data" / "x.bin");

  // Tears down inside the test, while the flag that the fake graphics system writes is still
  // alive. The graphics system must go first: its destructor has to find both the kernel state and
  // guest memory.
  runtime_.reset();
  EXPECT_TRUE(graphics_outlived_kernel);
  EXPECT_EQ(vdk::system::kernel_state(), nullptr);
  EXPECT_EQ(vdk::memory::GuestMemory::Active(), nullptr);
  EXPECT_EQ(vdk::heap::ProcessHeap(), nullptr);
  EXPECT_FALSE(MapGuest("game:\\data\\x.bin").ok());
}

TEST_F(RuntimeTest, MissingDevicesAndFactoriesAreNotFatal) {
  vdk::RuntimeConfig config;
  // A factory may return null, for instance when there is no audio device; set-up then carries on
  // without that system. The input factory and graphics system are simply left unset here, with
  // the same result.
  config.audio_factory = [](vdk::FunctionDispatcher* dispatcher) {
    EXPECT_EQ(dispatcher, nullptr);
    return std::unique_ptr<vdk::audio::AudioSystem>();
  };
  ASSERT_EQ(runtime().Setup(TestImageInfo(), std::move(config)), 0u);
  EXPECT_EQ(runtime().audio_system(), nullptr);
  EXPECT_EQ(runtime().input_system(), nullptr);
  EXPECT_EQ(runtime().graphics_system(), nullptr);
  EXPECT_NE(runtime().kernel_state(), nullptr);
}

// Changes one thing in a valid description. A plain function pointer is enough because the lambdas
// below capture nothing.
struct DescriptionCase {
  const char* name;
  void (*spoil)(vdk::PPCImageInfo& info);
};

class RuntimeDescriptionTest : public RuntimeTest,
                               public ::testing::WithParamInterface<DescriptionCase> {};

// 0x820E1002 is 2 past a multiple of 4, and PowerPC instructions are 4 bytes long and aligned, so
// no function can start there. The zero row ends the list.
const vdk::PPCFuncMapping kMisalignedMapping[] = {{0x820E1002, nullptr}, {0, nullptr}};

TEST_P(RuntimeDescriptionTest, RefusesADescriptionThatDoesNotFitTheTable) {
  // A fresh copy for each case, so one case's damage doesn't reach the next.
  vdk::PPCImageInfo info = TestImageInfo();
  GetParam().spoil(info);
  LogCapture log;
  EXPECT_GE(runtime().Setup(info, {}), 0x40000000u);
  EXPECT_TRUE(log.Contains("Runtime setup: the function table could not be filled"));
  // A failed set-up leaves no kernel state behind, and a later load must report failure instead of
  // using the half-made runtime.
  EXPECT_EQ(runtime().kernel_state(), nullptr);
  EXPECT_GE(runtime().LoadXexImage("game:\\default.xex"), 0x40000000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeDescriptionTest,
    ::testing::Values(
        DescriptionCase{"OtherCodeBase", [](vdk::PPCImageInfo& i) { i.code_base += 0x1000; }},
        DescriptionCase{"ImageNotBeforeTable",
                        [](vdk::PPCImageInfo& i) { i.image_size -= 0x1000; }},
        DescriptionCase{"NoMappingTable", [](vdk::PPCImageInfo& i) { i.func_mappings = nullptr; }},
        DescriptionCase{"MisalignedEntry",
                        [](vdk::PPCImageInfo& i) { i.func_mappings = kMisalignedMapping; }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RuntimeTest, SetupRunsOnceAndOnlyOneRuntimeHoldsGuestMemory) {
  ASSERT_EQ(runtime().Setup(TestImageInfo(), {}), 0u);
  LogCapture log;
  EXPECT_GE(runtime().Setup(TestImageInfo(), {}), 0x40000000u);
  EXPECT_TRUE(log.Contains("Setup was already called"));

  // A second runtime in the same process fails because the first holds guest memory. The last two
  // checks matter as much as the refusal: the failed attempt must not replace or clear the
  // process-wide pointers of the first.
  vdk::Runtime second(tree_ / "game", {}, {}, {}, {});
  EXPECT_GE(second.Setup(TestImageInfo(), {}), 0x40000000u);
  EXPECT_TRUE(log.Contains("guest memory could not be reserved"));
  EXPECT_EQ(second.memory(), nullptr);
  EXPECT_EQ(vdk::system::kernel_state(), runtime().kernel_state());
  EXPECT_EQ(vdk::memory::GuestMemory::Active(), runtime().memory());
}

TEST_F(RuntimeTest, AnImageThatAsksForTheCrtHeapGetsItFromInitHeap) {
  vdk::PPCImageInfo info = TestImageInfo();
  // With this flag Setup leaves the heaps out, and ProcessHeap stays null until InitHeap is
  // called.
  info.init_crt_heap = 1;
  ASSERT_EQ(runtime().Setup(info, {}), 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap(), nullptr);

  ASSERT_TRUE(vdk::InitHeap(64, *runtime().memory()));
  ASSERT_NE(vdk::heap::ProcessHeap(), nullptr);
  // InitHeap takes its size in mebibytes: 64 << 20 is 67,108,864 bytes.
  EXPECT_EQ(vdk::heap::ProcessHeap()->size(), 64u << 20);
  EXPECT_NE(vdk::heap::PhysicalHeap(), nullptr);
  EXPECT_FALSE(vdk::InitHeap(64, *runtime().memory()));  // once only
}

TEST_F(RuntimeTest, InitHeapRefusesWhenSetupMadeTheHeaps) {
  ASSERT_EQ(runtime().Setup(TestImageInfo(), {}), 0u);
  ASSERT_NE(vdk::heap::ProcessHeap(), nullptr);
  // Set-up without the flag has already made the heaps, so a second pair is refused rather than
  // replacing heaps that may be in use.
  EXPECT_FALSE(vdk::InitHeap(64, *runtime().memory()));
}

TEST_F(RuntimeTest, InitHeapRefusesSizesOutOfRange) {
  vdk::PPCImageInfo info = TestImageInfo();
  info.init_crt_heap = 1;
  ASSERT_EQ(runtime().Setup(info, {}), 0u);
  EXPECT_FALSE(vdk::InitHeap(0, *runtime().memory()));
  // 0 and one above the maximum are the nearest values outside the accepted range. Neither attempt
  // may leave a heap behind.
  EXPECT_FALSE(vdk::InitHeap(vdk::heap::kMaxMainHeapMb + 1, *runtime().memory()));
  EXPECT_EQ(vdk::heap::ProcessHeap(), nullptr);
}

// With a UI context the default kernel initialiser sends achievement events to the UI thread.
class RuntimeUiTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // Initialised on the test's own thread, which therefore acts as the UI thread. A failed ASSERT
    // in SetUp makes GoogleTest skip the test body.
    ASSERT_TRUE(context_.Initialize());
  }
  vdk::ui::SDLWindowedAppContext context_;
};

TEST_F(RuntimeUiTest, InitializeKernelDeliversAchievementEventsOnTheUiThread) {
  // Has to come before Setup, because the kernel initialiser runs inside it and needs the context
  // to route events to the UI thread.
  runtime().set_ui_context(&context_);
  vdk::RuntimeConfig config;
  config.kernel_initializer = &vdk::kernel::InitializeKernel;
  ASSERT_EQ(runtime().Setup(TestImageInfo(), std::move(config)), 0u);
  vdk::system::AchievementManager* manager = runtime().kernel_state()->achievement_manager();
  std::vector<std::thread::id> delivered_on;
  manager->RegisterNotificationCallback([&](const vdk::ui::AchievementNotification&) {
    delivered_on.push_back(std::this_thread::get_id());
  });

  vdk::ui::AchievementNotification unlocked;
  unlocked.id = 3;
  std::thread guest([&] { manager->Notify(unlocked); });
  // Once joined, Notify has certainly returned, so the empty list shows that the event was queued
  // and not delivered on the guest thread.
  guest.join();
  EXPECT_TRUE(delivered_on.empty());
  context_.ExecutePendingFunctionsFromUIThread();
  // Comparing with a one-element list checks the thread and also that the event arrived exactly
  // once.
  EXPECT_EQ(delivered_on, std::vector<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
