// The instance's service host (service_host_records.h): made in slot 1 by the first user of the
// instance (AcquireSlot1Object), it owns the connection manager, the address probe service, the
// message cipher, the optional secondary transform and the instance's known endpoint addresses,
// and holds one framework-root reference for its life. Clients of the remote-call layer derive
// from ServiceHostUser, whose constructor acquires the host and whose destructor releases it;
// the last release tears the services down in a fixed order (the probe service, the manager,
// whose destruction shuts the transport down, the root reference, the platform hooks, the
// transforms, the addresses, the registration), so the root, its core and its workers outlive
// the manager.
//
// Lock order: the global lock (the slot registration) before the master lock before the
// addresses' lock.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// --- Settings (each back to its default after a framework reset) -----------------------------

// RegisterHostCipher: whether a new host publishes its cipher for stream types 3 and 2. Default
// off: the transport's datagrams are not enciphered.
bool RegisterHostCipherSetting();
void SetRegisterHostCipherSetting(bool on);
// SecondaryTransformMode: 1 makes a new host create its compression transform for stream types 3
// and 2; any other value none. Default 0.
uint32_t SecondaryTransformModeSetting();
void SetSecondaryTransformModeSetting(uint32_t mode);

// --- The host ---------------------------------------------------------------------------------

uint32_t ServiceHostTable();
// The calling thread's instance's host with one more reference: the slot-1 host raised, else a
// new one (category 3) built by ConstructServiceHost; 0 when its block is refused. No lock.
uint32_t AcquireSlot1Object();
// Builds the host in `host` as the class's constructor does: count 1, its lock, registration in
// slot 1, the addresses, the default listener, the cipher, a root reference, the platform hooks
// started, the connection manager (built and started; 0 when its block is refused), the probe
// service (built and started), the secondary transform by SecondaryTransformMode and the cipher
// published by RegisterHostCipher. Returns the host.
uint32_t ConstructServiceHost(uint32_t host);
// The teardown in the order above; members that are 0 are skipped.
void DestroyServiceHost(uint32_t host);
// Slot 0: DestroyServiceHost, then with bit 0 of flags the block goes back (category 3).
uint32_t DeleteServiceHost(uint32_t host, uint32_t flags);

// The host's secondary transform replaced by `mode` (an existing one deleted; mode 1 creates the
// compression transform, none when its block is refused) and published for stream types 3 and
// 2 (none for any other mode).
void ApplySecondaryTransformMode(uint32_t host, uint32_t mode);
// The host's cipher published for stream types 3 and 2.
void PublishHostCipher(uint32_t host);

// Under the addresses' lock: `out` (an address list) becomes copies of the host's addresses,
// unless it is the host's own list.
void CopyHostAddresses(uint32_t host, uint32_t out);
// The host's known addresses (its LockedAddressList).
uint32_t HostAddresses(uint32_t host);

// When receivers are attached to the service (read under the master lock) and the address has a
// non-zero peer id: TrackPeerAddress(service, address, report) and true; else false.
bool TrackPeerAddressIfKeyed(uint32_t service, uint32_t address);
// When the host has a probe service: TrackPeerAddress(service, address, no report).
void ForwardAddressToHolder(uint32_t host, uint32_t address);

// --- Users ------------------------------------------------------------------------------------

uint32_t ServiceHostUserTable();
// The user's class, `id`, the host acquired (AcquireSlot1Object), the second word 0, `value`,
// the flag 0. Returns the user.
uint32_t ConstructServiceHostUser(uint32_t user, uint32_t id, uint32_t value);
// Slot 0: the user's class back, Release of the slot-1 host, then with bit 0 of flags the block
// goes back (category 3). Returns the user.
uint32_t DeleteServiceHostUser(uint32_t user, uint32_t flags);
// The user part's teardown (also that of a class deriving from it, whose class word is its first
// word): the user's class back, then, when `holds_host`, Release of the slot-1 host (none when
// the instance has none), then the plain base class.
void DestroyServiceHostUser(uint32_t user, bool holds_host);
// The user part under `client_table`, its registrations built empty, the further fields zero,
// the calling thread's instance number (0 outside multi-instance mode), the value stored again.
// Returns the client.
uint32_t ConstructServiceHostClient(uint32_t client, uint32_t client_table, uint32_t id,
                                    uint32_t value);

}  // namespace tavo::online::connection_manager
