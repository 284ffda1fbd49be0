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

// The timed form the connection layer uses: a peer that stops sending in the middle of a message
// must not hold its fragments for the connection's life. `now` is the fragment's arrival (framework
// milliseconds). An unfinished message whose last fragment came more than `timeout_ms` before
// `now` is first dropped (DropStaleReassembly); then FragmentReassemblyAdd, and the arrival is
// kept while a message stays unfinished.
bool FragmentReassemblyAddAt(uint32_t connection, uint32_t packet, uint64_t now,
                             uint32_t timeout_ms);
// Drops the unfinished message of `connection` (its buffer released once, the next fragment
// number back to 1, logged) when its last fragment came more than `timeout_ms` before `now`.
// True when one was dropped. The connection's keep-alive tick calls it (through its user) so that
// a message whose last fragment never comes goes even when nothing more arrives.
bool DropStaleReassembly(uint32_t connection, uint64_t now, uint32_t timeout_ms);

}  // namespace tavo::online::serialisation
