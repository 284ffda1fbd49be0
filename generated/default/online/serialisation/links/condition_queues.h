// The network condition queues (serialisation_links_records.h): a bandwidth queue that holds
// each packet until the simulated link has sent the ones before it, and a latency and loss queue
// that drops packets at the loss probability and holds the rest for the latency plus a random
// jitter; a queue pair (the datagram socket's packet delay line, strings/events/packet_delay_line.h)
// is one of each on the same link conditions. Due packets are taken out through the queues'
// slots by the delay line.
//
// Class tables (the base first, then each variant): slot 0 the deleting destructor (flags bit 0
// frees the queue, category 3), 1 the enqueue (queue, addressed object, u64 time; none in the
// base), 2 the front is due (queue, u64 now) -> bool, 3 the front's addressed object (result,
// queue, u64 now), 4 the front taken out (queue, the copy the caller peeked).
//
// The link conditions block (LinkConditionsRecord) is the network host's: three words the queues
// do not read, then bandwidth (bits per second; 0xFFFFFFFF, that is -1, unlimited), latency
// (signed ms), jitter (ms) and the loss probability (a float, 0 to 1). Both enqueue operations
// read these four fields at those places.
//
// Random draws (loss, jitter) come from the framework's process-wide generator, whose every draw
// is serialised (core_runtime/numbers/global_random.h). The queues take no lock of their own:
// the socket's owner serialises its queues.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

inline constexpr vdk::own::Block kLinkMethods = MethodRun(48, MethodGroup::kPacketsAndMeters);

inline constexpr vdk::guest::Entry<kLinkMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteDelayedPacketQueueEntry;
inline constexpr vdk::guest::Entry<kLinkMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kDeleteBandwidthQueueEntry;
inline constexpr vdk::guest::Entry<kLinkMethods.Address(2), uint32_t(uint32_t, uint32_t)>
    kDeleteLatencyLossQueueEntry;
inline constexpr vdk::guest::Entry<kLinkMethods.Address(3), void(uint32_t, uint32_t, uint64_t)>
    kEnqueueThroughBandwidthEntry;
inline constexpr vdk::guest::Entry<kLinkMethods.Address(4), void(uint32_t, uint32_t, uint64_t)>
    kEnqueueWithLatencyLossEntry;
inline constexpr vdk::guest::Entry<kLinkMethods.Address(5), uint32_t(uint32_t, uint64_t)>
    kQueueFrontDueEntry;
inline constexpr vdk::guest::Entry<kLinkMethods.Address(6), void(uint32_t, uint32_t, uint64_t)>
    kQueuePeekFrontEntry;
inline constexpr vdk::guest::Entry<kLinkMethods.Address(7), void(uint32_t, uint32_t)>
    kQueuePopEntry;

inline constexpr uint32_t kQueueEnqueueSlot = 1;

uint32_t DelayedPacketQueueTable();
uint32_t BandwidthQueueTable();
uint32_t LatencyLossQueueTable();

// The base: its class and an empty delivery queue. Returns the queue.
uint32_t ConstructDelayedPacketQueue(uint32_t queue);
// The base part, the class, the conditions (not owned) and free-at = `start`.
uint32_t ConstructBandwidthQueue(uint32_t queue, uint32_t conditions, uint64_t start);
uint32_t ConstructLatencyLossQueue(uint32_t queue, uint32_t conditions);
// The base class, then every waiting entry's reference given up and every node (and the head)
// given back.
void DestroyDelayedPacketQueue(uint32_t queue);
// The variants' destructors: the class's own table, then DestroyDelayedPacketQueue (the block is
// not freed). Other names: BandwidthQueueDestroy, LossLatencyQueueDestroy.
void DestroyBandwidthQueue(uint32_t queue);
void DestroyLatencyLossQueue(uint32_t queue);
inline constexpr auto BandwidthQueueDestroy = &DestroyBandwidthQueue;
inline constexpr auto LossLatencyQueueDestroy = &DestroyLatencyLossQueue;
// Each class's own table restored, DestroyDelayedPacketQueue, then the queue freed (category 3)
// when bit 0 of `flags` is set. Return the queue.
uint32_t DeleteDelayedPacketQueue(uint32_t queue, uint32_t flags);
uint32_t DeleteBandwidthQueue(uint32_t queue, uint32_t flags);
uint32_t DeleteLatencyLossQueue(uint32_t queue, uint32_t flags);

// The bandwidth stage: free-at = max(free-at, time); the entry inserted due at free-at; with a
// limited bandwidth free-at advances by the packet's transmission time, (size x 8000) / bandwidth
// ms (the size cut to the buffer's capacity and stored, the product in 64 bits). A bandwidth of 0
// is refused: the packet is not queued (logged once per framework generation); so is every packet
// of a queue whose conditions do not lie in guest memory (both stages).
void EnqueueThroughBandwidth(uint32_t queue, uint32_t entry, uint64_t time);
// The delay and loss stage: a draw below the loss probability (r x K for a 16-bit draw r) drops
// the packet; else it is due at time + latency (signed; 0 when a negative latency passes the
// time) + a jitter draw below `jitter` when that is not 0.
void EnqueueWithLatencyLoss(uint32_t queue, uint32_t entry, uint64_t time);
// The other names of the two enqueue operations.
inline constexpr auto BandwidthQueueSubmit = &EnqueueThroughBandwidth;
inline constexpr auto LossLatencyQueueSubmit = &EnqueueWithLatencyLoss;

// Slots 2 to 4 of every queue: DeliveryQueueFrontDue, DeliveryQueuePeekFront and
// DeliveryQueuePopFront on the queue's list (`now` and the peeked copy are not read).
uint32_t QueueFrontDue(uint32_t queue, uint64_t now);
void QueuePeekFront(uint32_t result, uint32_t queue, uint64_t now);
void QueuePop(uint32_t queue, uint32_t entry);

// The queue pair on `conditions`: the bandwidth queue (free-at the current framework time), then
// the latency and loss queue behind it. Alias: QueuePairInit (returns the pair).
void ConstructLinkQueuePair(uint32_t pair, uint32_t conditions);
uint32_t QueuePairInit(uint32_t pair, uint32_t conditions);
// The pair torn down member by member: the latency and loss queue, then the bandwidth queue, each
// with its own table restored and DestroyDelayedPacketQueue. Alias: QueuePairDestroy.
void DestroyLinkQueuePair(uint32_t pair);
inline constexpr auto QueuePairDestroy = &DestroyLinkQueuePair;

}  // namespace tavo::online::serialisation
