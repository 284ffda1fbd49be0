// Memory-mapped registers: guest loads and stores that the code generator bound to GPU registers
// reach registered callbacks instead of guest memory.
#pragma once

#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <vector>

namespace vdk::runtime {

// Guest addresses of the GPU register block and of the GPU register page.
inline constexpr uint32_t kGpuRegisterBlockBase = 0x7FC80000;
inline constexpr uint32_t kGpuRegisterPageBase = 0x7FEA0000;

class MMIOHandler {
 public:
  // Callbacks see register values: what a load puts into the guest register and what the guest
  // register held for a store.
  using ReadCallback = std::function<uint32_t(uint32_t address)>;
  using WriteCallback = std::function<void(uint32_t address, uint32_t value)>;

  // The handler recompiled code uses.
  static MMIOHandler& global_handler();

  // A load of a registered address: stores the read callback's value into *value and returns
  // true. An address outside every range, or a range without a read callback, returns false and
  // leaves *value alone.
  bool CheckLoad(uint32_t address, uint32_t* value) const;
  // A store of a registered address; value is the guest-order word (the register's low 32 bits
  // byte-swapped), which the write callback receives as the register value. False, with nothing
  // called, for an address outside every range or a range without a write callback.
  bool CheckStore(uint32_t address, uint32_t value) const;

  // Serves [begin, end) with the callbacks (either may be empty). Refuses, with a log line on
  // "cpu", an empty range or one overlapping a registered range.
  bool RegisterRange(uint32_t begin, uint32_t end, ReadCallback read, WriteCallback write);
  // Removes the range that starts at begin; false when there is none.
  bool UnregisterRange(uint32_t begin);

 private:
  struct Range {
    uint32_t begin;
    uint32_t end;
    ReadCallback read;
    WriteCallback write;
  };
  const Range* Find(uint32_t address) const;

  mutable std::shared_mutex mutex_;
  std::vector<Range> ranges_;
};

}  // namespace vdk::runtime
