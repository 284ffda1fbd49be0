// The prototype registry's record as it lies in guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {

// PrototypeRegistry (also PayloadTypeRegistry): its class identity (over a data-less registry
// interface) and the list of prototype pointers (nodes {next, previous, pointer}, category 7), in
// registration order, which is the lookup order.
struct PrototypeRegistryRecord {
  vdk::be_u32 table;
  strings::LinkedList prototypes;
};
VDK_RECORD_SIZE(PrototypeRegistryRecord, 12);
VDK_RECORD_OFFSET(PrototypeRegistryRecord, prototypes, 4);

}  // namespace tavo::online::client_proxies
