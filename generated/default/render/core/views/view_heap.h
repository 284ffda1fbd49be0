// The renderer heap that view and group records come from, the guard marks of the view
// operations and the renderer's error reports.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::render::core {

// Error codes the renderer reports under its module number (not fatal: threshold 52).
inline constexpr uint16_t kErrorNoFreeView = 32;
inline constexpr uint16_t kErrorStopwatchUnavailable = 54;

// A block of size bytes from the renderer heap's general allocator (0 when refused).
uint32_t RendererHeapAlloc(uint32_t size);
// Returns a block to the renderer heap.
void RendererHeapFree(uint32_t block);
// Sets a guard word to 1 for the scope, then back to 0 (a plain mark, not a lock).
class GuardMark {
 public:
  explicit GuardMark(vdk::be_u32& word) : word_(word) { word_ = 1; }
  ~GuardMark() { word_ = 0; }
  GuardMark(const GuardMark&) = delete;
  GuardMark& operator=(const GuardMark&) = delete;

 private:
  vdk::be_u32& word_;
};

// Reports code through the error facility under the renderer's module number.
void ReportRendererError(uint16_t code);

}  // namespace tavo::render::core
