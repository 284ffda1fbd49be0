// The protocol endpoint base (ProtocolClientRecord, client_proxies_endpoint_records.h): the class
// every client proxy, peer client and serving endpoint derives from, its construction and
// destruction, the peer client's and the service client's shapes, and the small operations the
// call wrappers, dispatchers and the reply path use (slots in endpoint_methods.h).
//
// No operation here takes a lock: endpoints are set up before calls run, and calls run under the
// framework's master lock.
#pragma once

#include <array>
#include <cstdint>

#include "online/call_handlers/call_handlers_methods.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/collections/collections_object_methods.h"
#include "online/foundation/objects/objects_methods.h"

namespace tavo::online::client_proxies {

// The endpoint's built-in name (a NamedObject name given by ConstructProtocolClient) and the
// type-name text that the endpoint's slot 6 answers and ConstructProtocolHost names a host with.
inline constexpr const char* kProtocolClientName = "protocol endpoint";
inline constexpr const char* kProtocolTypeName = "protocol host";
// The name a peer client whose name is still the built-in one takes: the protocol id formatted.
inline constexpr const char* kPeerClientNameFormat = "protocol %u";
// The three owned meters are named "<name> calls", "<name> request bytes" and "<name> reply bytes".

// --- Classes ----------------------------------------------------------------------------------

// The endpoint base's slots 0 to 22 with `delete_entry` in slot 0: what a derived class's table
// starts with (it then replaces the slots it overrides and appends its methods, slot 22 + n).
constexpr std::array<uint32_t, kEndpointDispatchSlot + 1> EndpointBaseSlots(uint32_t delete_entry) {
  return {delete_entry,
          foundation::kRefCountedAddRefEntry.kAddress,
          foundation::kRefCountedReleaseEntry.kAddress,
          call_handlers::kProtocolClientGetClassTypeEntry.kAddress,
          call_handlers::kProtocolClientIsKindOfEntry.kAddress,
          collections::kNamedObjectAnswerOneEntry.kAddress,
          kProtocolClientTypeNameEntry.kAddress,
          kNotifyHostFirstEntry.kAddress,
          kNotifyHostSecondEntry.kAddress,
          kEndpointNothingEntry.kAddress,
          kEndpointNothingEntry.kAddress,
          kSetProtocolIdEntry.kAddress,
          kSetHostEntry.kAddress,
          kSetCurrentCallEntry.kAddress,
          kSetExplicitTargetEntry.kAddress,
          kCurrentCallEntry.kAddress,
          kHasAllFlagsEntry.kAddress,
          kCurrentIncomingCallEntry.kAddress,
          kProtocolClientKindEntry.kAddress,
          kEndpointNothingEntry.kAddress,
          kProtocolClientConnectionLostEntry.kAddress,
          kProtocolClientCloneEntry.kAddress,
          kProtocolClientDispatchEntry.kAddress};
}

uint32_t ProtocolClientTable();
uint32_t PeerProtocolClientTable();
uint32_t ServiceProtocolClientTable();
// The guest address of kProtocolClientName / kProtocolTypeName.
uint32_t ProtocolClientNameText();
uint32_t ProtocolTypeNameText();

// --- Construction and destruction --------------------------------------------------------------

// The named object with the built-in name, the ProtocolClient class, protocol id 0, bound
// connection, host and reply connection 0, explicit target 0, both tags 0, flags = `flags`.
// Returns the endpoint.
uint32_t ConstructProtocolClient(uint32_t endpoint, uint32_t flags);
// The ProtocolClient class back, then NamedObjectDestroy. Also DestroyProtocolClientBase.
void DestroyProtocolClient(uint32_t endpoint);
inline void DestroyProtocolClientBase(uint32_t endpoint) {
  DestroyProtocolClient(endpoint);
}
// Slot 0: DestroyProtocolClient, then the storage freed (FrameworkDelete) when bit 0 of `flags`
// is set. Returns the endpoint.
uint32_t DeleteProtocolClient(uint32_t endpoint, uint32_t flags);

// ConstructProtocolClient, then the peer client's class and its three owned objects 0.
uint32_t ConstructPeerProtocolClient(uint32_t endpoint, uint32_t flags);
// The peer class back; each owned object that is set (first, second, third) destroyed as a
// registered object (its meter unlinked, its name freed), freed and its word cleared; then
// DestroyProtocolClient.
void DestroyPeerProtocolClient(uint32_t endpoint);
// Slot 0 of the peer client: DestroyPeerProtocolClient, then FrameworkDelete with bit 0.
uint32_t DeletePeerProtocolClient(uint32_t endpoint, uint32_t flags);
// The peer client's three owned objects made: a copy of the endpoint's name (the built-in name
// becomes kPeerClientNameFormat applied to the protocol id), then three registered meters
// (FrameworkNew, 112 bytes) named after that name as above, the third started at
// the framework clock's reading; a refused allocation leaves its word 0. An owned object already
// set is kept.
void SetUpPeerClientMembers(uint32_t endpoint);
// The registered meter's deleting destructor: its destruction (unlinked, its name freed), then
// FrameworkDelete when bit 0 of `flags` is set. Returns the object.
uint32_t DeleteRegisteredTextObject(uint32_t object, uint32_t flags);

// ConstructProtocolClient, target 0, the ServiceProtocolClient class (its deleting destructor is
// DeleteServiceProtocolClient's). Returns the client.
uint32_t ConstructServiceProtocolClient(uint32_t client, uint32_t flags);

// --- Operations ---------------------------------------------------------------------------------

// protocol id = `id` (16 bits); returns it.
uint32_t SetProtocolId(uint32_t endpoint, uint32_t id);
// flags |= mask; returns the new flags.
uint32_t SetFlags(uint32_t endpoint, uint32_t mask);
void ClearFlags(uint32_t endpoint, uint32_t mask);
// Every bit of `mask` set in the flags (mask 0: true).
bool HasAllFlags(uint32_t endpoint, uint32_t mask);
// flags = the other endpoint's flags.
void CopyFlags(uint32_t endpoint, uint32_t other);
void SetHost(uint32_t endpoint, uint32_t host);
// The address of the endpoint's host's incoming-call stack (the host's call registry); 0 without
// a host.
uint32_t IncomingCallList(uint32_t endpoint);
// The last record of the endpoint's host's incoming-call stack; 0 without a host or a call.
uint32_t CurrentIncomingCall(uint32_t endpoint);
// The bound (direct) connection. Also SetDirectConnection.
void SetBoundCall(uint32_t endpoint, uint32_t connection);
inline void SetDirectConnection(uint32_t endpoint, uint32_t connection) {
  SetBoundCall(endpoint, connection);
}
uint32_t BoundCall(uint32_t endpoint);
// 0 without a bound connection, else that connection's second registration word.
uint32_t BoundCallTag(uint32_t endpoint);
// The reply connection (the connection the message being handled came on).
uint32_t CurrentCall(uint32_t endpoint);
// With the explicit target set and `connection` 0: nothing changes. Otherwise the reply connection
// = `connection`, explicit target 0, and the tags = its first and second registration words (0
// and 0 without a connection).
void SetCurrentCall(uint32_t endpoint, uint32_t connection);
// Tags = (tag1, tag2), explicit target 1, reply connection 0.
void SetExplicitTarget(uint32_t endpoint, uint32_t tag1, uint32_t tag2);
uint32_t CallTag1(uint32_t endpoint);
// The second tag, the word recorded in every call sent. Also GetPeerRegistrationValue.
uint32_t CallTag2(uint32_t endpoint);
inline uint32_t GetPeerRegistrationValue(uint32_t endpoint) {
  return CallTag2(endpoint);
}
// With flag 0x1 the host's first / second notice (host slots 7 / 8); true in every case.
bool NotifyHostFirst(uint32_t endpoint);
bool NotifyHostSecond(uint32_t endpoint);
// The result (a FrameworkResult's address, its three words copied) stored as the outcome of the
// endpoint's current incoming call; nothing when no call is being dispatched.
void RecordDispatchError(uint32_t endpoint, uint32_t result);

}  // namespace tavo::online::client_proxies
