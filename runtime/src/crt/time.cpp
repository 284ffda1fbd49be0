/*
 * Turns the system clock into whole seconds since the Unix epoch, 0 for a clock before it, and
 * stores them big-endian at a nonzero out.
 */
#include <vdk/guest/pointer.h>
#include <vdkruntime/crt/time.h>
#include <vdkruntime/kernel/time.h>

namespace vdk::crt {

uint32_t Time(uint32_t out) {
  const uint64_t now = kernel::SystemTime();
  const uint64_t since_epoch =
      now > kernel::kUnixEpochAsSystemTime ? now - kernel::kUnixEpochAsSystemTime : 0;
  const auto seconds = static_cast<uint32_t>(since_epoch / kernel::kIntervalsPerSecond);
  if (out != 0) guest::At<be_u32>(out) = seconds;
  return seconds;
}

}  // namespace vdk::crt
