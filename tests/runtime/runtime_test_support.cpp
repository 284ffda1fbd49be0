/*
 * Supplies the small guest program that the runtime tests launch: host functions bound to guest
 * entry addresses, and the image and description that refer to them. A test builds an image for
 * one entry, and the runtime finds its function through kMappings. The shared gate lets a test
 * hold guest code at a known point: the guest announces itself and waits until the test opens it.
 */
#include "runtime_test_support.h"

#include <vdk/ppc/context.h>
#include <vdkruntime/kernel/threads.h>

namespace tavo::test {

namespace {

void ReturnsFortyTwo(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 42;
}

void ExitsWithSeven(vdk::PPCContext& ctx, uint8_t*) {
  // Differs from the exit code 7, so a test can tell that the code came from the kernel call and
  // not from r3.
  ctx.r3.u64 = 1;
  vdk::kernel::ExitCurrentThread(7);
}

void BlocksAtTheGate(vdk::PPCContext& ctx, uint8_t*) {
  Gate().EnterAndWait();
  ctx.r3.u64 = 5;
}

void SleepsForEver(vdk::PPCContext&, uint8_t*) {
  vdk::kernel::SleepMilliseconds(vdk::kernel::kInfinite);
}

constexpr vdk::PPCFuncMapping kMappings[] = {
    {kReturnsEntry, &ReturnsFortyTwo},
    {kExitsEntry, &ExitsWithSeven},
    {kBlocksEntry, &BlocksAtTheGate},
    {kSleepsEntry, &SleepsForEver},
    {0, nullptr},
};

}  // namespace

void EntryGate::Reset() {
  std::lock_guard lock(mutex_);
  entered_ = false;
  open_ = false;
}

void EntryGate::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

void EntryGate::WaitEntered() {
  std::unique_lock lock(mutex_);
  // The predicate makes this return at once if the guest entered first, when the notification has
  // already passed.
  changed_.wait(lock, [this] { return entered_; });
}

void EntryGate::EnterAndWait() {
  std::unique_lock lock(mutex_);
  entered_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return open_; });
}

EntryGate& Gate() {
  // One gate serves the whole process, so its flags stay set until Reset.
  static EntryGate gate;
  return gate;
}

vdk::PPCImageInfo TestImageInfo() {
  vdk::PPCImageInfo info{};
  info.code_base = vdk::image::kCodeBase;
  info.code_size = vdk::image::kCodeSize;
  info.image_base = vdk::image::kImageBase;
  info.image_size = vdk::image::kImageSize;
  info.func_mappings = kMappings;
  return info;
}

XexImageBuilder TestImage(uint32_t entry) {
  XexImageBuilder image;
  image.image_base = vdk::image::kImageBase;
  image.image_size = kTestImageSize;
  image.entry_point = entry;
  return image;
}

}  // namespace tavo::test
