// The name-list service: two methods without request parameters; GetFlag (slot 23: (service) ->
// bool) and ListNames (slot 24: (service, list) appends FrameworkStrings to the empty string list
// it is given, protocol_types/event_reports/event_list_fields.h). Its proxy is service_proxies.h's
// NameListServiceProxy (protocol id 19).
//
//   request: method 1 or 2, nothing more;
//   reply body: 0x8001 and the bool as one byte / 0x8002 and the list (u32 count, then each
//   string as a string field).
//
// Addresses are guest addresses; messages are message streams.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// --- Serving side ---------------------------------------------------------------------------

// The serving endpoint's dispatcher (endpoint slot 22): methods 1 and 2 run their handler and
// set the reply flag; any other number records 0x80010002 (small_protocol_dispatch.h).
void DispatchNameListCall(uint32_t service, uint32_t request, uint32_t reply, uint32_t reply_flag,
                          uint32_t connection);
// Method 2's handler: an empty string list filled by the service, 0x8002 and the list written,
// the list and its strings given back.
void HandleListNames(uint32_t request, uint32_t reply, uint32_t service);

// --- Client side ----------------------------------------------------------------------------

// The proxy's reply reader (slot 22): 0x8001 reads one bool into out-parameter 0, 0x8002 the
// string list into out-parameter 0 (emptied first; a null one reads into a temporary list given
// back at once); any other number is reported with nothing read.
void DispatchNameListServiceReply(uint32_t proxy, uint32_t reply, uint32_t call);

// The call wrappers and request builders: method 1 with the bool place `ok`, method 2 with the
// string list place `names` (either may be 0).
bool CallGetFlag(uint32_t proxy, uint32_t call, uint32_t ok);
bool BuildGetFlag(uint32_t call, uint32_t message, uint32_t ok);
bool CallListNames(uint32_t proxy, uint32_t call, uint32_t names);
bool BuildListNames(uint32_t call, uint32_t message, uint32_t names);

}  // namespace tavo::online::client_proxies
