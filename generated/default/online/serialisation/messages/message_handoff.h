// The hand-off of finished message bytes between the framework's buffers: a received message to
// its connection's message handler (at once, or once the sequenced stream's last fragment of it
// has arrived), the payload of one framed message behind another, and a buffer rewritten by an
// installed filter (serialisation_messages_records.h: ConnectionMessageFields,
// BufferFilterRecord).
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Hands the payload of `packet` (a NetPacketRecord) to the message handler of `connection`
// (ConnectionMessageFields): at once for a packet outside the sequenced stream; for one of the
// sequenced stream through FragmentReassemblyAdd, the whole message once it is complete, after
// which the reassembly state starts again (next fragment 1, no buffer). Without a handler
// complete messages are dropped.
void DeliverReceivedMessage(uint32_t connection, uint32_t packet);
// The same through FragmentReassemblyAddAt: the connection's receive path gives the packet's
// arrival `now` and its inactivity time-out, so that an unfinished message left silent longer than
// the time-out is dropped before the packet joins the reassembly.
void DeliverReceivedMessageAt(uint32_t connection, uint32_t packet, uint64_t now,
                              uint32_t timeout_ms);

// Appends the payload of the framed message `source` (everything after its 4-byte length header)
// to the end of the buffer of the message stream `target`, whose position is not moved. The
// source's size is first cut to its capacity; a source of at most its header appends nothing.
void AppendMessagePayload(uint32_t target, uint32_t source);

// Lets the filter of `owner` (BufferFilterRecord) rewrite `buffer` through a scratch buffer of
// capacity 1,024: with no filter installed true and the buffer unchanged; else the filter's answer,
// the buffer's bytes replaced by the scratch bytes when it is true and left byte for byte when it
// is false.
bool ApplyBufferFilter(uint32_t owner, uint32_t buffer, uint32_t argument);

}  // namespace tavo::online::serialisation
