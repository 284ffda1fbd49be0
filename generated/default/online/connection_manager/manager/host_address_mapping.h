// The connection manager's network-host operations (class slots 7 to 9: send a packet, deliver a
// received datagram, the address-mapping member), the member's life, and the operations of
// objects that map their endpoints through the calling thread's host's member: registering an
// endpoint, testing an address, and building an address of the framework's fixed host. Also the
// start of a framework core's single worker thread.
//
// The member (host_address_mapping_records.h) takes no lock: its users run on the thread that
// drives their object. Addresses are guest addresses; `address` and `out` arguments are endpoint
// address records (endpoint_address.h), parsed here when they are not.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/connection_manager_methods.h"

namespace tavo::online::connection_manager {

// Class slots of the manager's network-host operations.
inline constexpr uint32_t kManagerSendPacketSlot = 7;
inline constexpr uint32_t kManagerDeliverSlot = 8;
inline constexpr uint32_t kManagerAddressMappingSlot = 9;

// Slot 8: (manager, socket key, datagram, sender's socket-address block) -> non-zero when the
// manager's socket of that key took the datagram (DeliverDatagramToSocket). Slot 7 is
// SendTransportPacket's entry.
inline constexpr vdk::guest::Entry<kManagerMethods.Address(11),
                                   uint32_t(uint32_t manager, uint32_t socket_key,
                                            uint32_t datagram, uint32_t block)>
    kManagerDeliverEntry;
// Slot 9: the manager's address-mapping member (0 when it could not be made).
inline constexpr vdk::guest::Entry<kManagerMethods.Address(12), uint32_t(uint32_t manager)>
    kManagerAddressMappingEntry;
inline constexpr vdk::guest::Entry<kManagerMethods.Address(13),
                                   void(uint32_t object, uint32_t endpoint)>
    kRegisterEndpointMappingEntry;
inline constexpr vdk::guest::Entry<kManagerMethods.Address(14),
                                   uint32_t(uint32_t object, uint32_t address)>
    kIsMappedAddressEntry;
inline constexpr vdk::guest::Entry<kManagerMethods.Address(15),
                                   void(uint32_t object, uint32_t port, uint32_t address,
                                        uint32_t out)>
    kBuildFixedHostAddressEntry;

// The member made (both link-layer maps and the address map empty, tag 0) or freed with its maps.
// Create gives 0 when the allocator refuses; Delete of 0 does nothing.
uint32_t CreateHostAddressMapping();
void DeleteHostAddressMapping(uint32_t member);
// Slot 9: the word the manager keeps for its member.
uint32_t ManagerAddressMapping(uint32_t manager);
uint32_t DeliverToManagerSocket(uint32_t manager, uint32_t socket_key, uint32_t datagram,
                                uint32_t block);
// The calling thread's host's manager's member through the manager's slot 9; 0 without a host, a
// manager, a slot 9 or a member.
uint32_t CurrentHostAddressMapping();

// When the object's own socket address has a non-zero IPv4 address: the endpoint (an addressed
// endpoint: a transport connection) gets no inactivity time-out (its slot 13 with 0xFFFFFFFF) and
// its flag set (slot 16): a mapped peer is reached through the mapping's relay; then, with a
// member, the endpoint's peer address (parsed) -> the object's own address is inserted or replaces
// the entry (flag 1) in the member's address map. An endpoint address that does not parse to a
// valid address is not inserted (logged).
void RegisterEndpointMapping(uint32_t object, uint32_t endpoint);
// 1 when the address parses to a valid address whose socket address is a key of the member's
// address map (the mapped address is copied into a local IPv4 address); otherwise the object's
// mapping flag byte.
uint32_t IsMappedAddress(uint32_t object, uint32_t address);
// With a member and an address that parses valid: a copy of its socket address with `port`
// registered under `port` in the link-layer maps (port -> address, address -> port; an entry
// replaced); an address that does not parse leaves the maps (logged). In every case `out`
// gets {family 2, `port`, the fixed host's IPv4 address} (its text marked stale) and `address`
// (passed by value) is destroyed.
void BuildFixedHostAddress(uint32_t object, uint32_t port, uint32_t address, uint32_t out);

// Starts one worker thread of the core's pool unless its workers were started before
// (StartPoolThreads with 1); false for no core, a core without a pool or with started workers.
// Also `StartWorkers(worker member, 1)`.
bool StartSingleWorker(uint32_t core);

}  // namespace tavo::online::connection_manager
