// The addressed endpoint: the base part of every transport connection (its first fields:
// transport_connection_records.h), an owner (the stream), the peer's address and two
// registrations the owner handed out. Its teardown gives both registrations back to the owner.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The owner's slots that take a registration back, as (registration, endpoint).
inline constexpr uint32_t kReleaseSecondRegistrationSlot = 11;
inline constexpr uint32_t kReleaseFirstRegistrationSlot = 15;

// The base's class (no slots of its own).
uint32_t AddressedEndpointTable();

// The base's destructor body: the base class; with an owner, the first registration (when set)
// to the owner's slot 15 and the second (when set) to its slot 11; both registration words 0 in
// every case; the peer address destroyed.
void DestroyAddressedEndpoint(uint32_t endpoint);

}  // namespace tavo::online::connection_manager
