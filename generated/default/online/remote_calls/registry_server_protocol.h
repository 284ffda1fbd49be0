// The protocol registry's built-in server protocol (RegistryServerProtocolRecord,
// remote_calls_protocol_records.h; also the thirty-method service's server protocol): a server
// protocol with flag word 0 and no owner, a class of its own and a set of 32-bit values the
// service objects enter (object addresses used as keys; the set owns nothing). The set is read and
// changed under the master lock of the current framework core (none without a live root).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

// The registry's classes of its own: subsystem 54's objects-and-results run, entries 0 to 47
// (48 to 63 are the tests').
inline constexpr vdk::own::Block kRegistryObjectMethods =
    MethodRun(54, MethodGroup::kObjectsAndResults);
inline constexpr uint32_t kFirstRegistryObjectTestEntry = 48;
inline constexpr vdk::guest::Entry<kRegistryObjectMethods.Address(0),
                                   uint32_t(uint32_t, uint32_t)>
    kDeleteRegistryServerProtocolEntry;

uint32_t RegistryServerProtocolTable();

// Builds the protocol in `protocol` (96 bytes): the server protocol (no owner), its flag word 0,
// this class, an empty object set. Returns the protocol. Also ConstructServiceServerProtocol.
uint32_t ConstructRegistryServerProtocol(uint32_t protocol);
inline uint32_t ConstructServiceServerProtocol(uint32_t protocol) {
  return ConstructRegistryServerProtocol(protocol);
}
// This class again, the object set emptied and its head freed (the objects untouched), then the
// server protocol's destructor.
void DestroyRegistryServerProtocol(uint32_t protocol);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the protocol.
uint32_t DeleteRegistryServerProtocol(uint32_t protocol, uint32_t flags);

// Under the master lock: `value` entered in the object set; false when it is there already, the
// set refuses it, or `protocol` is no server protocol of this class in guest memory.
bool AddServerProtocolObject(uint32_t protocol, uint32_t value);
// Under the master lock: `value` taken out of the set; false when it is not there (or as above).
bool RemoveServerProtocolObject(uint32_t protocol, uint32_t value);
// Whether `value` is in the set (under the master lock).
bool ServerProtocolHasObject(uint32_t protocol, uint32_t value);

}  // namespace tavo::online::remote_calls
