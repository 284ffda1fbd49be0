// The timed table's expiry sweep (shared_objects_sink_records.h: TimedTableRecord, elements ending
// with their remaining lifetime in milliseconds).
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// At most once a second of framework time: charges the milliseconds since the last sweep to every
// element and erases those whose lifetime has run out (a lifetime equal to the time passed
// included); the sweep time becomes now. Under a second since the last sweep changes nothing.
// The walk visits at most the elements the map counted when it began and ends at a looping link.
// `element_size` is the size of the map's element; the lifetime is its last 32-bit word.
void SweepExpiredEntries(uint32_t table, uint32_t element_size = 8);

}  // namespace tavo::online::shared_objects
