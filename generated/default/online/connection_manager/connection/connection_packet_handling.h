// The receive side of a transport connection: every packet its stream attributes to it passes
// through HandleConnectionPacket once. It completes the handshake (Syn+Ack -> Connect, Connect+Ack
// -> established), keeps the peer's signature and session id, answers NeedAck packets at once,
// samples the round trip from Ping answers, counts lost unreliable packets, hands unreliable data
// over at once and reliable data strictly in sequence order (through the reliable receive window,
// serialisation's reorder buffer: at most kReorderBufferMaxPackets packets ahead are kept), and
// processes the peer's disconnect requests and answers (a peer's Disconnect leaves an opening or
// established connection idle before it is taken out of its stream). The connection's class
// (transport_connection_methods.h) answers its state questions and carries the send, the
// acknowledgement and the termination.
//
// Runs under the master lock of the receive pass; takes no lock of its own.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// 16-bit serial difference `received - expected`, corrected for the wrap (negative: older).
int32_t SequenceSerialDifference(uint16_t received, uint16_t expected);

// Slot 25 of the connection's class. The caller keeps its reference to `packet`. The connection
// may be gone when it returns (a peer's Disconnect or a restarted peer removes it from its
// stream).
void HandleConnectionPacket(uint32_t connection, uint32_t packet);

}  // namespace tavo::online::connection_manager
