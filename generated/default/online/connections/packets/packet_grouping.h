// When a queued transport packet is sent, and which packets may share a datagram: the stream
// type's coarse clock (the settings entry's period at +28 and coarse time at +32, released in
// quanta instead of at every tick) and the grouping tests on the type's packing byte.
#pragma once

#include <cstdint>
#include <optional>

namespace tavo::online::connections {

// Offset of the coarse clock {period: signed 32-bit milliseconds, time: u64} in a settings entry.
inline constexpr uint32_t kCoarseClockOffset = 28;

// Under the master lock: the coarse time becomes the framework time when that has moved on from
// it by more than the period (a signed 64-bit difference against the sign-extended period, so a
// clock set back never moves it back). `clock` is the entry's coarse-clock pair.
void CoarseClockRefresh(uint32_t clock);
// CoarseClockRefresh, then the coarse time, under the master lock. Also `ReadCoarseClock`.
uint64_t CoarseClockRead(uint32_t clock);
// The same at a time the caller read.
uint64_t CoarseClockReadAt(uint32_t clock, uint64_t now);

// True when the packet is not of type 7 and its stream type packs.
bool IsPacketGroupable(uint32_t packet);
// True when `packet` is groupable and has the IPv4 address, port and socket key of `other`.
// Also `PacketFitsGroup` with the group's first packet as `other`.
bool CanShareDatagram(uint32_t other, uint32_t packet);
// True for type 7, for an urgent packet (send now), and otherwise once its stream type's coarse
// time has reached the packet's due time (its second time stamp).
bool IsPacketDue(uint32_t packet);
// The same with the coarse clock brought up to `now` (none: a reading of the framework clock).
bool IsPacketDueAt(uint32_t packet, std::optional<uint64_t> now);

}  // namespace tavo::online::connections
