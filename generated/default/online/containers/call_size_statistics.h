// The sizes of the remote-call messages received and sent: a NamedStatistic (minimum, maximum,
// total and count of the samples of one named quantity, linked into the process-wide statistic
// registry under its lock; core_runtime/statistics/lists.h) and the pairs of them kept per
// protocol number, one for the incoming requests and one for their replies. Also the release of
// the framework's global counter block.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/strings/diagnostics/diagnostic_counters.h"

namespace tavo::online::containers {

// A request statistic and a reply statistic.
struct CallSizeStatistics {
  core_runtime::NamedStatistic request;
  core_runtime::NamedStatistic reply;
};
VDK_RECORD_SIZE(CallSizeStatistics, 56);

// The suffixes that tell the two records of a pair apart.
inline constexpr char kRequestSuffix[] = " requests";
inline constexpr char kReplySuffix[] = " replies";
// The longest name a pair takes from its owner; a longer one is cut there.
inline constexpr uint32_t kMaxCallStatisticName = 1024;

// The record built in place from the FrameworkString word at `name` (null characters give a null
// name) and registered; core_runtime::NamedStatisticInit takes the characters. Returns `record`.
uint32_t NamedStatisticInit(uint32_t record, uint32_t name);
// Unregisters the record (when it is registered) and frees its name.
inline void NamedStatisticDestroy(uint32_t record) {
  core_runtime::NamedStatisticDestroy(record);
}
// The registry (an intrusive list record) and its lock object.
inline uint32_t GetStatisticRegistry() {
  return core_runtime::NamedStatisticListAddress();
}
inline uint32_t GetStatisticRegistryLock() {
  return core_runtime::NamedStatisticLockAddress();
}
// Adds a sample (core_runtime::RecordStatisticSample).
inline void NamedStatisticAddSample(uint32_t record, uint32_t value) {
  core_runtime::RecordStatisticSample(record, value);
}

// Both records of the pair from the FrameworkString word at `name`: the request record named
// name + kRequestSuffix registered first, then the reply record named name + kReplySuffix.
uint32_t CallSizeStatisticsInit(uint32_t pair, uint32_t name);
// The reply record destroyed, then the request record; the pair's block is not freed.
void CallSizeStatisticsDestroy(uint32_t pair);

// The counter block freed (category 3) when there is one, the global pointer 0 in every case.
inline void DestroyFrameworkCounters() {
  strings::DestroyDiagnosticCounters();
}

}  // namespace tavo::online::containers
