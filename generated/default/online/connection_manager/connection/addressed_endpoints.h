// The addressed endpoint: the base part of every transport connection (its first fields:
// transport_connection_records.h), an owner (the stream), the peer's address and two
// registrations the owner handed out. Its teardown gives both registrations back to the owner.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The base's class (no slots of its own).
uint32_t AddressedEndpointTable();

// The base's destructor body: the base class; with an owner (a transport stream), the first
// registration (when set) and then the second (when set) given back through the stream's release
// slots (transport_connection_methods.h), as (stream, registration, endpoint); both registration
// words 0 in every case; the peer address released from the global address registry
// (connections/service_objects/address_registry.h), then destroyed.
void DestroyAddressedEndpoint(uint32_t endpoint);

}  // namespace tavo::online::connection_manager
