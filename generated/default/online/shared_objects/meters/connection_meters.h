// Rate meters as the framework builds them (core_runtime/statistics/rate_meter.h updates them):
// construction and registration, destruction, the connection meter set of 13 named meters and
// the process-wide meter of level-3 log messages. Registration and removal go through the meter
// registry (strings/registries/framework_registries.h) under StatisticsLock; a static meter registers
// without the lock and is never unregistered.
#pragma once

#include <cstdint>
#include <string_view>

#include "online/shared_objects/meters/shared_objects_meter_records.h"

namespace tavo::online::shared_objects {

// The name every meter carries before its owner names it, the 13 names of a connection meter
// set (the last two the same text) and the level-3 meter's name.
inline constexpr std::string_view kDefaultMeterName = "meter";
inline constexpr std::string_view kConnectionMeterNames[kConnectionMeterCount] = {
    "bits sent",        "bits received",    "datagrams sent", "datagrams received",
    "packets sent",     "packets received", "messages sent",  "messages received",
    "packets resent",   "packets dropped",  "duplicates",     "reordered packets",
    "reordered packets"};
inline constexpr std::string_view kLevel3MeterName = "level 3 messages";

// The guest address of the default name's text (made once per framework generation).
uint32_t DefaultMeterNameAddress();

// Builds the meter: links 0, the name a copy of the C text at `name`, window 1000 ms, last sample
// 0, start time `start`, bucket index -1, buckets, total, window sum and maximum 0, minimum
// 0xFFFFFFFF (none recorded yet), the static byte and the second flag byte as given; then
// registers it (without StatisticsLock when static). Returns the meter.
uint32_t RateMeterInit(uint32_t meter, uint32_t name, uint64_t start, bool is_static,
                       bool second_flag);
// Unless the meter is static: taken out of the meter registry under StatisticsLock (a meter that
// is not listed unlinks nothing). Then its name is freed (category 9).
void RateMeterDestroy(uint32_t meter);

// RateMeterInit(meter, the default name, the framework time, false, false). Returns the meter.
uint32_t RateMeterInitDefault(uint32_t meter);
// RateMeterDestroy(meter).
void RateMeterDestroyOne(uint32_t meter);

// Each meter k = 0..12 built as RateMeterInitDefault builds it (its own clock reading), then each
// named kConnectionMeterNames[k] (the default name's copy freed). Returns the set.
uint32_t ConnectionMeterSetInit(uint32_t set);
// RateMeterDestroy of meters 12 down to 0.
void ConnectionMeterSetDestroy(uint32_t set);

// The process-wide level-3 meter, built on the first call in a framework generation (static,
// second flag 1, named kLevel3MeterName, started at that call's clock reading); later calls
// return the same address without reading the clock or touching the registry. 0 (logged) when
// guest memory refused its storage.
uint32_t GetLevel3MessageMeter();

}  // namespace tavo::online::shared_objects
