// The flag service: a protocol of four methods, none with request parameters, each answering one
// bool (the service's operations in slots 23 to 26, each (service) -> bool). Its proxy is
// service_proxies.h's FlagServiceProxy (protocol id 18).
//
//   request: method n (1 to 4), nothing more;
//   reply body: u32 0x8000 | n, the bool as one byte (1 or 0).
//
// Addresses are guest addresses; messages are message streams.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// --- Serving side ---------------------------------------------------------------------------

// The serving endpoint's dispatcher (endpoint slot 22): methods 1 to 4 run their handler
// (four_method_service.h's HandleFourMethodServiceMethod, also HandleFlagServiceMethod1 to 4) and
// set the reply flag; any other number records 0x80010002 (small_protocol_dispatch.h). The
// connection is not used.
void DispatchFlagServiceCall(uint32_t service, uint32_t request, uint32_t reply,
                             uint32_t reply_flag, uint32_t connection);

// --- Client side ----------------------------------------------------------------------------

// The proxy's reply reader (slot 22): reply numbers 0x8001 to 0x8004 read one bool byte into
// out-parameter 0 (dropped when it is null); any other number is reported and nothing is read.
void DispatchFlagServiceReply(uint32_t proxy, uint32_t reply, uint32_t call);
// One bool byte into out-parameter 0: the reader of every method whose reply is one bool.
void ReadSingleBoolReply(uint32_t reply, uint32_t call);

// The call wrapper of method `method` (1 to 4; another number starts nothing and answers false):
// the request carries the method number only; `ok` (a bool byte, 0 allowed) is the one
// out-parameter. Also CallFlagServiceMethod1 to 4.
bool CallFlagServiceMethod(uint32_t proxy, uint32_t call, uint32_t method, uint32_t ok);
// The request builder's form into `message`, whose protocol header the caller wrote. Also
// BuildFlagServiceMethod1 to 4.
bool BuildFlagServiceMethod(uint32_t call, uint32_t message, uint32_t method, uint32_t ok);

inline bool CallFlagServiceMethod1(uint32_t proxy, uint32_t call, uint32_t ok) {
  return CallFlagServiceMethod(proxy, call, 1, ok);
}
inline bool CallFlagServiceMethod2(uint32_t proxy, uint32_t call, uint32_t ok) {
  return CallFlagServiceMethod(proxy, call, 2, ok);
}
inline bool CallFlagServiceMethod3(uint32_t proxy, uint32_t call, uint32_t ok) {
  return CallFlagServiceMethod(proxy, call, 3, ok);
}
inline bool CallFlagServiceMethod4(uint32_t proxy, uint32_t call, uint32_t ok) {
  return CallFlagServiceMethod(proxy, call, 4, ok);
}
inline bool BuildFlagServiceMethod1(uint32_t call, uint32_t message, uint32_t ok) {
  return BuildFlagServiceMethod(call, message, 1, ok);
}

}  // namespace tavo::online::client_proxies
