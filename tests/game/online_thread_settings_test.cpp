// The framework threads' settings: a new thread object takes the default priority, and its
// thread is given that priority and placed on the processor setting (not placed with 0) before
// its body runs; a framework reset restores every setting.
#include <atomic>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/threads.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;

constexpr vdk::own::Block kRun = tavo::online::MethodRun(49, tavo::online::MethodGroup::kTasks);
constexpr uint32_t kBody = kRun.Address(62);
constexpr uint32_t kThread = 0x82750000;  // a function thread: cell +12, priority +20
constexpr uint32_t kName = 0x82750100;
constexpr uint32_t kNameText = 0x82750110;

class OnlineThreadSettingsTest : public OnlineTest {};

TEST_F(OnlineThreadSettingsTest, ANewThreadTakesThePriorityAndTheProcessorBeforeItsBody) {
  PlantString(kNameText, "settings");
  tavo::online::strings::StringFromCString(kName, kNameText);
  struct Case {
    uint32_t processor_setting;
    uint32_t priority_setting;
    int32_t placed_on;  // the kernel thread's processor inside the body (-1: never placed)
  };
  const Case cases[] = {{0, 0, -1}, {5, 1, 5}, {2, 0, 2}};
  for (const Case& c : cases) {
    so::SetFrameworkThreadProcessor(c.processor_setting);
    so::SetDefaultFrameworkThreadPriority(c.priority_setting);
    std::atomic<int32_t> processor{-2};
    std::atomic<int32_t> priority{-2};
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [&](uint32_t, uint32_t) {
      const auto self = vdk::kernel::HandleTable::Get().Lookup<vdk::kernel::KernelThread>(
          ReadU32(ReadU32(kThread + 12)));
      processor = self ? self->processor() : -3;
      priority = self ? self->priority() : -3;
      return 0u;
    });
    so::FunctionThreadInit(kThread, kName, 0);
    EXPECT_EQ(ReadU32(kThread + 20), c.priority_setting);
    PlantU32(kThread + 28, kBody);
    ASSERT_TRUE(so::ThreadObjectStart(kThread));
    ASSERT_TRUE(so::JoinThread(kThread, 20000));
    EXPECT_EQ(processor.load(), c.placed_on) << c.processor_setting;
    EXPECT_EQ(priority.load(), static_cast<int32_t>(c.priority_setting));
    so::DeleteFunctionThread(kThread, 0);
  }
  tavo::online::strings::StringDestroy(kName);
}

TEST_F(OnlineThreadSettingsTest, SettingsAreBoundedAndAResetRestoresThem) {
  so::SetFrameworkThreadProcessor(6);  // no such hardware thread: kept as it was
  EXPECT_EQ(so::FrameworkThreadProcessor(), 0u);
  so::SetFrameworkThreadProcessor(3);
  so::SetFrameworkThreadStackSize(0);  // the default
  EXPECT_EQ(so::FrameworkThreadStackSize(), so::kThreadStackSize);
  so::SetFrameworkThreadStackSize(0x20000);
  so::SetDefaultFrameworkThreadPriority(1);
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(so::FrameworkThreadProcessor(), 0u);
  EXPECT_EQ(so::FrameworkThreadStackSize(), so::kThreadStackSize);
  EXPECT_EQ(so::DefaultFrameworkThreadPriority(), 0u);
}

}  // namespace
