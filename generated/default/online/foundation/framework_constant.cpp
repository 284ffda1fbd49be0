// Constant texts of the online framework, copied into guest memory on first use.
#include "online/foundation/framework_constant.h"

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework_state.h"

namespace tavo::online::foundation {

uint32_t FrameworkConstantText::Address() const {
  const uint32_t generation = FrameworkGeneration();
  // One 64-bit word holds the generation in its high half and the address in its low half, so both
  // are read together: generation 2 and address 0x1000 give 0x200001000. Zero means nothing is
  // built.
  const uint64_t built = built_.load(std::memory_order_acquire);
  if (built != 0 && static_cast<uint32_t>(built >> 32) == generation) [[likely]] {
    return static_cast<uint32_t>(built);
  }
  std::lock_guard lock(build_mutex_);
  // Another thread may have built the text while this one waited for the mutex.
  const uint64_t again = built_.load(std::memory_order_acquire);
  if (again != 0 && static_cast<uint32_t>(again >> 32) == generation) {
    return static_cast<uint32_t>(again);
  }
  // One extra byte for the closing zero: "abc" takes 4 bytes, with the zero at address + 3.
  const uint32_t size = static_cast<uint32_t>(text_.size() + 1);
  const uint32_t address = vdk::crt::Malloc(size);
  if (address == 0) {
    VDK_LOG_CRITICAL(OnlineLog(), "no guest memory for a framework constant text");
    return 0;
  }
  uint8_t* base = vdk::guest::Base();
  for (uint32_t i = 0; i < text_.size(); ++i) {
    vdk::mem::Store8(base, address + i, static_cast<uint8_t>(text_[i]));
  }
  vdk::mem::Store8(base, address + size - 1, 0);
  // Stored last, with release order, so a reader that sees the address also sees the finished
  // text.
  built_.store((static_cast<uint64_t>(generation) << 32) | address, std::memory_order_release);
  return address;
}

}  // namespace tavo::online::foundation
