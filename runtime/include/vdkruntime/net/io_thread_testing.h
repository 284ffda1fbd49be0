// Test seam of the network layer's I/O thread, which finishes pending overlapped transfers.
#pragma once

#include <functional>

#include <poll.h>

namespace vdk::net {

// Replaces the poll each round of the I/O thread makes (empty: the host's poll). The thread calls
// it with its entries (the first is the layer's wake-up, then one per pending transfer in the
// order the transfers were started, of those it watches) and a time-out: -1, or the milliseconds
// until a transfer nobody has waited on yet is watched; it may report any entries ready
// that a host poll might, e.g. only some of one socket's entries, as when a datagram lands while
// the host's poll walks them. Takes effect from the thread's next round.
using IoPoll = std::function<int(pollfd* entries, nfds_t count, int timeout_ms)>;
void SetIoPollForTesting(IoPoll poll);

}  // namespace vdk::net
