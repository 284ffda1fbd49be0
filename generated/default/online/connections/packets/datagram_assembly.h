// Outgoing datagram assembly: the due packets of one outgoing packet group (outgoing_groups.h)
// packed into one datagram within a byte budget, the optional two-byte length header with the
// trailing packets behind the ordinary ones, the sent-traffic meters, the test whether a packet
// may follow another in a datagram, and the per-connection send throttle with hysteresis.
//
// Wire form with the length header: bytes 0..1 (little-endian) the length of the packed packets
// that follow them in queue order, then the trailing packets (type-and-flags bit 0x80) in queue
// order, outside that length (the header is written before they are appended). Without it: the
// packed packets only, trailing ones in place like any other.
#pragma once

#include <cstdint>
#include <optional>

namespace tavo::online::connections {

// Meters of the manager's statistics block the assembly counts in (sent bits and datagrams).
inline constexpr uint32_t kSentBitsMeter = 0;
inline constexpr uint32_t kSentDatagramsMeter = 2;
// Bytes of the length header in front of a datagram.
inline constexpr uint32_t kDatagramLengthHeaderBytes = 2;
// Offsets of the throttle marks in a stream type's settings entry (u32 each, 0 by default).
inline constexpr uint32_t kHighWaterMarkOffset = 80;
inline constexpr uint32_t kLowWaterMarkOffset = 84;

// How a datagram is assembled: the length header on or off, the most bytes it may take, the
// guest address of the manager's first RateMeterRecord of its block (0: none), a PooledBuffer
// to build the datagram in instead of a new one (0: a new one), emptied first and returned with
// one more reference, and the time at which the meters count and the first packet's due test
// reads its stream type's coarse clock (none: a reading of the framework clock). A caller passes
// a buffer only while it holds its one reference, so bytes that a consumer of an earlier datagram
// still holds are never written again.
struct DatagramAssembly {
  bool length_header;
  uint32_t budget;
  uint32_t meters;
  uint32_t into = 0;
  std::optional<uint64_t> now{};
  // A rate meter counting 1 for this attempt, built or not (0: none); with a datagram it counts
  // at the same time and under the same lock as the two sent-traffic meters.
  uint32_t attempt_meter = 0;
};

// Packs the group's packets from its front while the first is due and the datagram stays within
// the budget: each packed packet is taken off the group and its reference released. Returns a
// new PooledBuffer (or the assembly's `into`) holding the datagram (one reference, the caller's),
// counted in the meters as (size + 28) x 8 bits and one datagram; 0, the group unchanged, when the
// first packet is not due or no buffer can be had. A packet that alone exceeds the budget stays
// first (with the header: a 2-byte datagram of zeros). A packet that cannot be encoded is taken off
// the group and dropped (logged), so it cannot block the group. Also `BuildOutgoingDatagram`.
uint32_t BuildGroupDatagram(uint32_t group, DatagramAssembly assembly);
inline constexpr auto BuildOutgoingDatagram = &BuildGroupDatagram;

// True when `packet` may be packed after `previous`: a groupable packet when it may share the
// datagram with `previous`, any other packet when `previous` is not groupable.
bool MayFollowInDatagram(uint32_t packet, uint32_t previous);

// The throttle flag (a byte at `flag`) of a connection of stream type `type` with `queued`
// packets: clear when the type's high-water mark is 0 (or it has no settings); else set at or above the high-water
// mark, cleared at or below the low-water mark, kept in between.
void UpdateSendThrottle(uint32_t type, uint32_t queued, uint32_t flag);

}  // namespace tavo::online::connections
