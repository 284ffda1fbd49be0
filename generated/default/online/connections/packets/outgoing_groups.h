// The manager's pending-send list: a linked list (strings/strings_container_records.h) whose
// elements are outgoing packet groups (connections_transport_records.h), each the packets one
// datagram will carry, linked through their link words.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The most groups the pending-send list holds.
inline constexpr uint32_t kOutgoingGroupLimit = 0x0FFFFFFE;

// Appends `packet` to the group at `group`: first when the group is empty, else behind its last
// packet (the last's next link, the packet's previous link); the count goes up by one.
void AppendToOutgoingGroup(uint32_t group, uint32_t packet);

// The removal notification of a packet taken off the send path without being sent: its drop
// marker (the record's third link word) set to 1. The packet classes have no slot for it (their
// slots after Release are the accessors), so the notice is this mark, which a packet still
// referenced elsewhere keeps.
void NotifyPacketRemoved(uint32_t packet);
inline constexpr uint32_t kPacketDropped = 1;

// The group's first packet taken off (TakeFirstFromGroup), given its removal notification and
// the group's reference released: true; false for an empty group.
bool DropFirstFromGroup(uint32_t group);

// Queues a packet whose reference the caller has taken for the queue, under the master lock: into
// the first group, from the front, whose first packet is groupable and may share a datagram with
// it, else into a new group at the end. Only a group led by a groupable packet takes more, so a
// packet without a length (which runs to its datagram's end) is never followed by another. False,
// the list and the packet unchanged (the reference still the caller's), when a new group is needed
// and the list is full or its node cannot be had.
bool QueueOutgoingPacket(uint32_t pending, uint32_t packet);
// True when the group may take `packet`: its first packet is groupable and may share a datagram
// with it. Also `PacketFitsGroup`.
bool PacketFitsGroup(uint32_t group, uint32_t packet);
// True while the packet is in a group (its queued byte, set by every append and cleared when it
// is taken off): a packet sent again while it waits is not queued twice.
bool PacketIsQueued(uint32_t packet);
// Takes the group's first packet off (its next becomes first, the count goes down by one, the
// packet's links and queued byte are cleared) and returns it with the group's reference, now the
// caller's; 0 for an empty group.
uint32_t TakeFirstFromGroup(uint32_t group);
// Moves every packet of `source`, in order, to the end of `destination`; both counts follow.
// Nothing when the two are one group or the source is empty.
void MovePacketGroup(uint32_t destination, uint32_t source);
// Erases every group of the list whose count is 0.
void EraseEmptyGroups(uint32_t list);
// Erases every group of the list; packets still in one are dropped (DropFirstFromGroup).
void ClearGroupList(uint32_t list);

}  // namespace tavo::online::connections
