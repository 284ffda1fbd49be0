// The incoming-call handlers of the four-method service: methods 1 to 4 take no parameter and
// answer one bool. Each calls the service's operation of its method (the service's slot 22 + n),
// then writes the reply number 0x8000 | n (u32) and the bool as one byte (1 or 0). The request is
// not read. The service's dispatcher (which reads the method number and records 0x80010002 for a
// method it does not serve) calls them with the serving endpoint as the service.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The handler of method `method` (1 to 4; any other number is answered as nothing: no call, no
// reply written).
void HandleFourMethodServiceMethod(uint32_t method, uint32_t request, uint32_t reply,
                                   uint32_t service);
// Method 2's handler. Also HandleFlagServiceMethod2 (the flag service's method 2, the same steps).
void HandleFourMethodServiceMethod2(uint32_t request, uint32_t reply, uint32_t service);
inline void HandleFlagServiceMethod2(uint32_t request, uint32_t reply, uint32_t service) {
  HandleFourMethodServiceMethod2(request, reply, service);
}

}  // namespace tavo::online::client_proxies
