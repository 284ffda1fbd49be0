// GPU register accesses from recompiled code (the block at 0x7FC80000 and the page at 0x7FEA0000):
// they go to the runtime's register handler and never touch guest memory.
#pragma once

#include <cstdint>

#include <vdk/ppc/memory.h>
#include <vdkruntime/mmio.h>

namespace vdk::ppc {

// The register value of a 32-bit load: what the handler leaves in the value, 0 when it declines.
inline uint32_t MmioLoad32(uint32_t address) {
  uint32_t value = 0;
  runtime::MMIOHandler::global_handler().CheckLoad(address, &value);
  return value;
}

// A 32-bit store of the register's low half, handed over in guest byte order.
inline void MmioStore32(uint32_t address, uint32_t register_low32) {
  runtime::MMIOHandler::global_handler().CheckStore(address, mem::ByteSwap(register_low32));
}

}  // namespace vdk::ppc
