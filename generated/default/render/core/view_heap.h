// The renderer heap that view and group records come from, and the renderer's error reports.
#pragma once

#include <cstdint>

namespace tavo::render::core {

// Error codes the renderer reports under its module number (not fatal: threshold 52).
inline constexpr uint16_t kErrorNoFreeView = 32;
inline constexpr uint16_t kErrorStopwatchUnavailable = 54;

// A block of size bytes from the renderer heap's general allocator (0 when refused).
uint32_t RendererHeapAlloc(uint32_t size);
// Returns a block to the renderer heap.
void RendererHeapFree(uint32_t block);
// Reports code through the error facility under the renderer's module number.
void ReportRendererError(uint16_t code);

}  // namespace tavo::render::core
