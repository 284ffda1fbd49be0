// The method entries of the id-mapping client's classes (the client, its connect task, its idle
// waiter, its protocol target, the module's registrar) and of the connect call's completion
// callback: the HTTP run of subsystem 51. Entries 19 to 47 are free; 48 to 63 are for tests.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::protocol_types {

inline constexpr vdk::own::Block kIdMappingClientMethods = MethodRun(51, MethodGroup::kHttp);
inline constexpr uint32_t kFirstIdMappingClientTestEntry = 48;

// The client's class: 0 DeleteIdMappingClient(client, flags) -> client, 1
// DisconnectIdMappingClient(client, call, argument), 2 to 5 the four requests (client, call,
// ids, result) -> bool.
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteIdMappingClientEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(1),
                                   void(uint32_t, uint32_t, uint32_t)>
    kDisconnectIdMappingClientEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(2),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t)>
    kRequestShortIdsEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(3),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t)>
    kRequestLongIdsEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(4),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t)>
    kRequestIdFlagAEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(5),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t)>
    kRequestIdFlagBEntry;
// The connect task: 6 its deleting destructor, 7 its step slot (runs the armed step), 8 to 11
// the steps BeginIdServerLookup, AwaitIdServerLookup, ConnectIdServer, AwaitIdServerLogin.
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(6), uint32_t(uint32_t, uint32_t)>
    kDeleteIdServerConnectTaskEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(7), uint32_t(uint32_t)>
    kRunIdServerConnectTaskEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(8), void(uint32_t)>
    kBeginIdServerLookupEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(9), void(uint32_t)>
    kAwaitIdServerLookupEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(10), void(uint32_t)>
    kConnectIdServerEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(11), void(uint32_t)>
    kAwaitIdServerLoginEntry;
// OnIdServerConnected(call, argument pointer): the connect call's completion callback.
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(12), void(uint32_t, uint32_t)>
    kOnIdServerConnectedEntry;
// The idle waiter: 13 its deleting destructor, 14 its step slot, 15 PollIdClientWaiter.
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(13), uint32_t(uint32_t, uint32_t)>
    kDeleteIdClientWaiterEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(14), uint32_t(uint32_t)>
    kRunIdClientWaiterEntry;
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(15), void(uint32_t)>
    kPollIdClientWaiterEntry;
// The protocol target's deleting destructor (target, flags) -> target.
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(16), uint32_t(uint32_t, uint32_t)>
    kDeleteProtocolTargetEntry;
// AwaitIdClientIdleAdapter(ignored, call, client).
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(17),
                                   void(uint32_t, uint32_t, uint32_t)>
    kAwaitIdClientIdleAdapterEntry;
// The id-mapping registrar's set-up (slot 1 of its value class): SubmitIdMappingBlocks(registrar).
inline constexpr vdk::guest::Entry<kIdMappingClientMethods.Address(18), void(uint32_t)>
    kSubmitIdMappingBlocksEntry;

}  // namespace tavo::online::protocol_types
