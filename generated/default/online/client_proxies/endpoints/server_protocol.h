// The server protocol (ServerProtocolRecord, client_proxies_endpoint_records.h): the serving
// endpoint base of the framework's remote-call services, a peer protocol client with an owner, a
// key pair and a set of member objects that other parts of the service attach and detach (the
// members are not owned; NotifyServerProtocolMembers, endpoint_object_methods.h, calls them). The
// set is changed under the master lock of the current framework core (none without a live root).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

// The class's entries: the host run of subsystem 52 (transport group), entry 0.
inline constexpr vdk::own::Block kServerProtocolMethods =
    MethodRun(52, MethodGroup::kTransport);
inline constexpr vdk::guest::Entry<kServerProtocolMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteServerProtocolEntry;

uint32_t ServerProtocolTable();
// The class's own name text, which replaces the endpoint's name at construction.
inline constexpr char kServerProtocolName[] = "server protocol";

// Builds the protocol in `protocol` (88 bytes): a peer protocol client with flags 1 and its
// three owned words 0, this class, an empty member set, `owner` kept, both key words 0, and the
// name kServerProtocolName. Returns the protocol.
uint32_t ConstructServerProtocol(uint32_t protocol, uint32_t owner);
// This class again, the member set's nodes and head freed (the members untouched), then the peer
// client's destructor.
void DestroyServerProtocol(uint32_t protocol);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the protocol.
uint32_t DeleteServerProtocol(uint32_t protocol, uint32_t flags);

// Under the master lock: `member` added to the set; false when it is there already (or the set
// is damaged).
bool AddServerProtocolMember(uint32_t protocol, uint32_t member);
// Under the master lock: `member` taken out of the set; false when it is not there.
bool RemoveServerProtocolMember(uint32_t protocol, uint32_t member);
// The two key words.
uint32_t ServerProtocolKeyWord1(uint32_t protocol);
uint32_t ServerProtocolKeyWord2(uint32_t protocol);

}  // namespace tavo::online::client_proxies
