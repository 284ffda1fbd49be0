// The service objects built on the registry user (remote_calls_protocol_records.h,
// service_object_records.h): the held object's attachment, the timed service client, the service
// endpoint with its start and teardown, the keyed component's teardown, the endpoint link's call
// completion, and the small operations around them: the protocol object of an id, the named value
// lists and the configured address, the call-id map. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/client_proxies/hosts/request_serving.h"
#include "online/remote_calls/service_objects/service_object_methods.h"

namespace tavo::online::remote_calls {

// --- The held object ---------------------------------------------------------------------------

// Under the master lock (none without a live root or with locking off): false, no hook run, for
// `object` 0. Otherwise OnHeldObjectTarget(user, object) while the old object is still held, then
// the user holds `object` with a reference of its own (the new reference taken before the old one
// is released, so attaching the held object again never frees it), then OnHeldObjectUpdate(user);
// true. A user of 0 answers false. Also the service endpoint's attachment step.
bool AttachHeldObject(uint32_t user, uint32_t object);
// Under the master lock: OnHeldObjectUpdate(user), OnHeldObjectTarget(user, 0), then the held
// object (when there is one) released and cleared. Always true (a user of 0: nothing done).
bool DetachHeldObject(uint32_t user);
// Every registry user's class lists slots 0 to 3: its deleting destructor, its start operation,
// OnHeldObjectUpdate and OnHeldObjectTarget (service_object_methods.h; the plain user's and the
// facades' classes hold empty hooks). A hook slot left 0, or a user without a class, runs no hook.

// --- The timed service client ------------------------------------------------------------------

uint32_t TimedServiceClientTable();
uint32_t ServiceDataObjectTable();
// A registry user of kind 1 under this class, the pointers, the reserved word and the deadline
// 0; then the service data object (FrameworkNew), the reply container (its owner this client),
// the data protocol client (a named-buffer proxy built with id 0, then given id 10), the reserved
// word 0, deadline = now + 30000 ms, the default holder factory installed, and a companion proxy
// of id 10 registered in the protocol table (kept there; deleted when id 10 is taken). A refused
// block leaves its pointer 0 and skips the steps that would use it. Returns the client (40 bytes).
uint32_t ConstructTimedServiceClient(uint32_t client);
// Its class again; the service data object (its slot 0, flag 1), the reply container and the data
// protocol client (its slot 0, flag 1) given back and their words cleared; then the registry
// user's teardown.
void DestroyTimedServiceClient(uint32_t client);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the client.
uint32_t DeleteTimedServiceClient(uint32_t client, uint32_t flags);

// --- The service endpoint ----------------------------------------------------------------------

uint32_t ServiceEndpointTable();
// The embedded service protocol client (endpoint + 16).
uint32_t ServiceEndpointClient(uint32_t endpoint);
// A registry user of kind 2 (the registry made when there is none, else one more reference),
// no held object, the started flag clear; its class; the embedded service protocol client (flags
// 1) of the address-exchange proxy's class (client_proxies/small_protocols/address_exchange_service.h: its reply
// reader reads protocol 11's replies) given protocol id 11; the default holder factory installed;
// then a companion client of the same class (FrameworkNew) given id 11 and registered in the
// protocol table, which owns it (when id 11 is already registered the newcomer is deleted).
// Returns the endpoint (76 bytes).
uint32_t ConstructServiceEndpoint(uint32_t endpoint);
// Started flag set; AttachHeldObject(endpoint, record); then the class's start operation (slot 1)
// with the record's third and fourth words. Returns the attachment's answer. With a record of 0
// the answer is false and the start operation is not called (there are no words to pass).
bool StartServiceEndpoint(uint32_t endpoint, uint32_t record);
// The embedded client destroyed (its target released), then the registry user's teardown.
void DestroyServiceEndpoint(uint32_t endpoint);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the endpoint.
uint32_t DeleteServiceEndpoint(uint32_t endpoint, uint32_t flags);

// --- The keyed service component --------------------------------------------------------------

// Its class: slot 0 its deleting destructor, slots 2 and 3 the (empty) held-object hooks.
uint32_t KeyedServiceComponentTable();
// Its class again; the cipher pair (both keys wiped) destroyed and freed; the heap map's nodes and
// head given back, then its block; the protocol client deleted (its slot 0, flag 1); each word
// cleared, an absent member skipped; then the registry user's teardown (the held object released,
// the registry's reference given back last).
void DestroyKeyedServiceComponent(uint32_t component);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the component.
uint32_t DeleteKeyedServiceComponent(uint32_t component, uint32_t flags);

// --- The endpoint link's calls ------------------------------------------------------------------

// The completion callback of an endpoint-link operation's remote calls: CompleteEndpointLinkCall
// (through its entry) with the operation the word at `operation_word` names and `context`, the
// call that ended. Nothing for a word place of 0 or a word of 0 (the operation has gone).
void ForwardLinkCompletion(uint32_t context, uint32_t operation_word);

// --- Protocol objects by id --------------------------------------------------------------------

// The protocol object of `id` in the registry's protocol table (first map) handed (a, b): one
// function with client_proxies::DeliverReplyByProtocolId (the reply and its connection given to
// the client endpoint of the id; nothing for an id without one). The first argument is not read.
inline void ForwardToProtocolById(uint32_t ignored, uint32_t id, uint32_t a, uint32_t b) {
  client_proxies::DeliverReplyByProtocolId(ignored, static_cast<uint16_t>(id), a, b);
}

// --- Small operations --------------------------------------------------------------------------

// The table's usable flag clear: 2. The name (a FrameworkString) absent from its map: 3. Else a
// copy of each of the name's strings appended to the vector of FrameworkStrings `out`, in their
// stored order, after the strings it holds: 1. Codes 2 and 3 leave `out` unchanged; so does 1
// when storage runs out (the strings copied so far are given back).
// Also the address registry's FindAddressList (the same table: an enabled byte and names mapped
// to lists of address texts; the same answers).
uint32_t LookupParameterValues(uint32_t table, uint32_t name, uint32_t out);
inline uint32_t FindAddressList(uint32_t registry, uint32_t name, uint32_t out) {
  return LookupParameterValues(registry, name, out);
}
inline constexpr uint32_t kParameterValuesFound = 1;
inline constexpr uint32_t kParameterTableUnusable = 2;
inline constexpr uint32_t kParameterNameAbsent = 3;
// The name under which the service's own address is configured in an address registry.
inline constexpr const char* kConfiguredAddressName = "serviceaddress";
// The first text listed under kConfiguredAddressName in the registry made an address: when it is
// valid (IsAddressValid) it is assigned to the EndpointAddress at `out` and the answer is true.
// A disabled registry, an unknown name, an empty list or a first text that is not a valid
// address (later texts are not tried): false, `out` untouched. Every temporary given back.
bool GetConfiguredAddress(uint32_t registry, uint32_t out);
// The u32 map (small_service_routines.h: SetMapEntry) at `map` gets `value` under the call id of
// `call` (a CallContext), replacing an earlier value. False when the map refuses (no head) or
// `call` is 0.
bool StoreByCallId(uint32_t map, uint32_t call, uint32_t value);

}  // namespace tavo::online::remote_calls
