// The registered statistic and the statistic registry: one record each, defined once in the
// strings layer's records (the 72-byte SampleStatistics and the registry's lock and list); this
// layer's names for them.
#pragma once

#include "online/strings/registries/strings_registry_records.h"
#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::serialisation {

using RegisteredStatisticRecord = strings::SampleStatistics;
using StatisticRegistryRecord = strings::SampleStatisticsRegistryRecord;

}  // namespace tavo::online::serialisation
