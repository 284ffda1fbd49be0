// FilesTest: guest memory and a bound guest thread (GuestTest), a fresh temporary tree served
// as the data roots with the utility drive mounted, and a scratch region for guest strings and
// records.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/threads.h>

#include "files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::test {

// Holds overlapped transfers until the test runs them.
class ManualIoExecutor final : public vdk::files::IoExecutor {
 public:
  void Submit(std::function<void()> job) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  size_t pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }
  void RunAll() {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs)
      job();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
};

class FilesTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;  // below the heap arenas
  static constexpr uint32_t kScratchSize = 0x40000;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().SetIoExecutor(nullptr);
    for (uint32_t handle : handles_)
      vdk::kernel::HandleTable::Get().Close(handle);
    vdk::files::FileSystem::Get().Configure({});
    GuestTest::TearDown();
  }

  // Guest bytes from the scratch region, 16-byte aligned and zeroed.
  uint32_t Alloc(uint32_t size) {
    const uint32_t address = kScratch + next_;
    next_ += (size + 15) & ~15u;
    EXPECT_LE(next_, kScratchSize);
    PlantBytes(address, std::vector<uint8_t>(size, 0));
    return address;
  }
  uint32_t Str(std::string_view text) {
    const uint32_t address = Alloc(static_cast<uint32_t>(text.size()) + 1);
    PlantString(address, text);
    return address;
  }

  // A handle closed at the end of the test (when the test has not closed it).
  uint32_t Keep(uint32_t handle) {
    handles_.push_back(handle);
    return handle;
  }
  uint32_t NewEvent() {
    return Keep(vdk::kernel::HandleTable::Get().Insert(
        std::make_shared<vdk::kernel::Event>(vdk::kernel::Event::Reset::kManual, false)));
  }
  bool EventSignalled(uint32_t handle) {
    return vdk::kernel::HandleTable::Get().Lookup<vdk::kernel::Event>(handle)->is_signalled();
  }

  uint32_t Open(std::string_view path, uint32_t access, uint32_t disposition, uint32_t flags = 0,
                uint32_t share = 0) {
    const uint32_t handle =
        vdk::files::CreateFileA(Str(path), access, share, 0, disposition, flags, 0);
    if (handle != vdk::kernel::kInvalidHandleValue) Keep(handle);
    return handle;
  }
  bool Close(uint32_t handle) { return vdk::kernel::HandleTable::Get().Close(handle); }
  static uint32_t LastError() { return vdk::kernel::LastError(); }

  TempTree tree_;

 private:
  uint32_t next_ = 0;
  std::vector<uint32_t> handles_;
};

}  // namespace tavo::test
