// Completion watches: each follows one child of a playing object's child set and calls back once
// the set no longer holds it; the engine's list polls them once per update.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/instances/completion_watches_api.h"
#include "sound/playback/instances/instance_lists_internal.h"

namespace tavo::sound::playback {

using vdk::GuestPtr;

namespace {

GuestPtr<SoundCompletionWatch> Watch(uint32_t watch) {
  return GuestPtr<SoundCompletionWatch>(watch);
}
GuestPtr<SoundCompletionWatchNode> Node(uint32_t node) {
  return GuestPtr<SoundCompletionWatchNode>(node);
}
uint32_t ChildSet(uint32_t watch) {
  return Watch(watch)->owner + kSoundChildSetOffset;
}

// The most children a set can list that a poll still reads: a count above it is not a number of
// children a set holds (each is a 40-byte link from guest memory).
inline constexpr uint32_t kMostListedChildren = 1u << 16;

// Whether the words hold the child, reading at most `count` of them.
bool ListHolds(uint32_t words, uint32_t count, uint32_t child) {
  for (uint32_t i = 0; i < count; ++i)
    if (vdk::guest::At<vdk::be_u32>(words + 4 * i) == child) return true;
  return false;
}

// The set lists more children than the poll's buffer holds and the child is not among the first
// ones: ask again with room for all of them. True when the child is held, and also when the
// larger buffer cannot be had (the watch then waits for a later poll rather than calling back
// for a child that may still play).
bool LaterChildrenHold(uint32_t set, uint32_t listed, uint32_t child) {
  if (listed > kMostListedChildren) {
    framework::ReportSoundAllocFailure("SoundCompletionWatchPoll (child count)", listed * 4);
    return true;
  }
  const uint32_t buffer = framework::kSoundAlloc(listed * 4);
  if (buffer == 0) {
    framework::ReportSoundAllocFailure("SoundCompletionWatchPoll", listed * 4);
    return true;
  }
  const int32_t again = kChildSetGetChildrenSlot(set, buffer, listed);
  const uint32_t written =
      again <= 0 ? 0
                 : (static_cast<uint32_t>(again) < listed ? static_cast<uint32_t>(again) : listed);
  const bool held = ListHolds(buffer, written, child);
  framework::kSoundFree(buffer);
  return held;
}

// The lists whose update runs on this thread. A callback or an owner's child query that updates
// the same list again changes nothing: the outer walk would otherwise step on from a node the
// inner one freed, and the watch being polled would call back a second time.
thread_local std::vector<uint32_t> lists_being_updated;

class ListUpdate {
 public:
  explicit ListUpdate(uint32_t list) : list_(list) {
    nested_ = std::find(lists_being_updated.begin(), lists_being_updated.end(), list) !=
              lists_being_updated.end();
    if (!nested_) lists_being_updated.push_back(list);
  }
  ~ListUpdate() {
    if (nested_) return;
    lists_being_updated.erase(
        std::find(lists_being_updated.begin(), lists_being_updated.end(), list_));
  }
  ListUpdate(const ListUpdate&) = delete;
  ListUpdate& operator=(const ListUpdate&) = delete;
  bool Nested() const { return nested_; }

 private:
  uint32_t list_;
  bool nested_ = false;
};

}  // namespace

uint32_t SoundCompletionWatchConstruct(uint32_t watch, uint32_t owner, uint32_t child,
                                       uint32_t user_data, uint32_t callback) {
  vdk::guest::Enter(kSoundCompletionWatchConstruct);
  Watch(watch)->owner = owner;
  Watch(watch)->child = child;
  Watch(watch)->callback = callback;
  Watch(watch)->user_data = user_data;
  kChildSetAddUseSlot(ChildSet(watch), child);
  return watch;
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchConstruct, SoundCompletionWatchConstruct);

void SoundCompletionWatchDestruct(uint32_t watch) {
  vdk::guest::Enter(kSoundCompletionWatchDestruct);
  kChildSetDropUseSlot(ChildSet(watch), Watch(watch)->child);
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchDestruct, SoundCompletionWatchDestruct);

uint32_t SoundCompletionWatchPoll(uint32_t watch) {
  vdk::guest::Enter(kSoundCompletionWatchPoll);
  const uint32_t set = ChildSet(watch);
  const uint32_t child = Watch(watch)->child;
  vdk::guest::StackLocal<std::array<vdk::be_u32, kSoundWatchPollCapacity>> children;
  const int32_t listed = kChildSetGetChildrenSlot(set, children.address(), kSoundWatchPollCapacity);
  bool found = false;
  if (listed > 0) {
    // The set reports how many children it has, which may be more than it wrote.
    const uint32_t count = static_cast<uint32_t>(listed);
    const uint32_t written = count < kSoundWatchPollCapacity ? count : kSoundWatchPollCapacity;
    found = ListHolds(children.address(), written, child);
    if (!found && count > kSoundWatchPollCapacity) found = LaterChildrenHold(set, count, child);
  }
  if (found) return 1;
  const uint32_t callback = Watch(watch)->callback;
  if (callback != 0) vdk::guest::Call<void(uint32_t)>(callback, Watch(watch)->user_data);
  return 0;
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchPoll, SoundCompletionWatchPoll);

uint32_t SoundCompletionWatchAlloc(uint32_t size) {
  vdk::guest::Enter(kSoundCompletionWatchAlloc);
  return framework::kSoundAlloc(size);
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchAlloc, SoundCompletionWatchAlloc);

void SoundCompletionWatchFree(uint32_t block) {
  vdk::guest::Enter(kSoundCompletionWatchFree);
  framework::kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchFree, SoundCompletionWatchFree);

uint32_t SoundCompletionWatchDelete(uint32_t watch, uint32_t flags) {
  vdk::guest::Enter(kSoundCompletionWatchDelete);
  SoundCompletionWatchDestruct(watch);
  if ((flags & 1u) != 0) framework::kSoundFree(watch);
  return watch;
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchDelete, SoundCompletionWatchDelete);

uint32_t SoundCompletionWatchStart(uint32_t list, uint32_t owner, uint32_t child,
                                   uint32_t user_data, uint32_t callback) {
  vdk::guest::Enter(kSoundCompletionWatchStart);
  if (callback == 0) return 0;
  const GuestPtr<SoundCompletionWatchList> watches(list);
  const uint32_t head = watches->head;
  // A list whose head node could not be made takes no watch.
  if (head == 0) return 0;
  const uint32_t watch = framework::kSoundAlloc(sizeof(SoundCompletionWatch));
  if (watch == 0) {
    framework::ReportSoundAllocFailure("SoundCompletionWatchStart", sizeof(SoundCompletionWatch));
    return 0;
  }
  // The node comes first, so that a watch that cannot be listed is never built (it would hold a
  // use on the child that nobody gives back).
  const uint32_t node = framework::kSoundAlloc(sizeof(SoundCompletionWatchNode));
  if (node == 0) {
    framework::ReportSoundAllocFailure("SoundCompletionWatchStart (list node)",
                                       sizeof(SoundCompletionWatchNode));
    framework::kSoundFree(watch);
    return 0;
  }
  SoundCompletionWatchConstruct(watch, owner, child, user_data, callback);
  const uint32_t last = Node(head)->previous;
  Node(node)->next = head;
  Node(node)->previous = last;
  Node(node)->watch = watch;
  Node(last)->next = node;
  Node(head)->previous = node;
  watches->count = watches->count + 1;
  return watch;
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchStart, SoundCompletionWatchStart);

uint32_t SoundCompletionWatchUpdateAll(uint32_t list) {
  vdk::guest::Enter(kSoundCompletionWatchUpdateAll);
  const GuestPtr<SoundCompletionWatchList> watches(list);
  const uint32_t head = watches->head;
  if (head == 0) return 1;
  const ListUpdate update(list);
  if (update.Nested()) return 1;
  uint32_t steps = 0;
  uint32_t node = Node(head)->next;
  while (node != head && node != 0 && SoundListStep(steps, "SoundCompletionWatchUpdateAll")) {
    const uint32_t watch = Node(node)->watch;
    if (watch != 0 && (SoundCompletionWatchPoll(watch) & 0xFFu) != 0) {
      node = Node(node)->next;
      continue;
    }
    const uint32_t next = Node(node)->next;
    Node(Node(node)->previous)->next = next;
    Node(next)->previous = Node(node)->previous;
    framework::kSoundFree(node);
    watches->count = watches->count - 1;
    if (watch != 0) {
      SoundCompletionWatchDestruct(watch);
      framework::kSoundFree(watch);
    }
    node = next;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSoundCompletionWatchUpdateAll, SoundCompletionWatchUpdateAll);

}  // namespace tavo::sound::playback
