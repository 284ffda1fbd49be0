// The manager's pending-send list of outgoing packet groups.
#include "online/connections/outgoing_groups.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/connections/connections_transport_records.h"
#include "online/connections/packet_grouping.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/container_walks.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {

// Keeps outgoing packets in doubly linked groups threaded through the packets' own link words,
// with 0 ending the chain in either direction. QueueOutgoingPacket walks the pending list and has
// AppendToOutgoingGroup link the packet into a matching group or a newly inserted one.
// DropFromOutgoingGroup runs the other way: unlink, mark as dropped, release. Linking and
// unlinking leave the reference count alone, so a queued packet's reference stays with the group
// until the drop releases it.
void AppendToOutgoingGroup(uint32_t group, uint32_t packet) {
  vdk::guest::Enter<"AppendToOutgoingGroup">();
  using vdk::guest::At;
  OutgoingPacketGroup& record = At<OutgoingPacketGroup>(group);
  core_runtime::NetPacketRecord& added = At<TransportPacketRecord>(packet).plain;
  added.word0 = 0;
  if (record.count == 0 || record.first == 0) {
    record.first = packet;
    added.word1 = 0;
    // Clears a count left over when only first was 0, so the increment below gives 1.
    record.count = 0;
  } else {
    // The old last packet is linked forward before last is overwritten. Appending C to A, B sets
    // B.word0 to C and C.word1 to B, and the count becomes 3.
    At<TransportPacketRecord>(record.last).plain.word0 = packet;
    added.word1 = uint32_t{record.last};
  }
  record.last = packet;
  record.count = record.count + 1;
}

// Removes a packet from any position without walking the group, using the packet's own links. All
// checks come before the first write, so false leaves group and packet unchanged.
bool UnlinkFromOutgoingGroup(uint32_t group, uint32_t packet) {
  vdk::guest::Enter<"UnlinkFromOutgoingGroup">();
  using vdk::guest::At;
  OutgoingPacketGroup& record = At<OutgoingPacketGroup>(group);
  if (record.count == 0 || record.first == 0 || !vdk::guest::Holds<TransportPacketRecord>(packet)) {
    return false;
  }
  core_runtime::NetPacketRecord& taken = At<TransportPacketRecord>(packet).plain;
  const uint32_t next = taken.word0;
  const uint32_t previous = taken.word1;
  // The neighbours (or the group's ends) must name the packet before anything is relinked.
  if ((previous != 0 && !vdk::guest::Holds<TransportPacketRecord>(previous)) ||
      (next != 0 && !vdk::guest::Holds<TransportPacketRecord>(next))) {
    return false;
  }
  // A packet unlinked earlier has both link words 0 but is no longer the group's first, so a
  // second unlink stops at this test.
  const bool first_ok = previous == 0 ? record.first == packet
                                      : At<TransportPacketRecord>(previous).plain.word0 == packet;
  const bool last_ok =
      next == 0 ? record.last == packet : At<TransportPacketRecord>(next).plain.word1 == packet;
  if (!first_ok || !last_ok) return false;
  // Taking B out of A, B, C joins A and C and leaves both ends alone; taking out a lone packet
  // sets first and last to 0.
  if (previous == 0) {
    record.first = next;
  } else {
    At<TransportPacketRecord>(previous).plain.word0 = next;
  }
  if (next == 0) {
    record.last = previous;
  } else {
    At<TransportPacketRecord>(next).plain.word1 = previous;
  }
  record.count = record.count - 1;
  taken.word0 = 0;
  taken.word1 = 0;
  return true;
}

void NotifyPacketRemoved(uint32_t packet) {
  vdk::guest::Enter<"NotifyPacketRemoved">();
  vdk::guest::At<TransportPacketRecord>(packet).plain.word2 = kPacketDropped;
}

bool DropFromOutgoingGroup(uint32_t group, uint32_t packet) {
  vdk::guest::Enter<"DropFromOutgoingGroup">();
  if (!UnlinkFromOutgoingGroup(group, packet)) return false;
  // The mark is written before the release, since that may be the last reference and the record
  // may not outlive it.
  NotifyPacketRemoved(packet);
  foundation::RefCountedReleaseCall(packet);
  return true;
}

bool QueueOutgoingPacket(uint32_t pending, uint32_t packet) {
  vdk::guest::Enter<"QueueOutgoingPacket">();
  using vdk::guest::At;
  // The callback appends as well as tests, so a nonzero result means the packet is already queued.
  const uint32_t taken = strings::FindNodeInList(pending, [&](uint32_t node) {
    const uint32_t group = node + strings::kListElement;
    const uint32_t first = At<OutgoingPacketGroup>(group).first;
    if (first == 0 || !IsPacketGroupable(first) || !CanShareDatagram(first, packet)) return false;
    AppendToOutgoingGroup(group, packet);
    return true;
  });
  if (taken != 0) return true;
  const strings::LinkedList& list = At<strings::LinkedList>(pending);
  // Reached only when no group took the packet, so a full list still accepts packets into its
  // existing groups.
  if (list.size >= kOutgoingGroupLimit) return false;
  vdk::guest::StackLocal<OutgoingPacketGroup> empty;
  const uint32_t node = collections::ContainerListInsert(pending, list.head, empty.address(),
                                                         sizeof(OutgoingPacketGroup));
  if (node == 0) return false;
  AppendToOutgoingGroup(node + strings::kListElement, packet);
  return true;
}

}  // namespace tavo::online::connections
