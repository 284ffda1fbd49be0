// The holders of the protocol registry: the registry user (ProtocolRegistryUserRecord,
// remote_calls_protocol_records.h), the base of the service objects, which holds one reference on
// the calling thread's instance's registry for its lifetime (made on first demand) and may hold a
// counted object of a derived class; and the service-call client, a service protocol client of a
// class of its own whose construction with a protocol id registers a companion instance of the
// same id in the registry's protocol table.
#pragma once

#include <array>
#include <cstdint>

#include "online/remote_calls/remote_calls_object_methods.h"
#include "online/remote_calls/service_objects/service_object_methods.h"

namespace tavo::online::remote_calls {

// A registry user's class slots: 0 the deleting destructor, 1 no start operation, 2 and 3 the
// empty held-object hooks (AttachHeldObject / DetachHeldObject call them on every user, so every
// class of a registry user lists them).
constexpr std::array<uint32_t, 4> RegistryUserSlots(uint32_t deleting_destructor) {
  return {deleting_destructor, 0, kRegistryUserHeldObjectUpdateEntry.kAddress,
          kRegistryUserHeldObjectTargetEntry.kAddress};
}

// --- The registry user ------------------------------------------------------------------------

// Slot 0 is kDeleteProtocolRegistryUserEntry, slot 1 empty, slots 2 and 3 the empty held-object
// hooks (service_object_methods.h); a derived class keeps this layout and may fill slots 1..3.
uint32_t ProtocolRegistryUserTable();
// Its class, `kind`, no held object, the flag byte 0; then one reference on the instance's
// registry (AcquireProtocolRegistry: made when there is none). The registry is not stored: the
// user finds it through GetProtocolRegistry. Returns the user (16 bytes).
uint32_t ConstructProtocolRegistryUser(uint32_t user, uint32_t kind);
// Its class again; the held object, when set, released (slot 2) and cleared; then the reference
// on the instance's registry given back (ReleaseProtocolRegistry; nothing when there is none).
void DestroyProtocolRegistryUser(uint32_t user);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the user.
uint32_t DeleteProtocolRegistryUser(uint32_t user, uint32_t flags);

// --- The facades' teardown -------------------------------------------------------------------

// The service facade (ServiceFacadeRecord: a registry user, then an embedded service-call client)
// and the dual facade (DualServiceFacadeRecord: a registry user, then the primary and the
// secondary protocol client). Their classes here hold the deleting destructor (slot 0) and the
// registry user's empty held-object hooks (slots 2 and 3); the facades' own operations extend
// them.
uint32_t ServiceFacadeTable();
uint32_t DualServiceFacadeTable();
// Its class again; the embedded client destroyed as a service protocol client (its target
// released); then the registry user's teardown.
void DestroyServiceFacade(uint32_t facade);
// Its class again; the secondary client destroyed, then the primary (each as a service protocol
// client); then the registry user's teardown.
void DestroyDualServiceFacade(uint32_t facade);
// Slot 0 of each: the destructor, then with bit 0 of flags the block goes back.
uint32_t DeleteServiceFacade(uint32_t facade, uint32_t flags);
uint32_t DeleteDualServiceFacade(uint32_t facade, uint32_t flags);

// --- The service-call client --------------------------------------------------------------------

// The endpoint base's slots with this class's deleting destructor and type identity (slots 3 and
// 4: its descriptor; IsKindOf true for it, the protocol endpoint's and the named object's).
uint32_t ServiceCallClientTable();
uint32_t ServiceCallClientType();
uint32_t ServiceCallClientGetClassType(uint32_t client);
uint32_t ServiceCallClientIsKindOf(uint32_t client, uint32_t descriptor);
// A service protocol client with flags 1 under this class. With a non-zero `id` (16 bits): its
// protocol id, then a companion (FrameworkNew, built with id 0) given the same id and registered
// in the instance's registry's protocol table (which then owns it; the client keeps no pointer to
// it). No companion is made when there is no registry or table, or its block is refused. Returns
// the client (60 bytes).
uint32_t ConstructServiceCallClient(uint32_t client, uint32_t id);
// Slot 0: destroyed as a service protocol client, then with bit 0 of flags the block goes back.
uint32_t DeleteServiceCallClient(uint32_t client, uint32_t flags);

}  // namespace tavo::online::remote_calls
