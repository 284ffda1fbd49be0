// Records of the collections the framework's registry walks go over, as they lie in guest memory
// (big-endian, 32-bit guest pointers): the observer subject, the predicate list and the sample
// statistics registry (container layouts: strings_container_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// An object whose observers hear its notifications: its class identity, its lock (a
// CriticalSectionHolder) and its set of observer pointers (an ordered tree, ascending by
// address).
struct ObserverSubjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 lock;
  OrderedTree observers;
};
VDK_RECORD_SIZE(ObserverSubjectRecord, 16);
// An observer's notification slot: (observer, argument) -> nothing.
inline constexpr uint32_t kObserverNotifySlot = 1;

// An owner's list of elements that answer a question: a word not used here, then the list.
struct PredicateListRecord {
  vdk::be_u32 word;
  LinkedList elements;  // element pointers
};
VDK_RECORD_SIZE(PredicateListRecord, 12);
// An element's predicate slot: (element, argument) -> a byte, non-zero for true.
inline constexpr uint32_t kElementPredicateSlot = 5;

// The process-wide registry of sample statistics: its lock object, then the list of the
// registered SampleStatistics records.
struct SampleStatisticsRegistryRecord {
  core_runtime::CriticalSectionObject lock;
  LinkedList records;  // SampleStatistics pointers
};
VDK_RECORD_SIZE(SampleStatisticsRegistryRecord, 28);
VDK_RECORD_OFFSET(SampleStatisticsRegistryRecord, records, 20);

}  // namespace tavo::online::strings
