#include "kernel_test_support.h"

#include <vdk/guest/convention.h>

namespace kernel_test {

namespace {

// A step takes a while between its entry hook and its count, so a thread that is still running
// after a suspension returned is likely to be caught counting.
void CountStep(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::trace::M2Enter("CountStep", &ctx);
  for (int i = 0; i < 1000; ++i)
    std::atomic_signal_fence(std::memory_order_seq_cst);
  Word(base, ctx.r3.u32 + (kCounter - kBlock)).fetch_add(1);
}

void CountingLoop(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::trace::M2Enter("CountingLoop", &ctx);
  const uint32_t block = ctx.r3.u32;
  while (Word(base, block).load() == 0) {
    ctx.r3.u64 = block;
    vdk::ppc::CallIndirect(ctx, base, kCountStep, kCountingLoop + 4);
  }
  ctx.r3.u64 = 0;
}

}  // namespace

void KernelTest::SetUp() {
  GuestTest::SetUp();
  RegisterRaw(kCountingLoop, &CountingLoop);
  RegisterRaw(kCountStep, &CountStep);
}

void KernelTest::TearDown() {
  StopAll();
  GuestTest::TearDown();
}

std::shared_ptr<vdk::kernel::KernelThread> KernelTest::Start(uint32_t entry, uint32_t parameter,
                                                             bool suspended, uint32_t stack_size) {
  auto thread = vdk::kernel::KernelThread::Create({entry, parameter, 0}, stack_size, suspended);
  if (thread) started_.push_back(thread);
  return thread;
}

void KernelTest::StopAll() {
  word(kStop).store(1);
  for (const auto& thread : started_) {
    while (thread->Resume() > 1) {
    }
    thread->JoinHost();
  }
  started_.clear();
}

}  // namespace kernel_test
