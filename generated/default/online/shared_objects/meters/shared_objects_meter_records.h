// The connection meter set: the block of 13 rate meters (core_runtime's RateMeterRecord) that
// every connection object holds as a member, with no other fields and no method table.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/statistics/statistics_records.h"

namespace tavo::online::shared_objects {

inline constexpr uint32_t kConnectionMeterCount = 13;

struct ConnectionMeterSet {
  core_runtime::RateMeterRecord meters[kConnectionMeterCount];
};
VDK_RECORD_SIZE(ConnectionMeterSet, 13 * 112);

// The window every meter is built with, in milliseconds, and the bucket index of a new meter
// (kept in the meter's word after its name).
inline constexpr uint64_t kRateMeterDefaultWindow = 1000;
inline constexpr uint32_t kRateMeterNoBucket = 0xFFFFFFFF;

}  // namespace tavo::online::shared_objects
