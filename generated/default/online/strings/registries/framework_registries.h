// The framework's process-wide registries: the rate-meter registry (its header is
// GetStaticRegistry of registry_walks.h), the named-value registry and the record registry.
//
// Rate meters register at their construction and are found by name or id; the statistics
// registry and every meter are guarded by StatisticsLock, except that static meters (built by
// static initialisation) register without it. Named values (foundation::RegisteredValue records)
// are appended and removed without a lock, as static initialisation and exit build and destroy
// them. The record registry lists numbered records under its own lock. Every walk visits at most
// as many entries as its list counts.
#pragma once

#include <cstdint>

#include "online/strings/timing/rate_meter_adapters.h"
#include "online/strings/registries/registry_walks.h"

namespace tavo::online::strings {

// --- Start-up and teardown ------------------------------------------------------------------

// StatisticsLock and the three registries made empty (the rate-meter and named-value headers,
// the record registry with its lock). Idempotent within a framework generation; the accessors
// below make them on first use too.
void BuildFrameworkRegistries();
// The exit-time step: the rate-meter and named-value registries cleared (their entries stay
// alive with null links, count 0) and the record registry's list emptied (its nodes freed, the
// records left alone). Safe to run twice.
void DestroyFrameworkRegistries();

// --- Rate meters ----------------------------------------------------------------------------

// Appends the meter at the registry's tail (its own links stay null) and gives it the id
// counter's value, the counter then one more; under StatisticsLock unless the meter's static
// byte is set. A meter already listed is refused (logged): linking it again would close the list
// into a loop.
void RegisterRateMeter(uint32_t meter);
// The first registered meter whose name equals the FrameworkString at `string` (StringEquals: a
// null name is the empty text), under StatisticsLock; 0 when none.
uint32_t FindRateMeterByName(uint32_t string);
// The registered meter with this id (FindRateMeterBySerial).
inline uint32_t FindRateMeterById(uint32_t id) {
  return FindRateMeterBySerial(id);
}
// Under StatisticsLock, every registered meter restarted at the time read for it: total, maximum,
// window sum, buckets and last sample time 0, minimum 0xFFFFFFFF, start time that reading.
void ResetAllRateMeters();

// RateMeterStatistic (rate_meter_adapters.h) of meter `index` of the 13-meter block at `stats`;
// 0 for a kind of 6 or more, or an index outside 0..12, without touching any meter.
uint32_t RateMeterArrayStatistic(uint32_t stats, int32_t index, uint32_t kind);

// --- Named values ---------------------------------------------------------------------------

// The named-value registry's header (an IntrusiveList, links in the entries' words 1 and 2), made
// empty on first use in a framework generation; 0 (logged) when guest memory refused it.
uint32_t GetNamedRegistry();
// The entry's constructor: links 0, the name a copy of the C text `name` (0 for a null text), the
// value, frozen 0, then appended at the registry's tail. Returns the entry.
uint32_t NamedValueInit(uint32_t entry, uint32_t name, uint32_t value);
// The destructor: the entry taken out of the registry when it is listed there (found by
// identity), then its name freed.
void NamedValueDestroy(uint32_t entry);
// The first entry whose name equals the FrameworkString at `string`; 0 when none. No lock.
uint32_t FindRegisteredByName(uint32_t string);

// --- Record registry ------------------------------------------------------------------------

// The record registry (strings_objects_records.h), made on first use in a framework generation;
// 0 (logged) when guest memory refused it.
uint32_t GetRecordRegistry();
// Under the registry's lock: the record appended to the list, then its id (RegisteredRecordView)
// the counter plus one, which the counter keeps. Returns the id; 0 when no list node could be had
// or the list's tail link is null (the record then stays unlisted with id 0).
uint32_t RegisterRecord(uint32_t record);
// Under the registry's lock: the record's node taken out of the list and freed; nothing when the
// record is not listed or its node has a null link.
void UnregisterRecord(uint32_t record);
// Under the registry's lock, the first listed record whose id equals `id`; 0 when none.
uint32_t FindRegisteredRecordById(uint32_t id);

}  // namespace tavo::online::strings
