/*
 * Routes guest loads and stores of device registers to callbacks registered per address range. An
 * access finds its range by a linear scan under a shared lock and gets false when no range or
 * callback serves it; registering and unregistering take the lock exclusively.
 */
#include <mutex>

#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/mmio.h>

#include "cpu_log.h"

namespace vdk::runtime {

MMIOHandler& MMIOHandler::global_handler() {
  // Never destroyed: guest threads may still touch registers while the process exits.
  static MMIOHandler* handler = new MMIOHandler();
  return *handler;
}

const MMIOHandler::Range* MMIOHandler::Find(uint32_t address) const {
  for (const Range& range : ranges_) {
    if (address >= range.begin && address < range.end) return &range;
  }
  return nullptr;
}

bool MMIOHandler::CheckLoad(uint32_t address, uint32_t* value) const {
  // The lock stays held through the callback, so a callback must not register or unregister
  // ranges: that needs the same lock exclusively.
  std::shared_lock lock(mutex_);
  const Range* range = Find(address);
  if (range == nullptr || !range->read) return false;
  *value = range->read(address);
  return true;
}

bool MMIOHandler::CheckStore(uint32_t address, uint32_t value) const {
  std::shared_lock lock(mutex_);
  const Range* range = Find(address);
  if (range == nullptr || !range->write) return false;
  range->write(address, mem::ByteSwap(value));
  return true;
}

bool MMIOHandler::RegisterRange(uint32_t begin, uint32_t end, ReadCallback read,
                                WriteCallback write) {
  if (begin >= end) {
    VDK_LOG_ERROR(CpuLog(), "MMIO range {:08X}-{:08X} is empty", begin, end);
    return false;
  }
  std::unique_lock lock(mutex_);
  for (const Range& range : ranges_) {
    // Ends are exclusive, so touching ranges are accepted: with 0x1000-0x2000 present,
    // 0x2000-0x3000 passes because 0x2000 < 0x2000 is false.
    if (begin < range.end && range.begin < end) {
      VDK_LOG_ERROR(CpuLog(), "MMIO range {:08X}-{:08X} overlaps {:08X}-{:08X}", begin, end,
                    range.begin, range.end);
      return false;
    }
  }
  ranges_.push_back(Range{begin, end, std::move(read), std::move(write)});
  return true;
}

bool MMIOHandler::UnregisterRange(uint32_t begin) {
  std::unique_lock lock(mutex_);
  for (auto it = ranges_.begin(); it != ranges_.end(); ++it) {
    if (it->begin == begin) {
      ranges_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace vdk::runtime
