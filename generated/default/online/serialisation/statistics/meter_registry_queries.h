// Snapshots of the rate-meter registry (strings/registries/registry_walks.h) taken under StatisticsLock, so
// that meters registering, counting or going meanwhile never give a torn list: the serials of
// every registered meter, and the meters of one name. Both build their out list (a standard
// linked list, strings_container_records.h) themselves, empty first; the walk is the registry's
// bounded one.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// `out` = a new list of u32 holding each registered meter's serial, in registry order. Returns
// `out` (a list that could not be made, or a serial it could not take, logged).
uint32_t CollectMeterSerials(uint32_t out);
// `out` = a new list of the addresses of the registered meters whose name equals the
// FrameworkString at `name` (StringEquals: null is the empty text), in registry order. Returns
// `out`.
uint32_t CollectMetersByName(uint32_t out, uint32_t name);

}  // namespace tavo::online::serialisation
