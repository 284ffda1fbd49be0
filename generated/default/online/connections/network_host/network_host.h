// The network host's base part (NetworkHost, connections_host_records.h: the connection
// manager's leading part), the port handlers that register themselves in its stream port table
// (the composite-id registry) under ((class << 4) | handler number) & 0xFF, and the holder that
// keeps an embedded handler registered only while it is enabled. A handler and a holder refer to
// their host without a reference: the host outlives them. The registry, the host word and the
// attached items change only under the master lock.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// Builds the base part: meters, link conditions A and B (unlimited bandwidth, no latency, no
// jitter, no loss), an empty registry with room for 16, an empty item list, self, setting 1000.
void ConstructNetworkHost(uint32_t host);
// Frees the item list (the items untouched), empties the registry entry by entry (the handlers
// stay alive) and gives its storage back, restores the condition blocks' base class, destroys the
// meters.
void DestroyNetworkHost(uint32_t host);
// The base's deleting destructor (slot 0 of its class): DestroyNetworkHost, then with bit 0 of
// `flags` the block freed (category 3). Returns `host`. Also `DeleteConnectionManagerBase`.
uint32_t DeleteNetworkHostBase(uint32_t host, uint32_t flags);
void SetNetworkHostWord(uint32_t host, uint32_t value);
// Appends `item` unless already listed; true when appended.
bool AddNetworkHostListItem(uint32_t host, uint32_t item);
// Erases the first occurrence of `item`; true when found.
bool RemoveNetworkHostListItem(uint32_t host, uint32_t item);

// The registry of a host (its address), 0 for no host.
uint32_t NetworkHostRegistry(uint32_t host);
// RemoveByCompositeByteId on the host's registry; false for no host.
bool RemoveHandlerFromNetworkHost(uint32_t host, uint32_t kind, uint32_t handler);
// A registration record (a port handler or a packet channel: kind at +4, host at +8, handler
// number at +12) taken out of its host's registry: on removal its handler number becomes 0 and
// the result is true; otherwise it is left as it was.
bool UnregisterCompositeIdRecord(uint32_t record);

// Stores class and handler number and the host (0: the service object's default network host,
// when there is one) and registers the handler; a taken key, or no host at all, leaves it
// unregistered. Also `PortRegistration`'s constructor: a port registration is a port handler (the
// stream type its class number, the owner its host, the port its handler number).
void ConstructPortHandler(uint32_t handler, uint32_t class_number, uint8_t handler_number,
                          uint32_t host);
// Removes the handler's entry (class number, handler number 1) and restores the base class.
// Also `DestroyPortRegistration`.
void DestroyPortHandler(uint32_t handler);
// DestroyPortHandler, then the storage freed (category 3) on flags bit 0. Returns the handler.
// Also `DeletePortRegistration`.
uint32_t DeletePortHandler(uint32_t handler, uint32_t flags);
// The handler's stream slots: its receive entry takes no packet (0), its tick does nothing.
uint32_t PortRegistrationPacket(uint32_t registration, uint32_t key, uint32_t peer,
                                uint32_t packet);
void PortRegistrationTick(uint32_t registration);
uint32_t PortHandlerTable();
uint32_t PortHandlerBaseTable();

// Enabling registers the embedded handler in the holder's host; disabling removes it (the
// registered byte stays 1 when nothing was removed). Enabling a holder already registered
// keeps it registered.
void SetPortHandlerEnabled(uint32_t holder, uint8_t enabled);
// Moves the registration from the old host to the new one (registered again only when enabled).
void SetPortHandlerHost(uint32_t holder, uint32_t host);

}  // namespace tavo::online::connections
