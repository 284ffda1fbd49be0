// A sound limit group: the started sounds of one group, by serial, capped at the group's limit;
// the engine update drops the ones that have ended.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/api/voice_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/limit_groups/limit_group_api.h"
#include "sound/playback/limit_groups/limit_group_internal.h"

namespace tavo::sound::playback {

using vdk::GuestPtr;
using vdk::guest::At;

namespace {

using GroupPtr = GuestPtr<SoundLimitGroup>;

// A status of 2 or more (unsigned: -1 too) says the sound has ended.
constexpr uint32_t kEndedStatus = 2;

void FreeEntry(uint32_t element) {
  framework::kSoundFree(At<SoundLimitGroupElement>(element).value);
}

GuestPtr<framework::SoundTree> Tracked(GroupPtr group) {
  return group.Field(&SoundLimitGroup::tracked);
}

// The groups whose update runs on this thread. A status query may remove sounds of the group,
// or the group itself: the update then reads no node or group that was freed.
struct GroupUpdate {
  uint32_t group;
  bool destroyed;
};
thread_local std::vector<GroupUpdate*> updates_running;

class GroupUpdateScope {
 public:
  explicit GroupUpdateScope(uint32_t group) : update_{group, false} {
    updates_running.push_back(&update_);
  }
  ~GroupUpdateScope() {
    updates_running.erase(std::find(updates_running.begin(), updates_running.end(), &update_));
  }
  GroupUpdateScope(const GroupUpdateScope&) = delete;
  GroupUpdateScope& operator=(const GroupUpdateScope&) = delete;
  bool GroupDestroyed() const { return update_.destroyed; }

 private:
  GroupUpdate update_;
};

// One tracked sound as the update found it: its key and its entry's words.
struct TrackedSound {
  int32_t serial;
  bool has_entry;
  SoundLimitGroupEntry fields;
};

}  // namespace

const framework::SoundTreeDescriptor kSoundLimitGroupOrder{
    framework::SoundTreeKeyKind::kSigned32,
    framework::kSoundTreeKeyOffset + sizeof(SoundLimitGroupElement), nullptr, FreeEntry};

bool SoundLimitGroupIsUsable(GroupPtr group) {
  return group->tracked.head != 0;
}

GroupPtr SoundLimitGroupConstruct(GroupPtr group, int32_t id, int32_t limit) {
  vdk::guest::Enter(kSoundLimitGroupConstruct);
  framework::SoundTreeConstruct(Tracked(group), kSoundLimitGroupOrder, false);
  group->id = id;
  group->limit = limit;
  return group;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupConstruct, SoundLimitGroupConstruct);

void SoundLimitGroupDestruct(GroupPtr group) {
  vdk::guest::Enter(kSoundLimitGroupDestruct);
  for (GroupUpdate* update : updates_running)
    if (update->group == group.address()) update->destroyed = true;
  framework::SoundTreeDestroy(Tracked(group), kSoundLimitGroupOrder);
}
VDK_GUEST_FUNCTION(kSoundLimitGroupDestruct, SoundLimitGroupDestruct);

uint32_t SoundLimitGroupAdd(GroupPtr group, uint32_t slot_key, uint32_t instance, int32_t serial) {
  vdk::guest::Enter(kSoundLimitGroupAdd);
  const GuestPtr<framework::SoundTree> tracked = Tracked(group);
  // The test is equality: a group whose limit was lowered below its count still takes sounds.
  if (static_cast<int32_t>(static_cast<uint32_t>(tracked->count)) == group->limit) return 0;
  if (!SoundLimitGroupIsUsable(group)) return 0;
  vdk::guest::StackLocal<SoundLimitGroupElement> element;
  element->key = serial;
  if (framework::SoundTreeFind(tracked, kSoundLimitGroupOrder, element.address()) !=
      framework::SoundTreeEnd(tracked)) {
    return 0;
  }
  const uint32_t entry = framework::kSoundAlloc(sizeof(SoundLimitGroupEntry));
  if (entry == 0) {
    framework::ReportSoundAllocFailure("SoundLimitGroupAdd", sizeof(SoundLimitGroupEntry));
    return 0;
  }
  SoundLimitGroupEntry& fields = At<SoundLimitGroupEntry>(entry);
  fields.slot_key = slot_key;
  fields.instance = instance;
  fields.serial = serial;
  element->value = entry;
  if (!framework::SoundTreeInsert(tracked, kSoundLimitGroupOrder, element.address()).inserted) {
    framework::kSoundFree(entry);  // no node for it: the sound is not tracked
    return 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupAdd, SoundLimitGroupAdd);

uint32_t SoundLimitGroupRemove(GroupPtr group, int32_t serial) {
  vdk::guest::Enter(kSoundLimitGroupRemove);
  const GuestPtr<framework::SoundTree> tracked = Tracked(group);
  if (!SoundLimitGroupIsUsable(group)) return 0;
  vdk::guest::StackLocal<SoundLimitGroupElement> element;
  element->key = serial;
  const uint32_t node = framework::SoundTreeFind(tracked, kSoundLimitGroupOrder, element.address());
  if (node == framework::SoundTreeEnd(tracked)) return 0;
  framework::SoundTreeErase(tracked, kSoundLimitGroupOrder, node);  // frees the entry first
  return 1;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRemove, SoundLimitGroupRemove);

void SoundLimitGroupUpdate(GroupPtr group) {
  vdk::guest::Enter(kSoundLimitGroupUpdate);
  const GuestPtr<framework::SoundTree> tracked = Tracked(group);
  if (!SoundLimitGroupIsUsable(group)) return;
  const GroupUpdateScope scope(group.address());
  // Each pass but the last removes a full scratch buffer, so the passes are bounded by the count.
  const uint32_t most_passes = tracked->count / kSoundLimitGroupScratchCount + 1;
  std::vector<TrackedSound> sounds;
  for (uint32_t pass = 0; pass < most_passes; ++pass) {
    if (tracked->count == 0) return;
    // The sounds are read before any is asked about: a query may remove some of them.
    sounds.clear();
    const uint32_t end = framework::SoundTreeEnd(tracked);
    uint32_t node = framework::SoundTreeBegin(tracked);
    // Bounded by the count: a set whose links loop is not walked for ever.
    for (uint32_t left = tracked->count; node != end && left != 0; --left) {
      const SoundLimitGroupElement& element =
          At<SoundLimitGroupElement>(framework::SoundTreeElement(node));
      const uint32_t entry = element.value;
      sounds.push_back({element.key, entry != 0,
                        entry != 0 ? At<SoundLimitGroupEntry>(entry) : SoundLimitGroupEntry{}});
      node = framework::SoundTreeNext(node);
    }
    uint32_t collected = 0;
    for (const TrackedSound& sound : sounds) {
      if (collected == kSoundLimitGroupScratchCount) break;
      const bool ended =
          !sound.has_entry || static_cast<uint32_t>(api::kIsSoundIdPlaying(
                                  sound.fields.slot_key, sound.fields.instance,
                                  static_cast<uint32_t>(sound.fields.serial))) >= kEndedStatus;
      if (scope.GroupDestroyed()) return;
      if (ended) kSoundLimitGroupScratch[collected++] = sound.serial;
    }
    uint32_t removed = 0;
    for (uint32_t i = 0; i < collected; ++i) {
      removed += SoundLimitGroupRemove(group, kSoundLimitGroupScratch[i]);
    }
    if (removed != kSoundLimitGroupScratchCount) return;
  }
  VDK_LOG_WARN_ONCE(framework::SoundLog(),
                    "limit group {}: its update stopped after {} passes (the set does not shrink)",
                    static_cast<int32_t>(group->id), most_passes);
}
VDK_GUEST_FUNCTION(kSoundLimitGroupUpdate, SoundLimitGroupUpdate);

}  // namespace tavo::sound::playback
