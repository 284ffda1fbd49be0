// The method entries of the peer endpoint's classes and of its link-release and close
// operations: the run of subsystem 54 that the sockets group takes (online_methods.h), numbered
// here once. Each entry is bound where its function is written. Entries 48 to 63 are left to
// test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/peer_links/peer_endpoint.h"

namespace tavo::online::remote_calls {

template <uint32_t kIndex, typename Signature>
using PeerEndpointEntry = vdk::guest::Entry<kPeerEndpointMethods.Address(kIndex), Signature>;

using PeerDeleteSignature = uint32_t(uint32_t object, uint32_t flags);
using PeerStepSignature = void(uint32_t operation);

// --- The endpoint's classes -----------------------------------------------------------------

inline constexpr PeerEndpointEntry<0, PeerDeleteSignature> kDeletePeerEndpointEntry;
inline constexpr PeerEndpointEntry<1, PeerDeleteSignature> kDeleteClientPeerEndpointEntry;
inline constexpr PeerEndpointEntry<
    2, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kOpenLinkEntry;
inline constexpr PeerEndpointEntry<
    3, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kOpenLinkWithReplyEntry;
inline constexpr PeerEndpointEntry<4, uint32_t(uint32_t)> kOnLinkResetEntry;
inline constexpr PeerEndpointEntry<5, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                               uint32_t, uint32_t, uint32_t, uint32_t)>
    kOpenLinkWithRepliesEntry;
inline constexpr PeerEndpointEntry<
    6, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kOpenLinkAfterWithdrawEntry;
inline constexpr PeerEndpointEntry<7, uint32_t(uint32_t, uint32_t, uint32_t)> kReleaseLinkEntry;
inline constexpr PeerEndpointEntry<8, uint32_t(uint32_t, uint32_t, uint32_t)>
    kReleaseLinkForwardEntry;
inline constexpr PeerEndpointEntry<9, void(uint32_t, uint32_t, uint32_t)>
    kReleaseLinkAfterWithdrawEntry;
inline constexpr PeerEndpointEntry<10, uint32_t(uint32_t, uint32_t)> kReleaseLinkAndWaitEntry;
inline constexpr PeerEndpointEntry<11, uint32_t(uint32_t, uint32_t)> kCloseLinkEntry;
// The completion callback CloseLink puts on the endpoint's own pending context:
// (context, address of the endpoint word) -> StartCloseOperationFromPointer.
inline constexpr PeerEndpointEntry<12, void(uint32_t, uint32_t)> kCloseAfterEndpointCallEntry;

// --- The link-release operation -------------------------------------------------------------

inline constexpr PeerEndpointEntry<13, PeerDeleteSignature> kDeleteLinkReleaseOperationEntry;
inline constexpr PeerEndpointEntry<14, uint32_t(uint32_t)> kRunLinkReleaseStepEntry;
inline constexpr PeerEndpointEntry<15, PeerStepSignature> kReleasePrimaryConnectionStepEntry;
inline constexpr PeerEndpointEntry<16, PeerStepSignature> kContinueAfterPrimaryCloseEntry;
inline constexpr PeerEndpointEntry<17, PeerStepSignature> kEndReleaseWithoutCloseEntry;
inline constexpr PeerEndpointEntry<18, PeerStepSignature> kReleaseLinkStepEntry;
inline constexpr PeerEndpointEntry<19, PeerStepSignature> kResetPeerStepEntry;
inline constexpr PeerEndpointEntry<20, PeerStepSignature> kPurgePeerRecordsStepEntry;
inline constexpr PeerEndpointEntry<21, PeerStepSignature> kCloseTakenObjectStepEntry;
inline constexpr PeerEndpointEntry<22, PeerStepSignature> kFinishLinkReleaseStepEntry;

// --- The close operation ----------------------------------------------------------------------

inline constexpr PeerEndpointEntry<23, PeerDeleteSignature> kDeleteCloseLinkOperationEntry;
inline constexpr PeerEndpointEntry<24, uint32_t(uint32_t)> kRunCloseLinkStepEntry;
inline constexpr PeerEndpointEntry<25, PeerStepSignature> kCloseCheckOperationsEntry;
inline constexpr PeerEndpointEntry<26, PeerStepSignature> kCloseWaitForOpenEntry;
inline constexpr PeerEndpointEntry<27, PeerStepSignature> kCloseReleaseLinkEntry;
inline constexpr PeerEndpointEntry<28, PeerStepSignature> kCloseReleaseEndedEntry;

// The step descriptors (the third word of each step record): 0x5354 03 <step>.
constexpr uint32_t PeerStepDescriptor(uint32_t step) { return 0x53540300u | (step & 0xFF); }

}  // namespace tavo::online::remote_calls
