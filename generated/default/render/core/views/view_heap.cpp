// The renderer heap's general allocator through the thread's allocation slot, and the renderer's
// error reports.
#include "render/core/views/view_heap.h"

#include "engine/memory/memory_api.h"
#include "render/core/core_records.h"
#include "render/core/views/view_records.h"
#include "script/errors/errors_api.h"

namespace tavo::render::core {

namespace {

namespace memory = engine::memory;

// The allocation slot the renderer points at its heap before every allocation or release.
constexpr uint8_t kRendererSlot = 0;
constexpr uint8_t kGeneralAllocator = 255;
constexpr uint16_t kRendererFatalBelow = 52;

void PointSlotAtRendererHeap() {
  memory::SetAllocSlot(kRendererModule->number, kGeneralAllocator, kRendererSlot);
}

}  // namespace

uint32_t RendererHeapAlloc(uint32_t size) {
  PointSlotAtRendererHeap();
  return memory::SlotAlloc(size, kRendererSlot);
}

void RendererHeapFree(uint32_t block) {
  PointSlotAtRendererHeap();
  memory::SlotFree(block, kRendererSlot);
}

void ReportRendererError(uint16_t code) {
  script::errors::kRaiseError(kRendererFatalBelow, kRendererModule->number, 0, code, 0xFFFFFFFFu,
                              255, 255, 0);
}

}  // namespace tavo::render::core
