// The sequence window: its map of outstanding packets, the send cursor and the queries.
#include "online/connections/stream_tables/sequence_window.h"

#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/sequence_map.h"
#include "online/strings/containers/sequence_map_records.h"

namespace tavo::online::connections {
namespace {

using core_runtime::NetPacketRecord;
using core_runtime::SequenceDistanceOf;
using vdk::guest::At;


// The numbers from the oldest to the next may span at most this many less one.
inline constexpr uint16_t kMostOutstandingSpan = 0x8000;

SequenceWindow& Window(uint32_t window) {
  return At<SequenceWindow>(window);
}

// The tree helpers take guest addresses rather than references, so the map is named by its address
// inside the window record.
uint32_t EntriesOf(uint32_t window) {
  return window + static_cast<uint32_t>(offsetof(SequenceWindow, entries));
}

// AddToWindow counts by this test and RemoveFromWindow uncounts by it, so type2_count stays right
// only while a packet keeps its type during its stay in the window.
bool IsDataPacket(uint32_t packet) {
  return (At<NetPacketRecord>(packet).type_flags & core_runtime::kPacketTypeMask) == 2;
}

strings::SequenceMapElement& ElementOf(uint32_t node) {
  return At<strings::SequenceMapElement>(strings::TreeElement(node));
}

// The cursor is less than the window size past the oldest (in wrap-around distance).
bool CursorInsideWindow(const SequenceWindow& record) {
  // The size is widened to a signed 32-bit value to match the distance. With oldest 0xFFFE and
  // size 4, cursor 0x0001 is 3 past the oldest and inside, while 0x0002 is 4 past it and outside.
  return SequenceDistanceOf(record.send_cursor, record.oldest) < int32_t{record.window_size};
}

// The head node's left link leads to the lowest entry. An unreadable head gives 0, which
// WindowWalk::Next takes as the end.
uint32_t FirstNode(uint32_t map) {
  const uint32_t head = strings::TreeEnd(map);
  return vdk::guest::Holds<strings::TreeNode>(head) ? At<strings::TreeNode>(head).left.get() : 0;
}

}  // namespace

// Takes no master lock, unlike the operations below, so the window must not be shared before this
// returns. Equal next number and oldest is how an empty window is recognised.
bool ConstructSequenceWindow(uint32_t window, uint16_t window_size) {
  vdk::guest::Enter<"ConstructSequenceWindow">();
  SequenceWindow& record = Window(window);
  record.entries.head = 0;
  record.entries.size = 0;
  record.window_size = window_size;
  record.next_number = 1;
  record.send_cursor = 1;
  record.oldest = 1;
  record.type2_count = 0;
  return collections::ContainerTreeInit(EntriesOf(window));
}

bool AddToWindow(uint32_t window, uint32_t packet) {
  vdk::guest::Enter<"AddToWindow">();
  const MasterLockScope master;
  SequenceWindow& record = Window(window);
  const uint16_t number = record.next_number;
  // The wrap-around order holds only while the numbers outstanding span less than half the
  // numbers: a peer that never acknowledges must not push the window past it.
  if (static_cast<uint16_t>(number - record.oldest) >= kMostOutstandingSpan) {
    // With oldest 1, number 0x8000 spans 0x7FFF and is accepted, while 0x8001 spans 0x8000 and is
    // refused. The cast keeps the span right over the wrap: oldest 0xFFF0 and number 0x0010 give
    // 0x20.
    VDK_LOG_ERROR(foundation::OnlineLog(), "sequence window {:#x}: {:#x} numbers outstanding",
                  window, static_cast<uint16_t>(number - record.oldest));
    return false;
  }
  const uint32_t map = EntriesOf(window);
  // A number still outstanding after a whole turn of the numbers: storing over it would lose its
  // packet's reference.
  if (strings::SequenceMapFind(map, number) != strings::TreeEnd(map)) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "sequence window {:#x}: number {:#x} still taken",
                  window, number);
    return false;
  }
  // The map entry is made before the packet is touched, so a refusal here leaves no reference,
  // count or stamped number to undo.
  const uint32_t value = strings::SequenceMapSubscript(map, number);
  if (value == 0) return false;
  foundation::RefCountedAddRefCall(packet);
  if (IsDataPacket(packet)) record.type2_count = record.type2_count + 1;
  At<vdk::be_u32>(value) = packet;
  At<NetPacketRecord>(packet).sequence = number;
  // Wraps from 0xFFFF to 0, and 0 is then handed out like any other number.
  record.next_number = static_cast<uint16_t>(number + 1);
  return true;
}

void RemoveFromWindow(uint32_t window, uint32_t number_address) {
  vdk::guest::Enter<"RemoveFromWindow">();
  const MasterLockScope master;
  SequenceWindow& record = Window(window);
  // Copied before anything changes, so the number stays usable even if its address lies in the
  // packet released at the end.
  const uint16_t number = At<vdk::be_u16>(number_address);
  const uint32_t map = EntriesOf(window);
  const uint32_t node = strings::SequenceMapFind(map, number);
  if (node == strings::TreeEnd(map)) return;
  const uint32_t packet = ElementOf(node).value;
  // The following entry and its number must be read before the erase, since the node's links go
  // with it.
  const uint32_t after = collections::ContainerTreeNext(map, node);
  const bool last = after == strings::TreeEnd(map) || after == 0;
  const uint16_t after_number = last ? uint16_t{0} : ElementOf(after).key.get();
  collections::ContainerTreeErase(map, node);
  // With entries 5, 6 and 8 and next number 9, removing 5 makes the oldest 6. If 6 goes first, the
  // oldest stays 5, and removing 5 then makes it 8. Removing the last entry, 8, makes it 9, which
  // marks the window empty.
  if (number == record.oldest) record.oldest = last ? record.next_number.get() : after_number;
  if (packet != 0 && IsDataPacket(packet) && record.type2_count != 0) {
    record.type2_count = record.type2_count - 1;
  }
  // Released last because the type test above still reads the packet, and this may be its final
  // reference.
  if (packet != 0) foundation::RefCountedReleaseCall(packet);
}

uint32_t TakeNextToSend(uint32_t window) {
  vdk::guest::Enter<"TakeNextToSend">();
  const MasterLockScope master;
  SequenceWindow& record = Window(window);
  const uint32_t map = EntriesOf(window);
  // A number removed before it was handed out (an acknowledgement of a packet never sent) would
  // stop the cursor for good: the cursor steps over numbers no longer in the window, up to the
  // next number. At most one turn of the numbers.
  for (uint32_t steps = 0; steps <= 0xFFFF && record.send_cursor != record.next_number; ++steps) {
    // Checked again on each step, since stepping over a gap also brings the cursor nearer the
    // limit. With oldest 1, size 2 and next number 5, packets 1 and 2 are handed out, then the
    // result is 0 until 1 is removed and the oldest becomes 2.
    if (!CursorInsideWindow(record)) return 0;
    const uint32_t node = strings::SequenceMapFind(map, record.send_cursor);
    record.send_cursor = static_cast<uint16_t>(record.send_cursor + 1);
    // The packet is borrowed from the window: a caller that keeps it past its removal needs its
    // own reference.
    if (node != strings::TreeEnd(map)) return ElementOf(node).value;
  }
  return 0;
}

// Looks at numbers, not entries: when the numbers left before the next one were all removed
// unsent, this is true and TakeNextToSend still returns 0.
bool CanSendFromWindow(uint32_t window) {
  vdk::guest::Enter<"CanSendFromWindow">();
  const MasterLockScope master;
  const SequenceWindow& record = Window(window);
  return CursorInsideWindow(record) && record.send_cursor != record.next_number;
}

uint32_t FindInWindow(uint32_t window, uint32_t number_address) {
  vdk::guest::Enter<"FindInWindow">();
  const MasterLockScope master;
  const uint32_t map = EntriesOf(window);
  const uint32_t node = strings::SequenceMapFind(map, At<vdk::be_u16>(number_address));
  return node == strings::TreeEnd(map) ? 0 : ElementOf(node).value.get();
}

void ReleaseWindow(uint32_t window) {
  vdk::guest::Enter<"ReleaseWindow">();
  const MasterLockScope master;
  // The map stores plain addresses, so each packet's reference has to be released here as its
  // element is cleared.
  collections::ContainerTreeClear(EntriesOf(window), [](uint32_t element) {
    const uint32_t packet = At<strings::SequenceMapElement>(element).value;
    if (packet != 0) foundation::RefCountedReleaseCall(packet);
  });
  SequenceWindow& record = Window(window);
  // The next number is kept, so numbers go on from where they were: oldest 5, cursor 7 and next 9
  // become 9, 9 and 9.
  record.send_cursor = record.next_number;
  record.oldest = record.next_number;
  record.type2_count = 0;
}

uint32_t GetWindowType2Count(uint32_t window) {
  vdk::guest::Enter<"GetWindowType2Count">();
  const MasterLockScope master;
  return Window(window).type2_count;
}

bool HasWindowType2Entries(uint32_t window) {
  vdk::guest::Enter<"HasWindowType2Entries">();
  const MasterLockScope master;
  return Window(window).type2_count != 0;
}

bool SendWindowAllAcknowledged(uint32_t window) {
  vdk::guest::Enter<"SendWindowAllAcknowledged">();
  const MasterLockScope master;
  const SequenceWindow& record = Window(window);
  // Equality cannot come from a full turn of the numbers, because AddToWindow stops at a span of
  // 0x8000.
  return record.next_number == record.oldest;
}

bool AddConnectionUser(uint32_t /*owner*/, uint32_t connection) {
  vdk::guest::Enter<"AddConnectionUser">();
  const MasterLockScope master;
  connection_manager::TransportConnection& record =
      At<connection_manager::TransportConnection>(connection);
  record.users = record.users + 1;
  return true;
}

uint32_t DeleteSequenceWindow(uint32_t window, uint32_t flags) {
  vdk::guest::Enter<"DeleteSequenceWindow">();
  // Must come before the tree is destroyed, as that step gives back nodes without releasing the
  // packets they name.
  ReleaseWindow(window);
  collections::ContainerTreeDestroy(EntriesOf(window));
  if ((flags & 1) != 0) {
    core_runtime::FrameworkDelete(window);
  }
  return window;
}

WindowWalk::WindowWalk(uint32_t window) : window_(window) {
  vdk::guest::Enter<"LockWindowBegin">();
  // The lock member is declared first, so the master lock is already held when the first node is
  // read.
  node_ = FirstNode(EntriesOf(window));
}

uint32_t WindowWalk::Next() {
  const uint32_t map = EntriesOf(window_);
  const uint32_t end = strings::TreeEnd(map);
  // The size is read afresh on each call, so removing entries during a walk can end it early: with
  // 4 entries, each removed once returned, it stops after 2.
  if (node_ == 0 || node_ == end || steps_ >= At<strings::OrderedTree>(map).size ||
      !vdk::guest::HoldsBytes(node_, strings::kSequenceMapNodeSize)) {
    return 0;
  }
  ++steps_;
  const uint32_t packet = ElementOf(node_).value;
  // Moves on before returning, so the next call does not read the node of the packet just handed
  // out.
  node_ = collections::ContainerTreeNext(map, node_);
  return packet;
}

}  // namespace tavo::online::connections
