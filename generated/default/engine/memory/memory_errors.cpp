// The memory manager's error reports, through the engine's error records.
#include "engine/memory/memory_internal.h"
#include "script/errors/errors_api.h"
#include "script/errors/errors_records.h"

namespace tavo::engine::memory {

namespace {

// The three words every report of the memory manager passes and the facility does not use.
constexpr uint32_t kUnusedA = 0xFFFFFFFF;
constexpr uint32_t kUnusedB = 255;
constexpr uint32_t kUnusedC = 255;

}  // namespace

void RaiseHeapError(HeapError code) {
  script::errors::kRaiseError(kHeapFatalBelow, *kHeapModule, 0, code, kUnusedA, kUnusedB, kUnusedC,
                              0);
}

void RaiseEngineError(EngineError code) {
  script::errors::kClearError(0);
  script::errors::kRaiseError(kEngineFatalBelow, *kEngineModule, 0, code, kUnusedA, kUnusedB,
                              kUnusedC, 0);
}

uint32_t IssuedModuleCount() {
  return *script::errors::kErrorModuleCount;
}

}  // namespace tavo::engine::memory
