// The protocol registry's own protocol objects as they lie in guest memory (big-endian, 32-bit
// guest pointers): the built-in server protocol with its object set. The registry and its
// protocol table are remote_calls_root_records.h's.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// The registry's built-in server protocol (also the thirty-method service's server protocol): a
// server protocol, then a set of 32-bit values (the addresses of the objects entered, not owned;
// 4-byte elements ordered unsigned). Made by registry_server_protocol.h.
struct RegistryServerProtocolRecord {
  client_proxies::ServerProtocolRecord base;
  strings::OrderedTree object_set;
};
VDK_RECORD_SIZE(RegistryServerProtocolRecord, 96);
VDK_RECORD_OFFSET(RegistryServerProtocolRecord, object_set, 88);

}  // namespace tavo::online::remote_calls
