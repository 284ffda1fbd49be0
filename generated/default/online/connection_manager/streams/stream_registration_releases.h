// The transport stream's releases of a connection's registrations (its class's slots 6 and 7,
// transport_connection_methods.h), which a connection's teardown and the replacement of a
// connection's registration call with (stream, registration, connection). The stream keeps no
// index of its connections' registration words, so a release has nothing to take back; the slots
// are bound so that a connection holding a registration can always be torn down.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

void ReleaseStreamFirstRegistration(uint32_t stream, uint32_t registration, uint32_t connection);
void ReleaseStreamSecondRegistration(uint32_t stream, uint32_t registration, uint32_t connection);

}  // namespace tavo::online::connection_manager
