// The packet channel's tables: the packet timer index, the registration multimaps and the drain
// of attached objects.
#include "online/connections/stream_tables/packet_channel_tables.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/collections_storage_records.h"
#include "online/collections/container_trees.h"
#include "online/collections/connection_lookups.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/stream_tables/stream_notifications.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::connections {
namespace {

using collections::DeadlineQueueElement;
using core_runtime::ExtendedNetPacketRecord;
using vdk::guest::At;

// Keeps a packet channel's timers and registrations in ordered trees in guest memory, and runs the
// calls that drain and detach the channel. A timed packet sits in two trees at once, a set that
// tells whether it is present and a schedule sorted by fire time, and the two must change together
// under one reference. Registrations live in two multimaps, the second paired with a list of its
// keys. Trees are made on first insertion, so a head of 0 means an empty table. The functions that
// search or change these tables take the master lock, and the helpers below rely on their caller
// for it.
inline constexpr vdk::guest::Method<kAttachedDrainSlot, void(uint32_t, uint32_t)> kDrain;

// These three are called in this order by DetachPacketChannel: the channel's own detach, the
// notice to each listener, then the channel's detached call.
inline constexpr vdk::guest::Method<kChannelDetachSlot, void(uint32_t)> kChannelDetach;
inline constexpr vdk::guest::Method<kChannelDetachedSlot, void(uint32_t)> kChannelDetached;
inline constexpr vdk::guest::Method<kListenerNoticeSlot, void(uint32_t, uint32_t)> kListenerNotice;

uint32_t MembersOf(uint32_t index) {
  return index + static_cast<uint32_t>(offsetof(PacketTimerIndex, members));
}
uint32_t ScheduleOf(uint32_t index) {
  return index + static_cast<uint32_t>(offsetof(PacketTimerIndex, by_fire_time));
}
// A channel's fields from offset 56 on are treated as a RegistrationPair: primary at 56, ordered
// at 64 and the key list at 72. The static asserts beside the records keep both layouts in step,
// so the pair functions work on a channel as they do on a free-standing pair.
uint32_t PairOf(uint32_t channel) {
  return channel + static_cast<uint32_t>(offsetof(PacketChannel, registrations_a));
}
uint32_t PrimaryOf(uint32_t pair) {
  return pair + static_cast<uint32_t>(offsetof(RegistrationPair, primary));
}
uint32_t OrderedOf(uint32_t pair) {
  return pair + static_cast<uint32_t>(offsetof(RegistrationPair, ordered));
}
uint32_t OrderOf(uint32_t pair) {
  return pair + static_cast<uint32_t>(offsetof(RegistrationPair, order));
}

// The time-out and fire time belong to the extended packet record, so this flag must be tested
// before either is touched.
bool HasTimerBlock(uint32_t packet) {
  return (At<core_runtime::NetPacketRecord>(packet).type_flags & core_runtime::kPacketExtended) != 0;
}

uint32_t WordOf(uint32_t element) {
  return At<vdk::be_u32>(element);
}

// The node of the packet in the member set, or the end.
uint32_t FindMember(uint32_t index, uint32_t packet) {
  return strings::TreeFind(
      MembersOf(index), [packet](uint32_t e) { return WordOf(e) < packet; },
      [packet](uint32_t e) { return packet < WordOf(e); });
}

// Each node from `first` up to `last`, at most the tree's count of steps; `visit(node)` true stops.
template <typename Visit>
void WalkRange(uint32_t tree, uint32_t first, uint32_t last, Visit visit) {
  // The count is taken once, before any visit, and bounds the loop even if the links never lead to
  // the end.
  const uint32_t count = At<strings::OrderedTree>(tree).size;
  uint32_t node = first;
  for (uint32_t steps = 0; node != last && node != 0 && steps < count; ++steps) {
    // The next node is fetched before the visit, because the visitor may erase the current one.
    const uint32_t next = collections::ContainerTreeNext(tree, node);
    if (visit(node)) return;
    node = next;
  }
}

// Takes the schedule node `node` of `packet` out, with every member entry of the packet, and
// releases the index's reference.
void TakeOut(uint32_t index, uint32_t node, uint32_t packet) {
  // The packet's address serves purely as a search key until the release at the end, which may
  // free the packet. Callers must not touch the packet afterwards unless they hold a reference of
  // their own.
  collections::ContainerTreeErase(ScheduleOf(index), node);
  // The search starts afresh after each erase, since the erased node can no longer be stepped
  // from.
  for (uint32_t member = FindMember(index, packet); member != strings::TreeEnd(MembersOf(index));
       member = FindMember(index, packet)) {
    collections::ContainerTreeErase(MembersOf(index), member);
  }
  foundation::RefCountedReleaseCall(packet);
}

// The first node of `tree` whose key equals `key`, or the end.
uint32_t FindRegistration(uint32_t tree, uint32_t key) {
  return strings::TreeFind(
      tree, [key](uint32_t e) { return At<RegistrationElement>(e).key < key; },
      [key](uint32_t e) { return key < At<RegistrationElement>(e).key; });
}

// False when the tree refuses the entry.
bool AddRegistration(uint32_t tree, uint32_t key, uint32_t value) {
  vdk::guest::StackLocal<RegistrationElement> element;
  element->key = key;
  element->value = value;
  // A table that was never used has no head node yet; it is set up here, just before its first
  // entry.
  if (At<strings::OrderedTree>(tree).head == 0) collections::ContainerTreeInit(tree);
  // Equal keys are allowed and a new entry goes behind the older ones. After (5, 10) and then (5,
  // 20), a lookup of key 5 gives 10 until that entry is removed.
  return collections::ContainerTreeInsertEqual(
             tree, element.address(), sizeof(RegistrationElement),
             [key](uint32_t e) { return key < At<RegistrationElement>(e).key; }) != 0;
}

// Returns 0 for an unused tree and for a missing key, so a stored value of 0 looks the same to the
// caller as no entry.
uint32_t FindRegistrationValue(uint32_t tree, uint32_t key) {
  if (At<strings::OrderedTree>(tree).head == 0) return 0;
  const uint32_t node = FindRegistration(tree, key);
  return node == strings::TreeEnd(tree) ? 0 : At<RegistrationElement>(strings::TreeElement(node)).value.get();
}

// The node of the first entry equal to (key, value), or 0.
uint32_t FindRegistrationEntry(uint32_t tree, uint32_t key, uint32_t value) {
  if (At<strings::OrderedTree>(tree).head == 0) return 0;
  // The tree is sorted by key alone, so the search narrows to the entries with this key and then
  // compares their values one by one. A missing key gives an empty range, and the result stays 0.
  const auto [first, last] = strings::TreeEqualRange(
      tree, [key](uint32_t e) { return At<RegistrationElement>(e).key < key; },
      [key](uint32_t e) { return key < At<RegistrationElement>(e).key; });
  uint32_t found = 0;
  WalkRange(tree, first, last, [&](uint32_t node) {
    if (At<RegistrationElement>(strings::TreeElement(node)).value != value) return false;
    found = node;
    return true;
  });
  return found;
}

// Erases the first entry equal to (key, value); false when there is none.
bool EraseRegistration(uint32_t tree, uint32_t key, uint32_t value) {
  // Removes one entry per call: a pair registered twice needs two removals.
  const uint32_t node = FindRegistrationEntry(tree, key, value);
  if (node == 0) return false;
  collections::ContainerTreeErase(tree, node);
  return true;
}

// Takes the first element equal to `key` out of the key list, moving the later ones down.
void EraseFirstKey(uint32_t vector, uint32_t key) {
  // With keys 7, 3, 7, 9, erasing 7 leaves 3, 7, 9: later keys move down one place, then the end
  // moves back by 4 bytes. The storage keeps its size, and a key that is not in the list changes
  // nothing.
  strings::Vector& keys = At<strings::Vector>(vector);
  const uint32_t count = strings::VectorElementCount(keys.first, keys.last, 4);
  for (uint32_t i = 0; i < count; ++i) {
    if (At<vdk::be_u32>(keys.first + 4 * i) != key) continue;
    for (uint32_t j = i + 1; j < count; ++j) {
      At<vdk::be_u32>(keys.first + 4 * (j - 1)) = At<vdk::be_u32>(keys.first + 4 * j).get();
    }
    keys.last = keys.last - 4;
    return;
  }
}

}  // namespace

// Schedules the packet at the current time plus its own time-out. A packet already in the index is
// moved to the new time, not entered twice. A packet without a timer block is ignored.
void AddPacketTimer(uint32_t index, uint32_t packet) {
  vdk::guest::Enter<"AddPacketTimer">();
  const MasterLockScope master;
  if (!HasTimerBlock(packet)) return;
  // The index's new reference comes first: when the index alone holds the packet, dropping the
  // old entry's reference first would free it.
  foundation::RefCountedAddRefCall(packet);
  ExtendedNetPacketRecord& record = At<ExtendedNetPacketRecord>(packet);
  // The time-out is read as signed and widened with its sign, so 0xFFFFFFFF counts as -1 and gives
  // a fire time just before now, not one far in the future.
  const int32_t interval = static_cast<int32_t>(record.timeout_ms.get());
  const uint64_t fire = strings::CurrentTime() + static_cast<uint64_t>(int64_t{interval});
  // The packet's stored time must equal its key in the schedule, because RemovePacketTimer
  // searches by it. Changing it elsewhere while the packet is in the index would make that removal
  // miss the entry.
  record.time1 = fire;
  if (At<strings::OrderedTree>(MembersOf(index)).head == 0) collections::ContainerTreeInit(MembersOf(index));
  if (At<strings::OrderedTree>(ScheduleOf(index)).head == 0) collections::ContainerTreeInit(ScheduleOf(index));
  // The member set answers cheaply whether an old entry exists, so the walk through the schedule
  // happens only when a packet is scheduled again.
  if (FindMember(index, packet) != strings::TreeEnd(MembersOf(index))) {
    const uint32_t schedule = ScheduleOf(index);
    // The old fire time was overwritten above, so the old entry can be found only by packet
    // address, from the earliest node onwards. The left link of the end node leads to that
    // earliest node.
    WalkRange(schedule, At<strings::TreeNode>(strings::TreeEnd(schedule)).left,
              strings::TreeEnd(schedule), [&](uint32_t node) {
                if (At<DeadlineQueueElement>(strings::TreeElement(node)).job != packet) return false;
                TakeOut(index, node, packet);
                return true;
              });
  }
  vdk::guest::StackLocal<vdk::be_u32> member;
  *member = packet;
  const collections::TreeInsertResult inserted = collections::ContainerTreeInsertUnique(
      MembersOf(index), member.address(), 4, [packet](uint32_t e) { return packet < WordOf(e); },
      [packet](uint32_t e) { return WordOf(e) < packet; });
  // The packet did not get in, so the reference taken at the top is given back.
  if (inserted.node == 0) {
    foundation::RefCountedReleaseCall(packet);
    return;
  }
  vdk::guest::StackLocal<DeadlineQueueElement> timed;
  timed->deadline = fire;
  timed->job = packet;
  // Comparing only the new time against existing ones puts a packet behind others due at the same
  // moment, which keeps equal times in insertion order.
  if (collections::ContainerTreeInsertEqual(
          ScheduleOf(index), timed.address(), sizeof(DeadlineQueueElement),
          [fire](uint32_t e) { return fire < At<DeadlineQueueElement>(e).deadline; }) == 0) {
    // Undoes the member entry so that both trees agree again, then drops the reference. If the
    // packet was being rescheduled, its earlier entry is already gone, so it ends up with no
    // timer.
    collections::ContainerTreeErase(MembersOf(index), inserted.node);
    foundation::RefCountedReleaseCall(packet);
  }
}

// Does nothing for a packet that has no timer block or is not in the index.
void RemovePacketTimer(uint32_t index, uint32_t packet) {
  vdk::guest::Enter<"RemovePacketTimer">();
  const MasterLockScope master;
  if (!HasTimerBlock(packet) || At<strings::OrderedTree>(ScheduleOf(index)).head == 0) return;
  const uint64_t fire = At<ExtendedNetPacketRecord>(packet).time1;
  // Several packets may share a fire time. If two are due at 5000, the range holds both, and the
  // address comparison below picks the right one.
  const auto [first, last] = collections::DeadlineQueueEqualRange(ScheduleOf(index), fire);
  WalkRange(ScheduleOf(index), first, last, [&](uint32_t node) {
    if (At<DeadlineQueueElement>(strings::TreeElement(node)).job != packet) return false;
    TakeOut(index, node, packet);
    return true;
  });
}

// Returns the packet due first and writes its 64-bit fire time to the guest address given in fire.
// With no timers it returns 0 and leaves that address untouched. The entry stays in the index, and
// no reference is added for the caller.
uint32_t EarliestPacketTimer(uint32_t index, uint32_t fire) {
  vdk::guest::Enter<"EarliestPacketTimer">();
  const MasterLockScope master;
  const uint32_t schedule = ScheduleOf(index);
  if (At<strings::OrderedTree>(schedule).head == 0 || At<strings::OrderedTree>(schedule).size == 0) {
    return 0;
  }
  // The schedule is sorted by time, so its leftmost node is the earliest.
  const uint32_t first = At<strings::TreeNode>(strings::TreeEnd(schedule)).left;
  if (first == strings::TreeEnd(schedule)) return 0;
  const DeadlineQueueElement& element = At<DeadlineQueueElement>(strings::TreeElement(first));
  At<vdk::be_u64>(fire) = static_cast<uint64_t>(element.deadline);
  return element.job;
}

uint32_t CountPacketTimers(uint32_t index) {
  const MasterLockScope master;
  const uint32_t schedule = ScheduleOf(index);
  return At<strings::OrderedTree>(schedule).head == 0 ? 0u
                                                      : static_cast<uint32_t>(At<strings::OrderedTree>(schedule).size);
}

void DestroyPacketTimerIndex(uint32_t index) {
  vdk::guest::Enter<"DestroyPacketTimerIndex">();
  // Each tree is tested separately, as one that was never set up has nothing to destroy.
  if (At<strings::OrderedTree>(ScheduleOf(index)).head != 0) collections::ContainerTreeDestroy(ScheduleOf(index));
  if (At<strings::OrderedTree>(MembersOf(index)).head != 0) collections::ContainerTreeDestroy(MembersOf(index));
}

// Adding the same key and value again makes a second entry; nothing is replaced.
void AddPrimaryRegistration(uint32_t pair, uint32_t key, uint32_t value) {
  vdk::guest::Enter<"AddPrimaryRegistration">();
  const MasterLockScope master;
  AddRegistration(PrimaryOf(pair), key, value);
}

uint32_t FindPrimaryRegistration(uint32_t pair, uint32_t key) {
  vdk::guest::Enter<"FindPrimaryRegistration">();
  const MasterLockScope master;
  return FindRegistrationValue(PrimaryOf(pair), key);
}

bool RemovePrimaryRegistration(uint32_t pair, uint32_t key, uint32_t value) {
  vdk::guest::Enter<"RemovePrimaryRegistration">();
  const MasterLockScope master;
  return EraseRegistration(PrimaryOf(pair), key, value);
}

void AddOrderedRegistration(uint32_t pair, uint32_t key, uint32_t value) {
  vdk::guest::Enter<"AddOrderedRegistration">();
  const MasterLockScope master;
  // The key list first: an entry must always have its key there.
  if (!containers::ContainerVectorPushBack32(OrderOf(pair), key)) return;
  // If the tree refuses the entry, the key just appended is taken off again by moving the end back
  // 4 bytes, so the list still holds one key per entry.
  if (!AddRegistration(OrderedOf(pair), key, value)) {
    At<strings::Vector>(OrderOf(pair)).last = At<strings::Vector>(OrderOf(pair)).last - 4;
  }
}

void DestroyRegistrationPair(uint32_t pair) {
  vdk::guest::Enter<"DestroyRegistrationPair">();
  containers::ContainerVectorRelease(OrderOf(pair));
  for (const uint32_t tree : {PrimaryOf(pair), OrderedOf(pair)}) {
    if (At<strings::OrderedTree>(tree).head != 0) collections::ContainerTreeDestroy(tree);
  }
}

uint32_t FindOrderedRegistration(uint32_t pair, uint32_t key) {
  vdk::guest::Enter<"FindOrderedRegistration">();
  const MasterLockScope master;
  return FindRegistrationValue(OrderedOf(pair), key);
}

bool RemoveOrderedRegistration(uint32_t pair, uint32_t key, uint32_t value) {
  vdk::guest::Enter<"RemoveOrderedRegistration">();
  const MasterLockScope master;
  // Key and value must both match before the key list is touched. With only (7, 1) registered,
  // removing (7, 2) returns false and leaves key 7 in the list.
  if (FindRegistrationEntry(OrderedOf(pair), key, value) == 0) return false;
  // The list holds keys without values, so the first occurrence goes, whichever of the key's
  // entries is being removed.
  EraseFirstKey(OrderOf(pair), key);
  return EraseRegistration(OrderedOf(pair), key, value);
}

// The A functions work on the primary multimap of the channel's embedded pair and leave locking to
// the function they call.
void AddRegistrationA(uint32_t channel, uint32_t key, uint32_t value) {
  AddPrimaryRegistration(PairOf(channel), key, value);
}
uint32_t FindRegistrationA(uint32_t channel, uint32_t key) {
  return FindPrimaryRegistration(PairOf(channel), key);
}
bool RemoveRegistrationA(uint32_t channel, uint32_t key, uint32_t value) {
  return RemovePrimaryRegistration(PairOf(channel), key, value);
}
// The B functions use the ordered multimap, whose additions and removals also update the key list.
void AddRegistrationB(uint32_t channel, uint32_t key, uint32_t value) {
  AddOrderedRegistration(PairOf(channel), key, value);
}
uint32_t FindRegistrationB(uint32_t channel, uint32_t key) {
  return FindOrderedRegistration(PairOf(channel), key);
}
bool RemoveRegistrationB(uint32_t channel, uint32_t key, uint32_t value) {
  return RemoveOrderedRegistration(PairOf(channel), key, value);
}

// Writes out as a fresh vector without freeing anything, so it must not own storage on entry. Keys
// come in list order, and a key with several entries appears once for each.
void CopyRegistrationBKeys(uint32_t out, uint32_t channel) {
  vdk::guest::Enter<"CopyRegistrationBKeys">();
  const MasterLockScope master;
  strings::Vector& copy = At<strings::Vector>(out);
  copy.first = 0;
  copy.last = 0;
  copy.storage_end = 0;
  const strings::Vector& keys = At<strings::Vector>(OrderOf(PairOf(channel)));
  const uint32_t count = strings::VectorElementCount(keys.first, keys.last, 4);
  // Reserving first gives the pushes below their room in one step. If it fails, out stays an empty
  // vector.
  if (!containers::ContainerVectorReserve(out, count, 4)) return;
  for (uint32_t i = 0; i < count; ++i) {
    containers::ContainerVectorPushBack32(out, At<vdk::be_u32>(keys.first + 4 * i));
  }
}

// Each attached object is called through its class's drain slot with the argument 1.
void DrainAttachedObjects(uint32_t channel) {
  vdk::guest::Enter<"DrainAttachedObjects">();
  DrainNoticeList(channel + static_cast<uint32_t>(offsetof(PacketChannel, attached)), channel,
                  [](uint32_t object) { kDrain(object, 1); });
}

// The channel is unregistered before any notice goes out. That result is ignored, so the later
// steps also run for a channel that was not registered, and the function always returns true.
bool DetachPacketChannel(uint32_t channel) {
  vdk::guest::Enter<"DetachPacketChannel">();
  (void)UnregisterCompositeIdRecord(channel);
  kChannelDetach(channel);
  const uint32_t listeners = channel + static_cast<uint32_t>(offsetof(PacketChannel, listeners));
  // The search serves as a plain loop: answering false means no match, so it goes on to the next
  // listener. Entries of 0 are skipped.
  strings::FindInWordList(listeners, [](uint32_t listener) {
    if (listener != 0) kListenerNotice(listener, kListenerDetachNotice);
    return false;
  });
  kChannelDetached(channel);
  return true;
}

}  // namespace tavo::online::connections
