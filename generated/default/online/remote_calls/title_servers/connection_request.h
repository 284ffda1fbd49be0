// The connection request operation (ConnectionRequestOperationRecord, title_server_records.h): a
// request sent through the framework's connection manager, its reply read into a stream of the
// operation's own. The class's step (slot 3) runs by the phase word:
//   0 to 2  nothing to prepare beyond construction: phase 3 at once.
//   3       ConnectionRequestStep.
//   4       the report: phase 5 and the operation finished; the final result stays for the owner.
//   5       finished.
// The connection manager's managed transfer is reached through its entry (tests register doubles
// there); a transfer it does not start ends the request with 0x8001000D.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/calls/managed_transfers.h"
#include "online/remote_calls/title_servers/address_cache.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(32), uint32_t(uint32_t, uint32_t)>
    kDeleteConnectionRequestOperationEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(33), uint32_t(uint32_t)>
    kRunConnectionRequestPhaseEntry;
// The transfer-done routine: a completion callback (context, argument pointer = &operation).
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(34), void(uint32_t, uint32_t)>
    kConnectionTransferDoneEntry;
// The connection manager's managed transfer (connection_manager/calls/managed_transfers.h), which the
// request step starts.
using connection_manager::kStartManagedTransferEntry;

inline constexpr uint32_t kConnectionRequestPhaseRequest = 3;
inline constexpr uint32_t kConnectionRequestPhaseReport = 4;
inline constexpr uint32_t kConnectionRequestPhaseDone = 5;
inline constexpr uint32_t kConnectionRequestNoTarget = 0x80050003;
inline constexpr uint32_t kConnectionRequestNotStarted = 0x8001000D;
// The most header lines a request copies, and the longest line.
inline constexpr uint32_t kMostRequestHeaderLines = 32;
inline constexpr uint32_t kMostRequestHeaderChars = 1024;

uint32_t ConnectionRequestOperationTable();
// The operation's class, phase 0, no streams, an idle request context, the owner record, the
// target, the address, the deadline (0 none), the header list {lines, count} and the body (bytes
// and length) as given (none copied: the owner keeps them while the operation lives), the final
// result the default failure, no transfer. Returns the operation.
uint32_t ConstructConnectionRequestOperation(uint32_t op, uint32_t owner_record, uint32_t target,
                                             uint32_t address, uint64_t deadline,
                                             uint32_t header_lines, uint32_t header_count,
                                             uint32_t body, uint32_t body_length);
// Slot 0: the request context destroyed (its callbacks do not run), the transfer released, both
// streams given back; bit 0 of flags frees the operation. Returns the operation.
uint32_t DeleteConnectionRequestOperation(uint32_t op, uint32_t flags);
// Slot 3: the phase's work (above); an operation left running is run again on the scheduler's
// next pass.
uint32_t RunConnectionRequestPhase(uint32_t op);

// The request stream replaced by a new BitStream holding the body's bytes (a body not whole in
// guest memory puts none; no storage: no stream).
void PrepareConnectionRequest(uint32_t op);
// Phase 3. No target: final result 0x80050003, phase 5, finished. Otherwise the request prepared,
// the reply stream replaced, the header list copied into a list of the step's own (at most 32
// lines, each at most 1,024 characters and whole in guest memory; the rest left out), the
// transfer-done routine put at the front of the request context's callbacks, the time left (-1
// without a deadline, 0 once it has passed), a transfer held from an earlier request released and
// the managed transfer started. Started: the transfer object taken with a reference, phase 4,
// waiting for the request context (ready at once when it ended during the start). Not started:
// final result 0x8001000D, phase 4, running (the report comes on the next run). The list copy is
// given back either way.
void ConnectionRequestStep(uint32_t op);
// The transfer-done routine: the request context's end kept as the final result (a success when
// it Succeeded, its failure otherwise) and the operation made ready for its report. A finished
// operation is left as it is.
void ConnectionTransferDone(uint32_t context, uint32_t argument);
// The default managed transfer: not started (0), nothing begun.
uint32_t StartManagedTransfer(uint32_t manager, uint32_t call, uint32_t request_buffer,
                              uint32_t reply_buffer, uint32_t header_list, uint32_t address,
                              uint32_t time_limit_ms, uint32_t transfer_slot);

}  // namespace tavo::online::remote_calls
