// Records and operations of other shares used here before they land.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/serialisation/serialisation_registry_records.h"

namespace tavo::online::serialisation {

// E (shared_record_holder.h): builds the shared HTTP holder at `holder` (count 1, its class, its
// state with three empty strings, the word 0 and the transfer registry). Returns the holder.
uint32_t SharedRecordHolderInit(uint32_t holder);

}  // namespace tavo::online::serialisation
