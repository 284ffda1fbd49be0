// Registered statistics: named records of five 64-bit values, a time stamp, a count and a fixed
// parameter (RegisteredStatisticRecord, serialisation_statistics_records.h) that enter the
// process-wide statistic registry (StatisticRegistryRecord: its lock object, then a list of the
// records' addresses) when they are built and leave it when they are destroyed. Each record
// gets its serial number in the same critical section that lists it, so serials follow the list's
// order; they are never reused within a framework generation.
//
// Walks of the registry hold its lock and visit at most as many nodes as the list counts; a looping
// or damaged list, or a link to bytes that are not in guest memory, ends the walk. Lists handed
// back are linked lists (strings_container_records.h) whose nodes are container storage
// (category 7); their owner destroys them (collections::ContainerListDestroy).
#pragma once

#include <cstdint>

#include "online/serialisation/statistics/serialisation_statistics_records.h"
#include "online/strings/registries/registry_walks.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::serialisation {

// The serial number the first record of a framework generation gets.
inline constexpr uint32_t kFirstStatisticSerial = 1;

// The process-wide registry (made on first use in a framework generation, its list made empty the
// first time it is used here); 0 (logged) when guest memory refused it.
uint32_t GetStatisticRegistry();

// The record built: values 0, 0, all ones, 0, 0; time stamp the framework time; count 0; the
// parameter; the name a copy of the C text at `name` (a null text gives a null name); the byte
// after the name left as it is, the next byte and the 16-bit value 0; then listed and numbered
// under the registry's lock. Returns the record.
uint32_t RegisteredStatisticInit(uint32_t record, uint32_t name, uint32_t parameter);
// Under the registry's lock every list entry naming the record removed; then its name freed.
void RegisteredStatisticDestroy(uint32_t record);
// The values, the time stamp (`now`) and the count back to their initial values; the parameter,
// the name and the serial number kept.
inline constexpr auto ResetStatistic = &strings::SampleStatisticsReset;
// ResetStatistic of every registered record with one clock reading, under the registry's lock.
inline constexpr auto ResetAllStatistics = &strings::ResetAllSampleStatistics;

// The registry at `registry` made: its lock object (tag 0) and an empty list. Returns it.
uint32_t StatisticRegistryInit(uint32_t registry);
// The list emptied and its head node freed (category 7), the lock's critical section freed
// (category 8) and its word cleared. Records still listed are not touched.
void StatisticRegistryDestroy(uint32_t registry);
// Under the registry's lock, the record's address appended to the list (the list made when it
// has no head yet). False when no node could be had.
bool StatisticRegistryAdd(uint32_t registry, uint32_t record);

// A new list (made at `result`) of the serial numbers of the registered records, in registration
// order. Returns `result`.
uint32_t ListStatisticSerials(uint32_t result);
// A new list (made at `result`) of the registered records whose name equals the FrameworkString
// at `name` (a null name is the empty text), in registration order. Returns `result`.
uint32_t CollectRegisteredByName(uint32_t result, uint32_t name);
// The first registered record with this serial number, under the registry's lock; 0 when none.
uint32_t FindStatisticBySerial(uint32_t serial);

}  // namespace tavo::online::serialisation
