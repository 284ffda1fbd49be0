// The two timed operations that take a peer endpoint's link down (LinkReleaseOperationRecord and
// CloseLinkOperationRecord, peer_endpoint_records.h). Both serve a caller by its call id and
// leave alone a caller that has gone.
//
// The link release (made by StartLinkRelease, held in the endpoint's link_operation):
//   ReleaseLinkStep        no secondary connection: PurgePeerRecordsStep; else the connection's
//                          release started on own_call (its end: ResetPeerStep; not started:
//                          ResetPeerStep at once)
//   ResetPeerStep          the link's second service object lets go of its held object; the
//                          secondary connection forgotten; the endpoint's slot 3 (OnLinkReset);
//                          the endpoint's address reset to an empty one
//   PurgePeerRecordsStep   with a non-zero connection word (the link's linked_flag): under the
//                          address table's lock, every record of the service object's address
//                          list with that connection is removed (flags bit 2) or loses the
//                          parameter; the link's transport taken over
//   CloseTakenObjectStep   the taken transport's connector shut down and the transport deleted
//   FinishLinkReleaseStep  the endpoint's peer forgotten (when it is still this link) and the
//                          link's reference dropped; the caller Succeeded 0x00010001
// ReleasePrimaryConnectionStep (the class's slot 10) closes the link's primary connection first
// when the link's service client asks for it (its slot 2), then goes on with ReleaseLinkStep.
//
// The close (made by StartCloseOperation, held in the endpoint's close_operation):
//   CloseCheckOperations   an open-link operation running: stopped (its slot 10), then
//                          CloseWaitForOpen; a link release running: polled after 100 ms; else
//                          CloseReleaseLink
//   CloseWaitForOpen       polled every 100 ms while the open-link operation runs
//   CloseReleaseLink       with a link: StartLinkRelease on own_call, waited for; the caller then
//                          takes own_call's end state and result; without one: Succeeded
//                          0x00010001 at once
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/peer_links/peer_endpoint.h"

namespace tavo::online::remote_calls {

// The open-link operation's slot that stops it, and the release class's primary-close slot.
inline constexpr uint32_t kOpenLinkStopSlot = 10;
inline constexpr uint32_t kLinkReleasePrimarySlot = 10;
// The name of the address parameter that records the connection an address came over.
inline constexpr const char kAddressConnectionParameter[] = "connection";

uint32_t LinkReleaseOperationTable();
uint32_t CloseLinkOperationTable();

// TimedOperationInit (owner word 2), the class, own_call constructed, the call id, endpoint and
// link kept (no references), taken_object 0, ReleaseLinkStep armed. Returns the operation.
uint32_t ConstructLinkReleaseOperation(uint32_t operation, uint32_t caller_call_id,
                                       uint32_t endpoint, uint32_t link);
// TimedOperationInit (owner word 2), the class, own_call constructed, the call id and endpoint
// kept, CloseCheckOperations armed. Returns the operation.
uint32_t ConstructCloseLinkOperation(uint32_t operation, uint32_t caller_call_id,
                                     uint32_t endpoint);

// The steps (see above).
void ReleasePrimaryConnectionStep(uint32_t operation);
void ContinueAfterPrimaryClose(uint32_t operation);
void EndReleaseWithoutClose(uint32_t operation);
void ReleaseLinkStep(uint32_t operation);
void ResetPeerStep(uint32_t operation);
void PurgePeerRecordsStep(uint32_t operation);
void CloseTakenObjectStep(uint32_t operation);
void FinishLinkReleaseStep(uint32_t operation);
void CloseCheckOperations(uint32_t operation);
void CloseWaitForOpen(uint32_t operation);
void CloseReleaseLink(uint32_t operation);
void CloseReleaseEnded(uint32_t operation);

// The address's connection parameter (0 when absent) and its setter (0 removes it).
uint32_t GetAddressConnection(uint32_t address);
void SetAddressConnection(uint32_t address, uint32_t value);

}  // namespace tavo::online::remote_calls
