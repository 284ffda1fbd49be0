// Operations of other layers that the event adapters call and that are not built yet: each gets
// a weak stand-in (pending_b.cpp) that aborts, until its owner's code lands.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Strings and text (SinkReceive): (event sink, out datagram reference, out address block) ->
// byte: moves due items between the sink's two queue members and reports whether a pending
// datagram was taken (its reference and the sender's address written to the outputs).
uint8_t SinkReceive(uint32_t sink, uint32_t datagram_out, uint32_t address_out);

}  // namespace tavo::online::strings

namespace tavo::online::core_runtime {

// Core runtime (DeliverDatagram): (owner, datagram buffer, address block) -> result word: clamps
// the datagram's size to its capacity and hands it, with a new counted reference, to the owner's
// receive state.
uint32_t DeliverDatagram(uint32_t owner, uint32_t datagram, uint32_t address);

}  // namespace tavo::online::core_runtime
