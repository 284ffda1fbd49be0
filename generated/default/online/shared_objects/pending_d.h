// Calls into the instances share's event slot tables that are not on integ yet.
// Owner: share C (event slot tables). Signatures as C gave them:
//   core_runtime::EventSlotRelease(uint32_t table, uint32_t registration) -> void
//   core_runtime::DestroyEventObject(uint32_t table) -> void
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

void EventSlotRelease(uint32_t table, uint32_t registration);
void DestroyEventObject(uint32_t table);

}  // namespace tavo::online::core_runtime
