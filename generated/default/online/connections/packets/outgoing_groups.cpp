// The manager's pending-send list of outgoing packet groups.
#include "online/connections/packets/outgoing_groups.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/packets/packet_grouping.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {

// Maintains outgoing packet groups and the pending list that holds them, from queueing a packet to
// clearing the whole list. Packets enter a group through AppendToOutgoingGroup and leave through
// TakeFirstFromGroup, and these two keep the links, the count and the packet's queued flag in
// step. Neither touches the reference count: a take hands the group's reference to its caller,
// which DropFirstFromGroup releases and MovePacketGroup passes on to the destination group.
void AppendToOutgoingGroup(uint32_t group, uint32_t packet) {
  vdk::guest::Enter<"AppendToOutgoingGroup">();
  using vdk::guest::At;
  OutgoingPacketGroup& record = At<OutgoingPacketGroup>(group);
  core_runtime::NetPacketRecord& added = At<TransportPacketRecord>(packet).plain;
  added.word0 = 0;
  if (record.count == 0 || record.first == 0) {
    record.first = packet;
    added.word1 = 0;
    record.count = 0;
  } else {
    At<TransportPacketRecord>(record.last).plain.word0 = packet;
    added.word1 = uint32_t{record.last};
  }
  record.last = packet;
  record.count = record.count + 1;
  // Stays set until TakeFirstFromGroup clears it; PacketIsQueued reads nothing else, so it answers
  // without searching any group.
  added.queued = 1;
}

void NotifyPacketRemoved(uint32_t packet) {
  vdk::guest::Enter<"NotifyPacketRemoved">();
  vdk::guest::At<TransportPacketRecord>(packet).plain.word2 = kPacketDropped;
}

bool DropFirstFromGroup(uint32_t group) {
  vdk::guest::Enter<"DropFirstFromGroup">();
  const uint32_t packet = TakeFirstFromGroup(group);
  if (packet == 0) return false;
  // Marked while the group's former reference still keeps the record alive; the release may end
  // it.
  NotifyPacketRemoved(packet);
  foundation::RefCountedReleaseCall(packet);
  return true;
}

bool QueueOutgoingPacket(uint32_t pending, uint32_t packet) {
  vdk::guest::Enter<"QueueOutgoingPacket">();
  using vdk::guest::At;
  // The first fitting group from the front wins, and the append happens inside the walk, so
  // nothing is left to do once a node is returned.
  const uint32_t taken = strings::FindNodeInList(pending, [&](uint32_t node) {
    const uint32_t group = node + strings::kListElement;
    if (!PacketFitsGroup(group, packet)) return false;
    AppendToOutgoingGroup(group, packet);
    return true;
  });
  if (taken != 0) return true;
  const strings::LinkedList& list = At<strings::LinkedList>(pending);
  if (list.size >= kOutgoingGroupLimit) return false;
  vdk::guest::StackLocal<OutgoingPacketGroup> empty;
  const uint32_t node = collections::ContainerListInsert(pending, list.head, empty.address(),
                                                         sizeof(OutgoingPacketGroup));
  // No group has been linked to the packet yet, so on failure its reference is still the caller's.
  if (node == 0) return false;
  AppendToOutgoingGroup(node + strings::kListElement, packet);
  return true;
}

// Compares with the group's first packet only, which stands for the whole group. An empty group
// never fits, and the test for 0 comes first because the later calls need a real packet.
bool PacketFitsGroup(uint32_t group, uint32_t packet) {
  const uint32_t first = vdk::guest::At<OutgoingPacketGroup>(group).first;
  return first != 0 && IsPacketGroupable(first) && CanShareDatagram(first, packet);
}

bool PacketIsQueued(uint32_t packet) {
  return vdk::guest::At<TransportPacketRecord>(packet).plain.queued != 0;
}

// Returns the packet with its links and queued flag cleared, or 0 for an empty group, whose count
// and last are then reset too.
uint32_t TakeFirstFromGroup(uint32_t group) {
  vdk::guest::Enter<"TakeFirstFromGroup">();
  using vdk::guest::At;
  OutgoingPacketGroup& record = At<OutgoingPacketGroup>(group);
  const uint32_t packet = record.first;
  if (packet == 0) {
    record.count = 0;
    record.last = 0;
    return 0;
  }
  core_runtime::NetPacketRecord& taken = At<TransportPacketRecord>(packet).plain;
  const uint32_t next = taken.word0;
  record.first = next;
  // The new first packet must have no previous link, or it would still name the packet just taken.
  if (next != 0) At<TransportPacketRecord>(next).plain.word1 = 0;
  // A count already at 0 stays there instead of wrapping to 0xFFFFFFFF.
  record.count = record.count == 0 ? 0 : record.count - 1;
  // The end of the links overrides the count: if it said 3 but no next packet exists, the group
  // still ends up empty with count 0.
  if (next == 0) {
    record.last = 0;
    record.count = 0;
  }
  taken.word0 = 0;
  taken.word1 = 0;
  taken.queued = 0;
  return packet;
}

// Moves packets front to back, so order is kept: X in the destination and A, B in the source give
// X, A, B and an empty source.
void MovePacketGroup(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"MovePacketGroup">();
  using vdk::guest::At;
  // Moving a group onto itself would only rotate its packets back into the same order.
  if (destination == source) return;
  // At most the source's count: a group whose links close into a loop ends the move.
  for (uint32_t left = At<OutgoingPacketGroup>(source).count; left != 0; --left) {
    const uint32_t packet = TakeFirstFromGroup(source);
    if (packet == 0) break;
    AppendToOutgoingGroup(destination, packet);
  }
}

// Each erase is followed by a new walk from the start, so no walk continues from an erased node.
void EraseEmptyGroups(uint32_t list) {
  vdk::guest::Enter<"EraseEmptyGroups">();
  using vdk::guest::At;
  // One walk finds each empty group; the erase happens after the walk has moved past the node.
  for (;;) {
    const uint32_t empty = strings::FindNodeInList(list, [](uint32_t node) {
      return At<OutgoingPacketGroup>(node + strings::kListElement).count == 0;
    });
    if (empty == 0) return;
    // Without this exit the next walk would find the same node again and the loop would never end.
    if (collections::ContainerListErase(list, empty) == empty) return;  // refused: damaged list
  }
}

// Drops the packets before the nodes go, because the groups inside the nodes are what lead to the
// packets and their references.
void ClearGroupList(uint32_t list) {
  vdk::guest::Enter<"ClearGroupList">();
  using vdk::guest::At;
  strings::FindNodeInList(list, [](uint32_t node) {
    const uint32_t group = node + strings::kListElement;
    for (uint32_t left = At<OutgoingPacketGroup>(group).count; left != 0; --left) {
      if (!DropFirstFromGroup(group)) break;
    }
    // Returning false keeps the walk going, so every group is emptied rather than just the first.
    return false;
  });
  collections::ContainerListClear(list);
}

}  // namespace tavo::online::connections
