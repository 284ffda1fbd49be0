// GPU addresses. The GPU reads physical memory by its physical address; the CPU reaches the same
// memory through its physical window at 0xC0000000, where the physical heap lies, so a GPU address
// g is the CPU address 0xC0000000 + g. The conversion back from a GPU address is the console's
// own formula (which game code also computes from texture header words, whose low 12 bits hold
// other fields): 0xC0000000 + (g & 0x1FFFFFFF) + (((g >> 20) + 0x200) & 0x1000).
#pragma once

#include <cstdint>
#include <optional>

#include <vdkruntime/heap/guest_heap.h>

namespace vdk::graphics {

inline constexpr uint32_t kGpuWindowBase = 0xC0000000;
static_assert(heap::kPhysicalArenaBase == kGpuWindowBase,
              "the physical heap must lie where GPU addresses convert back to");

constexpr uint32_t GpuToCpu(uint32_t gpu) {
  return kGpuWindowBase + (gpu & 0x1FFFFFFFu) + ((((gpu >> 20) + 0x200u) & 0x1000u));
}

// The GPU address of a CPU address in the physical heap (the heap's first byte is GPU address
// 0); nothing for any other address, since the GPU sees no other memory.
constexpr std::optional<uint32_t> CpuToGpu(uint32_t cpu) {
  if (cpu < heap::kPhysicalArenaBase || cpu >= heap::kPhysicalArenaLimit) return std::nullopt;
  return cpu - heap::kPhysicalArenaBase;
}

// True when [cpu, cpu + size) lies inside the physical heap's window.
constexpr bool GpuVisible(uint32_t cpu, uint32_t size) {
  return cpu >= heap::kPhysicalArenaBase && cpu < heap::kPhysicalArenaLimit &&
         size <= heap::kPhysicalArenaLimit - cpu;
}

}  // namespace vdk::graphics
