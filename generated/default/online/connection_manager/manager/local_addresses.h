// The manager's network start, its acquisition of local UDP ports (an open socket shared, or a
// new one opened and the instance's local addresses published with its port in the service host's
// address list), the locked address list's append and add-if-new, and the local-address providers
// (the console's own secure address as an endpoint address, or nothing).
//
// Address equality in the host's list is equality of the text forms (a stale text rendered
// first, then compared byte for byte). AcquireTransportPort holds the master lock throughout; the
// list operations take only the list's own (recursive) lock.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/connection_manager_methods.h"

namespace tavo::online::connection_manager {

// SecureNetworkingMode: set, the console network layer runs secured and local secure addresses
// carry no IPv4 host. Off by default (no console secure network exists here); a framework reset
// restores the default.
bool SecureNetworkingMode();
void SetSecureNetworkingMode(bool on);

// The local-address providers' slot that appends to an address list, and the two providers.
inline constexpr uint32_t kProviderAppendSlot = 1;
inline constexpr vdk::guest::Entry<kManagerMethods.Address(8), uint32_t(uint32_t, uint32_t)>
    kAppendLocalSecureAddressEntry;
inline constexpr vdk::guest::Entry<kManagerMethods.Address(9), uint32_t(uint32_t, uint32_t)>
    kNoLocalAddressEntry;
uint32_t LocalSecureAddressProviderTable();
uint32_t NoLocalAddressProviderTable();

// The manager's initialisation operation (slot 10): the network layer acquired, then the network
// thread started and result {0x00010001}; result {0x8001000C} and no thread when the layer cannot
// start.
void StartNetworking(uint32_t result, uint32_t manager);

// Under the master lock. Port 0 takes the first socket's port when that socket was opened with
// the same handler. A port already open gains a user and publishes nothing. Otherwise the port is
// opened (false, nothing written, when it cannot be); with `publish` the service host's address
// list (when there is a host) becomes the platform's local addresses with the bound port, one
// entry per distinct address, and the manager's published port the bound port. The bound port goes
// to the u16 at `bound_out` (when not 0). True.
bool AcquireTransportPort(uint32_t manager, uint16_t port, uint32_t bound_out, uint8_t publish,
                          uint32_t handler);

// Under the locked list's lock: a copy of `address` appended (AppendLockedAddress), or in
// AddHostAddressIfNew (on the service host's list) only when no equal address is listed.
void AppendLockedAddress(uint32_t locked, uint32_t address);
void AddHostAddressIfNew(uint32_t host, uint32_t address);
// CopyLockedAddressList (out becomes copies of the list's addresses under its lock, unless out is
// the list) is the service host's CopyHostAddresses (service_host.h).

// Provider slot 1: the console's secure address (the 36 bytes of the title address, asked again
// every 100 ms while it answers 0, at most kSecureAddressTries times) as the secure-address
// parameter of a default endpoint address, with the IPv4 host of its first four bytes unless
// SecureNetworkingMode is set; a copy appended to the address list `out`. True.
uint32_t AppendLocalSecureAddress(uint32_t provider, uint32_t out);
inline constexpr uint32_t kSecureAddressTries = 100;
// Provider slot 1 of the provider that has no address: nothing appended, 0.
uint32_t NoLocalAddress(uint32_t provider, uint32_t out);

// --- Stream upkeep ----------------------------------------------------------------------------

// The resend scan of a stream's resend list (the connection layer's ScanResendList), called
// through this entry; its owner binds it.
inline constexpr vdk::guest::Entry<kManagerMethods.Address(10), void(uint32_t resend_list)>
    kScanResendListEntry;
// The first tick only records the time (the stream's last-scan time); a later one scans the
// resend list when 26 ms or more have passed since the recorded time (a signed 64-bit
// difference), recording a fresh reading first. No lock: the scan takes the master lock itself.
void StreamResendTick(uint32_t stream);
inline constexpr int64_t kResendScanIntervalMs = 26;
// The stream's update operation (its tick slot): StreamResendTick, then the stream's
// notification list drained (connections::DrainStreamNotifications).
void UpdateTransportStream(uint32_t stream);

}  // namespace tavo::online::connection_manager
