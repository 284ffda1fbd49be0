// Operations on the framework's remote-call service object, the object registered in slot 1 for
// the calling thread's instance (singleton_tables.h GetSlot1Object). With no service object
// registered each one does nothing and answers false or 0 (ApplyDefaultNetworkHost still
// succeeds).
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// The only handler kind the service's listener group accepts.
inline constexpr uint32_t kServiceHandlerKind = 3;
// Kind 3 and no handler installed: `handler` installed, true; otherwise false.
bool SetServiceHandler(uint32_t unused, uint32_t kind, uint32_t handler);
// Kind 3 with a handler installed: the handler removed, true; otherwise false.
bool ClearServiceHandler(uint32_t unused, uint32_t kind);
// The address of the service object's member; 0 without a service object.
uint32_t GetServiceMember();
// The service object's default network host (its connection manager, whose first part is the
// NetworkHost); 0 without a service object.
uint32_t DefaultNetworkHost();
// A service user's destructor: its own class, Release of the service object, its base class.
void ServiceUserDestroy(uint32_t object);

// Release (slot 2) of the service object; no global lock.
void ReleaseServiceObject();
// max(timeout, 5000) (signed) stored in the service's settings component.
void SetServiceTimeout(int32_t timeout);
// The stored time-out (30000 as constructed); 0 without a service object.
uint32_t GetServiceTimeout();
inline constexpr int32_t kMinimumServiceTimeout = 5000;
// Success {0x00010001, location, 27} into `result`; the request's network host word filled with
// the service's default network host when it is 0. Returns `result`.
uint32_t ApplyDefaultNetworkHost(uint32_t result, uint32_t request);
// Packet size - 8 - H - (relay flag ? H : 0), H 31 with the wide-header switch set, else 29.
uint32_t GetMaxPayloadSize();
// The wide-header switch (0 at start and after a framework reset).
uint32_t GetWideHeaderSwitch();
void SetWideHeaderSwitch(uint32_t on);

}  // namespace tavo::online::serialisation
