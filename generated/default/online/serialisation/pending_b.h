// Records and operations of other shares used here before they land.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"
#include "online/strings/strings_text_records.h"

namespace tavo::online::serialisation {

// H (serialisation_registry_records.h): the named record table, a name and an ordered map from a
// 32-bit key to a record of two named statistics.
struct NamedRecordTableRecord {
  strings::FrameworkString name;
  strings::OrderedTree records;  // WordMapElement
};
VDK_RECORD_SIZE(NamedRecordTableRecord, 12);
VDK_RECORD_OFFSET(NamedRecordTableRecord, records, 4);

// E (shared_record_holder.h): builds the shared HTTP holder at `holder` (count 1, its class, its
// state with three empty strings, the word 0 and the transfer registry). Returns the holder.
uint32_t SharedRecordHolderInit(uint32_t holder);

}  // namespace tavo::online::serialisation
