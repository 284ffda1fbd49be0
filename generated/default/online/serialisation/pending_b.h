// Operations of the HTTP clients' share used here before they land (share E: the transfer
// registry of the HTTP clients).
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

// The transfer registry's size in bytes: three maps, the next handle and the lock.
inline constexpr uint32_t kPendingTransferRegistrySize = 48;
// E: ConstructTransferRegistry(registry): the three maps empty, next handle 0, the lock, the two
// default parameter objects.
void ConstructTransferRegistry(uint32_t registry);
// E: the registry's teardown (maps, handle lists, parameter objects).
void DestroyTransferRegistry(uint32_t registry);
// E: the parameter object registered for `kind`, or 0.
uint32_t FindTransferParameter(uint32_t registry, uint32_t kind);

}  // namespace tavo::online::serialisation
