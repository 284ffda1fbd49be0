// A peer endpoint's transport (peer_links/peer_endpoint_records.h: PeerEndpointRecord) and its
// binding (TransportBindingRecord, endpoint_link_records.h), and the withdrawal of the endpoint's
// marker objects from the instance's object registry while a caller's call runs.
//
// The transport comes from the endpoint's factory, or is a protocol id table owner of kind 3; it
// is configured with the endpoint's port, the byte and the word after it, and gets a binding that
// holds the link's service client and second service object. A marker (one per field, made on
// first use under the master lock) is taken out of the registry at once and announced again from
// the caller's completion callbacks (at their front) when the caller's call ends.
//
// What the transport needs of the layer that owns it (configuring and binding a transport) is
// installed by that layer (a test installs doubles); one not installed counts as absent: nothing
// configured, no binding attached (it is deleted again).
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(8), uint32_t(uint32_t, uint32_t)>
    kDeleteTransportBindingEntry;
// The completion callback that puts a withdrawn object back: (call, address of the object word)
// -> AnnounceObject.
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(9), void(uint32_t, uint32_t)>
    kAnnounceWithdrawnObjectEntry;
// The two marker classes' slot 0.
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(10), uint32_t(uint32_t, uint32_t)>
    kDeleteEndpointMarkerAEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(11), uint32_t(uint32_t, uint32_t)>
    kDeleteEndpointMarkerBEntry;
// The second link service's slot 0.
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(12), uint32_t(uint32_t, uint32_t)>
    kDeleteSecondLinkServiceEntry;

// The binding's base kind and argument word.
inline constexpr uint32_t kTransportBindingKind = 3;
// The kind of the default transport (a protocol id table owner).
inline constexpr uint32_t kDefaultTransportKind = 3;

struct SessionTransportNeighbours {
  // (transport, port, the byte after it, the word after that): the transport's local port.
  void (*configure_transport)(uint32_t transport, uint16_t port, uint8_t byte,
                              uint32_t word) = nullptr;
  // (transport, binding, callback code address): the binding attached to the transport.
  void (*attach_binding)(uint32_t transport, uint32_t binding, uint32_t callback) = nullptr;
  // The code address of the binding callback handed to attach_binding (0: none).
  uint32_t binding_callback = 0;
};

// The installed set (a copy); replaced whole, the previous set returned. The link transport's
// connector by default (DefaultSessionTransportNeighbours), installed again by a framework reset.
SessionTransportNeighbours GetSessionTransportNeighbours();
SessionTransportNeighbours SetSessionTransportNeighbours(const SessionTransportNeighbours& set);

// The endpoint's transport: its factory's, else a new protocol id table owner of kind 3 (0 when
// refused); a transport configured with the endpoint's port, byte and word, then given a new
// binding (its transport word the transport's second word) attached with the binding callback.
// A binding that cannot be made leaves the transport unbound. Returns the transport (or 0; 0
// also without an endpoint).
uint32_t CreateSessionTransport(uint32_t endpoint);

// The binding's second service object (SecondLinkServiceRecord): a registry user of kind 2 under
// its own class, then the address-exchange service's client of protocol id 11 in place. Its
// deleting destructor destroys the client, then the registry user (its registry reference given
// back), and frees the block on bit 0 of `flags`.
inline constexpr uint32_t kSecondLinkServiceKind = 2;
inline constexpr uint16_t kSecondLinkServiceProtocolId = 11;
uint32_t SecondLinkServiceTable();
uint32_t ConstructSecondLinkService(uint32_t service);
uint32_t DeleteSecondLinkService(uint32_t service, uint32_t flags);

uint32_t TransportBindingTable();
// The service-host user base (kind 3, argument 0), the class, a new timed service client and a
// new second link service (each 0 when refused), the transport word and the identity 0.
// Returns the binding.
uint32_t ConstructTransportBinding(uint32_t binding);
// The class back; the second service object and the service client deleted (slot 0, flag 1)
// when set, their words cleared; then the base's teardown (its slot-1 reference given back).
void DestroyTransportBinding(uint32_t binding);
// Slot 0: DestroyTransportBinding, then FrameworkDelete on bit 0 of `flags`. Returns the binding.
uint32_t DeleteTransportBinding(uint32_t binding, uint32_t flags);

// The two marker classes: the reference-counted base (count 1), the class, the owner. The
// deleting destructors put the base back and free the block on bit 0 of `flags`.
uint32_t EndpointMarkerATable();
uint32_t EndpointMarkerBTable();
uint32_t ConstructEndpointMarkerA(uint32_t marker, uint32_t owner);
uint32_t ConstructEndpointMarkerB(uint32_t marker, uint32_t owner);
uint32_t DeleteEndpointMarkerA(uint32_t marker, uint32_t flags);
uint32_t DeleteEndpointMarkerB(uint32_t marker, uint32_t flags);

// The endpoint's first / second marker (made when the field is 0, tested again under the master
// lock; a refused one stays 0 and nothing is withdrawn) withdrawn for the caller's call. Without
// an endpoint nothing is made or withdrawn.
void WithdrawFirstMarker(uint32_t endpoint, uint32_t caller);
void WithdrawSecondMarker(uint32_t endpoint, uint32_t caller);
// The object's announcement added at the front of the caller's completion callbacks, then under
// the master lock the object's removal told to the instance's object registry. Nothing for a
// caller or object of 0. `endpoint` is not used.
void WithdrawObjectDuringCall(uint32_t endpoint, uint32_t caller, uint32_t object);
// The callback: AnnounceObject of the object at `object_word`.
void AnnounceWithdrawnObject(uint32_t call, uint32_t object_word);

}  // namespace tavo::online::remote_calls
