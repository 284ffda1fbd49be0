// Socket operation records (SocketOperation, sockets_records.h): accessors, the steps
// that classify a start, poll and wait, and the select-based wait that serves as the network
// provider's wait for contexts backed by platform handles.
//
// The record's fields under the names of these steps: `buffer` is the data word, `ioFlags` the
// receive flags word, `result` the error word, `userWord` the address word, the saved buffer the
// buffer descriptor, `ownerSocket` the socket word.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Every field 0, the saved length `initial_length`.
void SocketOperationInit(uint32_t operation, uint32_t initial_length);

uint32_t SocketOperationGetLength(uint32_t operation);
void SocketOperationSetLength(uint32_t operation, uint32_t length);
uint32_t SocketOperationGetBuffer(uint32_t operation);
void SocketOperationSetBufferAddress(uint32_t operation, uint32_t buffer);
uint32_t SocketOperationGetIoFlags(uint32_t operation);
void SocketOperationSetIoFlags(uint32_t operation, uint32_t flags);
uint32_t SocketOperationGetResult(uint32_t operation);
void SocketOperationSetResult(uint32_t operation, uint32_t result);
uint32_t SocketOperationGetUserWord(uint32_t operation);
void SocketOperationSetUserWord(uint32_t operation, uint32_t word);
uint32_t SocketOperationGetEvent(uint32_t operation);
void SocketOperationSetEvent(uint32_t operation, uint32_t event);
uint32_t SocketOperationGetOwnerSocket(uint32_t operation);
void SocketOperationSetOwnerSocket(uint32_t operation, uint32_t socket);
uint32_t SocketOperationIoFlagsAddress(uint32_t operation);
uint32_t SocketOperationOverlappedAddress(uint32_t operation);
uint32_t SocketOperationSavedBufferAddress(uint32_t operation);
// length and buffer; when length is not 0 also the saved length and buffer.
void SocketOperationSetBuffer(uint32_t operation, uint32_t length, uint32_t buffer);

// Status steps (completing also clears the kind) and kind steps. Completing a send (kind 2)
// also drops the send buffer's reference.
void SocketOperationSetIdle(uint32_t operation);
void SocketOperationSetPending(uint32_t operation);
void SocketOperationSetCompleted(uint32_t operation);
// A send operation's spare word (between the kind and the overlapped block) holds 0 or a
// reference to the reference-counted buffer the send reads from (core_runtime's SendBufferTo
// takes it): the word cleared and that reference released, when there is one.
void SocketOperationReleaseSendBuffer(uint32_t operation);
bool SocketOperationIsPending(uint32_t operation);
bool SocketOperationIsCompleted(uint32_t operation);
void SocketOperationSetKind(uint32_t operation, uint8_t kind);  // 0, 2 or 3
bool SocketOperationKindIs(uint32_t operation, uint8_t kind);   // 1, 2 or 3

// The code of a platform start: 0 completed (result 0), 1 failed (result 0xFFFFFFFF), both
// completed with kind 0 -> 1 and 0; 2 or 3 pending -> 1; above 3 -> 0, record unchanged.
uint32_t SocketOperationApplyStart(uint32_t code, uint32_t operation);
// Asks the platform whether the overlapped transfer ended: 1 completed successfully; else 0 with
// the Winsock error at `error` and `pending` 1 while it is still in flight (996).
uint32_t SocketOperationPoll(uint32_t operation, uint32_t pending, uint32_t error);
// 1 when not pending or its event is signalled.
uint32_t SocketOperationIsDone(uint32_t operation);
// The index of a signalled event of the `count` handles at `events` within `timeout_ms`, or -1
// (time-out, failure or an I/O completion).
int32_t WaitAnyEvent(uint32_t events, uint32_t count, uint32_t timeout_ms);
// The provider wait over platform handles: select on the entries' sockets (at most 64 each way,
// each handle once; an entry without a context is never ready); 1 with each entry's outcome when
// a socket is ready, 0 at the time-out or a failure.
uint32_t SelectWait(uint32_t provider, uint32_t entries, uint32_t count, uint32_t timeout_ms);

}  // namespace tavo::online::foundation
