// The protocol host base (ProtocolHostRecord, client_proxies_endpoint_records.h): the owner of one
// side's endpoints, with its name and its stack of incoming calls under dispatch; its
// construction (which installs the connection layer's two call-scope providers once per process),
// its destruction and the host operations every derived host shares. The derived hosts (the
// framework's protocol host, the connection layer's) fill the slots 2 to 13 of HostSlot.
//
// Destruction waits for the host's final call: a call still under dispatch on another thread
// (the incoming-call stack not empty) is given at most ProtocolHostFinalCallLimitMs() to end, so a
// peer that never answers cannot hold up the game's exit.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

// The run of this topic (subsystem 52's sockets group): the two call-scope providers.
inline constexpr vdk::own::Block kHostBaseMethods = MethodRun(52, MethodGroup::kSockets);
inline constexpr vdk::guest::Entry<kHostBaseMethods.Address(0), uint32_t()> kFirstCallScopeProviderEntry;
inline constexpr vdk::guest::Entry<kHostBaseMethods.Address(1), uint32_t()> kSecondCallScopeProviderEntry;
// Entries 48 to 63 of the run are left to test doubles.
inline constexpr uint32_t kFirstHostBaseTestEntry = 48;

uint32_t ProtocolHostTable();

// The host class, the name a copy of the type-name text (ProtocolTypeNameText), the call registry
// with its stack switch on; the first construction of a framework generation installs the two
// call-scope providers in the framework's two hook words (later ones leave them). Returns the host.
uint32_t ConstructProtocolHost(uint32_t host);
// The bounded wait for the final call (WaitForHostFinalCall), then DestroyProtocolHostAfterWait.
void DestroyProtocolHost(uint32_t host);
// Slot 0: DestroyProtocolHost, then ReleaseHostStorage when bit 0 of `flags` is set. Returns the
// host.
uint32_t DeleteProtocolHost(uint32_t host, uint32_t flags);

// The number of calls on the host's incoming-call stack (under dispatch).
uint32_t HostCallsUnderDispatch(uint32_t host);
// The final call: while calls are under dispatch and a live root exists, a fresh call context is
// begun and the framework driven one poll at a time until the stack is empty (Succeeded) or the
// limit passes (Failed {0x8001000B}, logged). Nothing is waited for from inside a master-lock
// scope or the core's update (logged). A derived host's teardown calls it before it takes apart
// anything a call under dispatch may still use.
void WaitForHostFinalCall(uint32_t host);
// The base's teardown after the wait: the host class back, the call registry destroyed
// (ObjectRegistryDestroy; left behind, logged, while a call is still under dispatch) and the name
// freed. Also NamedMemberDestroy's caller.
void DestroyProtocolHostAfterWait(uint32_t host);
// The host's storage given back (FrameworkDelete), unless a call is still under dispatch, which
// still uses the registry inside it: then kept (logged).
void ReleaseHostStorage(uint32_t host);

// The last record of the host's incoming-call stack, 0 when empty. Also the host form of
// CurrentIncomingCall.
uint32_t HostCurrentIncomingCall(uint32_t host);
// The endpoint's protocol id = `id`, then the host's registration (slot 4) with the endpoint; 1
// whatever the registration answers. Also AttachEndpoint.
uint32_t RegisterEndpointWithId(uint32_t host, uint32_t id, uint32_t endpoint);
inline uint32_t AttachEndpoint(uint32_t host, uint32_t id, uint32_t endpoint) {
  return RegisterEndpointWithId(host, id, endpoint);
}
// The host's send (slot 13 for an endpoint with flag 0x2, else slot 12) with the same arguments;
// `result` is the FrameworkResult the send fills. Returns `result`.
uint32_t SendThroughHost(uint32_t result, uint32_t host, uint32_t a, uint32_t b, uint32_t endpoint,
                         uint32_t d);
// The host's operation in `slot` that fills a FrameworkResult and takes four words after the host
// (the send paths 12 and 13, the local delivery 11): (result, host, a, b, c, d). Returns `result`.
uint32_t CallHostResultSlot(uint32_t slot, uint32_t result, uint32_t host, uint32_t a, uint32_t b,
                            uint32_t c, uint32_t d);
// Slot 1: 1.
uint32_t HostAlwaysTrue(uint32_t host);

// The framework's two hook words (guest code addresses, 0 until a host is constructed): the
// providers of the calling thread's innermost call-scope words (connection_manager's
// GetCallScopeFirst / GetCallScopeSecond through kFirst/kSecondCallScopeProviderEntry).
uint32_t FirstCallScopeHook();
uint32_t SecondCallScopeHook();

// The final call's limit in milliseconds (default kDefaultFinalCallLimitMs, restored by a
// framework reset; -1: no limit).
inline constexpr int32_t kDefaultFinalCallLimitMs = 10000;
int32_t ProtocolHostFinalCallLimitMs();
void SetProtocolHostFinalCallLimitMs(int32_t limit_ms);

}  // namespace tavo::online::client_proxies
