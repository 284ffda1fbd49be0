// A list of objects to tell, drained front first: a transport stream's notification list (each
// element a connection, told through its stream-notice slot) and a packet channel's attached
// objects (packet_channel_tables.h) are drained the same way.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo::online::connections {

// While `list` (a strings::LinkedList of 32-bit elements) holds a node: `notify(element)` for a
// first element that is not 0, then the first node (read again after the call: the notice may
// have changed the list) unlinked and given back (category 7) when it is still the one told; a
// notice that took its own entry out leaves the next to be told. At most 2^20 rounds, so notices
// that keep adding others end the drain (logged with `owner`); a damaged list ends it too. No
// lock of its own.
void DrainNoticeList(uint32_t list, uint32_t owner, const std::function<void(uint32_t)>& notify);

// Under the master lock, the stream's notification list drained: each connection it names told
// (the connection's stream-notice slot), each node given back. A stream whose list has no head
// node does nothing. Also the second step of the stream's upkeep.
void DrainStreamNotifications(uint32_t stream);

// Under the master lock, every entry of the stream's notification list naming `connection` taken
// out (its node given back): a connection that goes is never told afterwards. At most the list's
// count of nodes is visited.
void ForgetStreamNotices(uint32_t stream, uint32_t connection);

}  // namespace tavo::online::connections
