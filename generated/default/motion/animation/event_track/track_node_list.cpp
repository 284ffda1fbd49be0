// The list of scene nodes that an event track's records address by index: the object layer marks
// the index base and registers each node it builds for a track; the readers find a node by its
// index. Walks stop at the list's end, at an entry linked to itself, and after kMaxTrackNodeWalk
// entries.
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_pool_records.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/event_track/event_track_api.h"

namespace tavo::motion::animation {
namespace {

// Keeps a singly linked list whose head address sits in one global word; entries are added at the
// tail, so a node's index is its place in the order of registration. Registration searches for the
// node and appends it when absent, and the lookups walk from the first entry, from node to index
// or entry, or from index to node. A zero head means there is no list: lookups then report absence
// and registration adds nothing. The list must therefore be created before nodes are registered.
vdk::GuestPtr<TrackNodeList> ListHead() { return vdk::GuestPtr<TrackNodeList>(*kTrackNodeListHead); }

struct FoundEntry {
  uint32_t entry;  // 0: absent
  uint32_t index;
};

// The walk of FindTrackNodeIndex and FindTrackNodeEntry.
FoundEntry FindEntry(uint32_t node) {
  const vdk::GuestPtr<TrackNodeList> head = ListHead();
  if (head.address() == 0) return {0, kNoTrackIndex};
  uint32_t entry = head->first;
  for (uint32_t index = 0; entry != 0 && index < kMaxTrackNodeWalk; ++index) {
    const vdk::GuestPtr<TrackNodeEntry> e(entry);
    const uint32_t next = e->next;
    // The self-link test comes before the node test, so an entry linked to itself is not matched
    // even when it holds the node sought. TrackNodeAt keeps the same order, so both directions
    // agree on where the list ends.
    if (next == entry) break;
    if (e->node == node) return {entry, index};
    entry = next;
  }
  return {0, kNoTrackIndex};
}

}  // namespace

void CreateTrackNodeList() {
  vdk::guest::Enter(kCreateTrackNodeList);
  const uint32_t head = engine::memory::kEngineAlloc(sizeof(TrackNodeList), 0);
  // When the allocation fails, 0 is still stored as the head, which the other functions take as no
  // list.
  if (head != 0) {
    const vdk::GuestPtr<TrackNodeList> list(head);
    list->first = 0;
    list->last = 0;
    list->count = 0;
  }
  *kTrackNodeListHead = head;
}
VDK_GUEST_FUNCTION(kCreateTrackNodeList, CreateTrackNodeList);

void ClearTrackNodeList() {
  vdk::guest::Enter(kClearTrackNodeList);
  *kTrackNodeListHead = 0;
}
VDK_GUEST_FUNCTION(kClearTrackNodeList, ClearTrackNodeList);

void ForgetTrackNodeList() {
  vdk::guest::Enter(kForgetTrackNodeList);
  ClearTrackNodeList();
}
VDK_GUEST_FUNCTION(kForgetTrackNodeList, ForgetTrackNodeList);

uint32_t AllocTrackNodeEntry() {
  vdk::guest::Enter(kAllocTrackNodeEntry);
  const uint32_t phase = engine::game::kGetMemoryPhase();
  if (engine::game::kIsMemoryPhase1() == 0) engine::game::kEnterMemoryPhase1();
  const uint32_t block = engine::memory::kEngineAlloc(sizeof(TrackNodeEntry), 0);
  // The caller's phase is put back before the block is tested, so a failed allocation leaves the
  // phase as it was too.
  engine::game::kSetMemoryPhase(phase);
  if (block == 0) return 0;
  const vdk::GuestPtr<TrackNodeEntry> entry(block);
  entry->next = 0;
  entry->node = 0;
  entry->created = 1;
  entry->byte_70 = 0;
  return block;
}
VDK_GUEST_FUNCTION(kAllocTrackNodeEntry, AllocTrackNodeEntry);

uint32_t FindTrackNodeIndex(uint32_t node) {
  vdk::guest::Enter(kFindTrackNodeIndex);
  return FindEntry(node).index;
}
VDK_GUEST_FUNCTION(kFindTrackNodeIndex, FindTrackNodeIndex);

uint32_t FindTrackNodeEntry(uint32_t node) {
  vdk::guest::Enter(kFindTrackNodeEntry);
  return FindEntry(node).entry;
}
VDK_GUEST_FUNCTION(kFindTrackNodeEntry, FindTrackNodeEntry);

void RegisterTrackNode(uint32_t node) {
  vdk::guest::Enter(kRegisterTrackNode);
  // A node already listed keeps its entry and index. Only the low 16 bits are compared, so 0xFFFF
  // there counts as absent.
  if ((FindTrackNodeIndex(node) & 0xFFFF) != 0xFFFF) return;
  const vdk::GuestPtr<TrackNodeList> head = ListHead();
  if (head.address() == 0) return;  // no list to append to
  const uint32_t block = AllocTrackNodeEntry();
  if (block == 0) return;
  const vdk::GuestPtr<TrackNodeEntry> entry(block);
  entry->node = node;
  entry->next = 0;
  // The last word is read only when the list has a first entry. Appending leaves earlier indices
  // unchanged: with two nodes at 0 and 1, the next gets 2.
  if (head->first == 0) {
    head->first = block;
  } else {
    vdk::GuestPtr<TrackNodeEntry>(head->last)->next = block;
  }
  head->last = block;
  head->count = head->count + 1;
}
VDK_GUEST_FUNCTION(kRegisterTrackNode, RegisterTrackNode);

// The count is the index the next new node will get: with three entries listed the base is 3, and
// the next node registered lands at index 3.
void MarkTrackNodeBase() {
  vdk::guest::Enter(kMarkTrackNodeBase);
  const vdk::GuestPtr<TrackNodeList> head = ListHead();
  *kTrackNodeIndexBase = head.address() == 0 ? 0u : static_cast<uint32_t>(head->count);
}
VDK_GUEST_FUNCTION(kMarkTrackNodeBase, MarkTrackNodeBase);

uint32_t FindMainObjectTrackIndex() {
  vdk::guest::Enter(kFindMainObjectTrackIndex);
  const uint32_t record = *engine::objects::kDistinguishedRecords;
  if (record == 0) return kNoTrackIndex;
  return FindTrackNodeIndex(vdk::guest::At<vdk::be_u32>(record + 4));
}
VDK_GUEST_FUNCTION(kFindMainObjectTrackIndex, FindMainObjectTrackIndex);

uint32_t FindViewObjectTrackIndex() {
  vdk::guest::Enter(kFindViewObjectTrackIndex);
  return FindTrackNodeIndex(kGetViewSlotObject(0));
}
VDK_GUEST_FUNCTION(kFindViewObjectTrackIndex, FindViewObjectTrackIndex);

uint32_t TrackNodeAt(uint32_t index) {
  const vdk::GuestPtr<TrackNodeList> head = ListHead();
  // Refusing a large index here bounds the loop below, which ends at the latest when i reaches
  // index.
  if (head.address() == 0 || index >= kMaxTrackNodeWalk) return 0;
  uint32_t entry = head->first;
  for (uint32_t i = 0; entry != 0; ++i) {
    const vdk::GuestPtr<TrackNodeEntry> e(entry);
    const uint32_t next = e->next;
    if (next == entry) return 0;
    if (i == index) return e->node;
    entry = next;
  }
  return 0;
}

}  // namespace tavo::motion::animation
