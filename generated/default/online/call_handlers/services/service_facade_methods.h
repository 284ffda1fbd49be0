// The method entries of the service facades, the peer service endpoints, the first
// single-method service's dispatcher and the fallback call operation: the run of subsystem 53
// that the async-and-instances group takes (online_methods.h), numbered here once. Each entry is
// bound where its function is written. Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/online_methods.h"

namespace tavo::online::call_handlers {

inline constexpr vdk::own::Block kServiceFacadeMethods =
    MethodRun(53, MethodGroup::kAsyncAndInstances);
inline constexpr uint32_t kFirstServiceFacadeTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using ServiceFacadeEntry = vdk::guest::Entry<kServiceFacadeMethods.Address(kIndex), Signature>;

using DeleteSignature = uint32_t(uint32_t object, uint32_t flags);

// --- Single-method services --------------------------------------------------------------------

// The first single-method service's dispatcher (endpoint slot 22 of its serving endpoint).
inline constexpr ServiceFacadeEntry<0, client_proxies::EndpointDispatchSignature>
    kDispatchSingleMethodCallEntry;

// --- Peer service endpoints (slot 0 of their classes) -----------------------------------------

inline constexpr ServiceFacadeEntry<1, DeleteSignature> kDeletePeerServiceEndpointEntry;
inline constexpr ServiceFacadeEntry<2, DeleteSignature> kDeletePeerServiceEndpointBEntry;

// --- The two facades ---------------------------------------------------------------------------

inline constexpr ServiceFacadeEntry<3, DeleteSignature> kDeleteTwoProtocolFacadeEntry;
inline constexpr ServiceFacadeEntry<4, DeleteSignature> kDeleteProtocol11FacadeEntry;
// The two-protocol facade's methods (facade slots 1 to 11, service_facades.h).
inline constexpr ServiceFacadeEntry<5, bool(uint32_t, uint32_t, uint32_t)> kCallP18M1WithResultEntry;
inline constexpr ServiceFacadeEntry<6, bool(uint32_t, uint32_t)> kCallP18M1Entry;
inline constexpr ServiceFacadeEntry<7, bool(uint32_t, uint32_t, uint32_t)> kCallP18M2WithResultEntry;
inline constexpr ServiceFacadeEntry<8, bool(uint32_t, uint32_t)> kCallP18M2Entry;
inline constexpr ServiceFacadeEntry<9, bool(uint32_t, uint32_t, uint32_t)> kCallP18M3WithResultEntry;
inline constexpr ServiceFacadeEntry<10, bool(uint32_t, uint32_t)> kCallP18M3Entry;
inline constexpr ServiceFacadeEntry<11, bool(uint32_t, uint32_t, uint32_t)>
    kCallP18M4WithResultEntry;
inline constexpr ServiceFacadeEntry<12, bool(uint32_t, uint32_t)> kCallP18M4Entry;
inline constexpr ServiceFacadeEntry<13, bool(uint32_t, uint32_t)> kCallP19M1Entry;
inline constexpr ServiceFacadeEntry<14, bool(uint32_t, uint32_t, uint32_t)> kCallP19M2Entry;
inline constexpr ServiceFacadeEntry<15, void(uint32_t, uint32_t)> kApplyToBothClientsEntry;
// The protocol-11 facade's methods (facade slots 1 to 4).
inline constexpr ServiceFacadeEntry<16, void(uint32_t, uint32_t)> kApplyToFirstClientEntry;
inline constexpr ServiceFacadeEntry<17, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kCallP11M2Entry;
inline constexpr ServiceFacadeEntry<18, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kCallP11M3Entry;
inline constexpr ServiceFacadeEntry<19, bool(uint32_t, uint32_t, uint32_t, uint32_t)>
    kCallP11M3SingleEntry;

// --- The fallback call operation ---------------------------------------------------------------

inline constexpr ServiceFacadeEntry<20, DeleteSignature> kDeleteFallbackCallOperationEntry;
// The operation's step slot: runs the armed step.
inline constexpr ServiceFacadeEntry<21, uint32_t(uint32_t)> kRunFallbackCallStepEntry;
// The armed steps (each (operation)).
inline constexpr ServiceFacadeEntry<22, void(uint32_t)> kStartPrimaryCallEntry;
inline constexpr ServiceFacadeEntry<23, void(uint32_t)> kOnPrimaryCallEndedEntry;
inline constexpr ServiceFacadeEntry<24, void(uint32_t)> kStartFallbackCallEntry;
inline constexpr ServiceFacadeEntry<25, void(uint32_t)> kOnFallbackCallEndedEntry;

// --- Table-only bases --------------------------------------------------------------------------

inline constexpr ServiceFacadeEntry<26, DeleteSignature> kDeleteEmptyInterfaceCEntry;

// The fallback call operation's own FinishWithResult (slot 10): the operation finished.
inline constexpr ServiceFacadeEntry<27, void(uint32_t, uint32_t)> kFinishFallbackCallEntry;
// Entries 28 to 47 are free for these topics.

}  // namespace tavo::online::call_handlers
