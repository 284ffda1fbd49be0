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

// Queues a packet whose reference the caller has taken for the queue, under the master lock: into
// the first group, from the front, whose first packet is groupable and may share a datagram with
// it, else into a new group at the end. Only a group led by a groupable packet takes more, so a
// packet without a length (which runs to its datagram's end) is never followed by another. False, the list and the packet unchanged (the reference still the caller's), when a
// new group is needed and the list is full or its node cannot be had.
bool QueueOutgoingPacket(uint32_t pending, uint32_t packet);

}  // namespace tavo::online::connections
