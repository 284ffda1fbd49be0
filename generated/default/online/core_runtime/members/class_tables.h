// The method tables of the core runtime's small classes (members_records.h): slot 0 the deleting
// destructor each, the storage back to the framework allocator unless noted. The destructor
// bodies are in trace_output.h and empty_bases.h.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

enum class RuntimeSmallClass : uint32_t {
  kTraceOutput = 0,
  kEmptyBaseA,
  kEmptyBaseB,
  kEmptyBaseC,  // freed to the C runtime heap
  kHolder,      // releases its word 2, freed to the C runtime heap
  kTraceChannel,
  kTraceChannelDerived,
  kCount,
};
uint32_t RuntimeSmallClassTable(RuntimeSmallClass cls);
// The destructor body's step: the class's table back.
void RuntimeSmallClassReset(uint32_t object, RuntimeSmallClass cls);
// The table back; on flag bit 0 the storage to the C runtime heap (for the classes not made
// through FrameworkNew). Returns the object.
uint32_t RuntimeSmallClassDeleteToHeap(uint32_t object, uint32_t flags, RuntimeSmallClass cls);

}  // namespace tavo::online::core_runtime
