// The method entries of the client call (client_proxies_call_records.h): entries 32 to 47 of the
// run of subsystem 52 that the objects-and-results group takes (protocol_types/record_roots/record_methods.h
// numbers 0 to 31 of it). Each entry is bound where its function is written.
//
// The client call's class keeps the call context's slots (connections_call_records.h: 0 delete,
// 1 AddRef, 2 Release, 3 set a result word, 4 the state-change hook, 5 ended outside the lock, 6
// ended inside it) and overrides 0 and 4; its own operation follows them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/protocol_types/record_roots/record_methods.h"

namespace tavo::online::client_proxies {

enum ClientCallSlot : uint32_t {
  kClientCallDeleteSlot = 0,            // (call, flags) -> call
  kClientCallStateChangeSlot = 4,       // (call, new state, result*, store result)
  kClientCallClearOutParametersSlot = 7,  // (call): the list's size 0, storage kept
  kClientCallSlotCount = 8,
};

inline constexpr vdk::own::Block kClientCallMethods = protocol_types::kRecordMethods;

// DeleteClientCall(call, flags) -> call: DestroyClientCall, then the record freed on flags bit 0.
inline constexpr vdk::guest::Entry<kClientCallMethods.Address(32),
                                   uint32_t(uint32_t call, uint32_t flags)>
    kDeleteClientCallEntry;
// The state-change hook (call, new state, result, store result): Idle empties the out-parameter
// list; Failed with a stored result serves failure_flag and failure_result once.
inline constexpr vdk::guest::Entry<kClientCallMethods.Address(33),
                                   void(uint32_t call, uint32_t state, uint32_t result,
                                        uint32_t store)>
    kClientCallStateChangeEntry;
// ClearOutParameters(call).
inline constexpr vdk::guest::Entry<kClientCallMethods.Address(34), void(uint32_t call)>
    kClearOutParametersEntry;
// Entries 35 to 47 are free for the client call's topics.

}  // namespace tavo::online::client_proxies
