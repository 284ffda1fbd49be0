/*
 * Runs one installed callback on each GpuWait call; while none is set, the wait returns at once.
 */
#include <atomic>

#include <vdkruntime/graphics/device.h>

namespace vdk::graphics {

namespace {
std::atomic<GpuWaitStep> g_step{nullptr};
}  // namespace

void SetGpuWaitStep(GpuWaitStep step) {
  g_step.store(step);
}

void GpuWait(PPCContext& ctx, uint8_t* /*base*/) {
  if (const GpuWaitStep step = g_step.load(std::memory_order_relaxed)) step(ctx);
}

}  // namespace vdk::graphics
