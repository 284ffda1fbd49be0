// Reassembly of a message a peer sent in numbered fragments (the packets of a connection's
// sequenced stream): the connection's reassembly fields (serialisation_messages_records.h:
// ConnectionMessageFields) collect the fragments' payloads in one buffer, the first fragment's own
// payload, which later fragments extend in place.
//
// Fragments 1..255 lead a message in order (255 is followed by 1), fragment 0 ends it (or is a
// whole message on its own). A fragment out of sequence drops the message being assembled. The
// peer's fragments are bounded per connection: a message whose bytes would pass
// net_max_message_size, or which would hold more than kMaxPendingFragments fragments, is dropped
// (logged) and the next fragment number starts at 1 again.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Adds the payload of `packet` (a NetPacketRecord, its type-2 byte the fragment number) to the
// message that `connection` (ConnectionMessageFields) assembles. True when the message is complete
// in the connection's reassembly buffer (fragment 0), which its caller then takes over.
bool FragmentReassemblyAdd(uint32_t connection, uint32_t packet);
// The connection layer's name of the same operation.
inline constexpr auto ReassembleFragment = &FragmentReassemblyAdd;

}  // namespace tavo::online::serialisation
