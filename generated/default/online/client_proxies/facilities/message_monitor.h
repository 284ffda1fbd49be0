// The message monitor: while one exists, the process-wide monitor word names it and the messages
// the protocol hosts handle may be offered to it. The word is read and written only under the
// master lock, and the monitor's operations run while it is held, so a monitor cannot go while
// it is being offered an object. Slots: small_object_methods.h (kMonitor*Slot). Addresses are
// guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The installed monitor (0: none; a framework reset forgets it).
uint32_t InstalledMessageMonitor();
// The monitor base's class: slot 0 its deleting destructor, the notice and receive slots do
// nothing, the accepts slot refuses.
uint32_t MessageMonitorTable();

// The constructor: the base's class, then under the master lock the monitor word set to it.
// Returns the monitor.
uint32_t ConstructMessageMonitor(uint32_t monitor);
// The destructor body: under the master lock the monitor word cleared when it names this monitor
// (a monitor made later stays installed); the base's class back.
void DestroyMessageMonitor(uint32_t monitor);
uint32_t DeleteMessageMonitor(uint32_t monitor, uint32_t flags);
// Under the master lock: when a monitor is installed and its accepts operation answers true, its
// receive operation with `object`.
void OfferToMessageMonitor(uint32_t object);

}  // namespace tavo::online::client_proxies
