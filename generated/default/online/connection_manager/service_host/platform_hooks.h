// The platform hooks object: a process-wide object through whose class the connection layer asks
// the application for what the platform gives (its local addresses, attempts on a candidate
// address, a look at the host's addresses) and tells it when an instance's service host starts
// and stops. The service host points the hooks pointer at the default object when it is built.
// The default object does nothing at start and stop, has no local addresses of its own, ends an
// attempt Succeeded at once (the transport's own connect then tells whether the peer answers) and
// leaves the host's addresses alone; its socket-wait hook is 0. Slots and entries:
// service_host_methods.h.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The default hooks object (made once per framework generation; 0 without guest memory).
uint32_t DefaultPlatformHooks();
// The hooks pointer: 0 until a service host (or the application) sets it; a framework reset
// clears it.
uint32_t PlatformHooks();
void SetPlatformHooks(uint32_t hooks);
// The default class's table (for applications whose hooks object derives from it).
uint32_t PlatformHooksTable();

// Calls through the installed object's slots; nothing (false) without one.
void PlatformHooksStart();
void PlatformHooksStop();
void CollectLocalAddresses(uint32_t addresses);
bool StartAttempt(uint32_t call, uint32_t address, uint32_t owner);
void HandHostAddresses(uint32_t addresses, uint32_t candidates);

}  // namespace tavo::online::connection_manager
