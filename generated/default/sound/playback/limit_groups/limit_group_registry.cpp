// The registry of sound limit groups: one global map from group id to the group it owns, built
// on first use and torn down at exit.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/limit_groups/limit_group_api.h"
#include "sound/playback/limit_groups/limit_group_internal.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"

namespace tavo::sound::playback {

using vdk::GuestPtr;
using vdk::guest::At;

namespace {

using GroupPtr = GuestPtr<SoundLimitGroup>;

// Ids that never name a group: the API's "none", "every" and "failed" answers.
bool IsReservedId(int32_t id) {
  return id == -1 || id == -2 || id == -3;
}

// The most groups one clear removes.
constexpr uint32_t kMaxGroupsCleared = 30000;

// Also used for a group that never reached the tree. Destructing comes first: it releases the
// tracked sounds and tells a running update of this group to stop, both of which need the record
// intact.
void DeleteGroup(uint32_t group) {
  if (group == 0) return;
  SoundLimitGroupDestruct(GroupPtr(group));
  framework::kSoundFree(group);
}

// The tree passes the address of the element, not the group, so the group's address is read from
// its value word.
void DeleteGroupOf(uint32_t element) {
  DeleteGroup(At<SoundLimitGroupElement>(element).value);
}

// The registry has no record of its own: its address is the address of the tree.
GuestPtr<framework::SoundTree> Tree(uint32_t registry) {
  return GuestPtr<framework::SoundTree>(registry);
}

// The node of the id, or the end.
uint32_t FindNode(uint32_t registry, int32_t id) {
  vdk::guest::StackLocal<SoundLimitGroupElement> element;
  // Only the key is filled in, since the search orders elements by their signed key.
  element->key = id;
  return framework::SoundTreeFind(Tree(registry), kSoundLimitGroupRegistryOrder, element.address());
}

// A node of 0 counts as the end too, so callers never read an element through it.
bool IsEnd(uint32_t registry, uint32_t node) {
  return node == framework::SoundTreeEnd(Tree(registry)) || node == 0;
}

}  // namespace

// The registry's nodes own their groups: erasing one destroys and frees the group first.
const framework::SoundTreeDescriptor kSoundLimitGroupRegistryOrder{
    framework::SoundTreeKeyKind::kSigned32,
    framework::kSoundTreeKeyOffset + sizeof(SoundLimitGroupElement), nullptr, DeleteGroupOf};

void SoundLimitGroupRegistryAtExit() {
  vdk::guest::Enter(kSoundLimitGroupRegistryAtExit);
  // Clearing the bit afterwards means a later request for the registry builds the tree again and
  // registers this exit function anew.
  kSoundLimitGroupRegistryDestroy(kSoundLimitGroupRegistry.address());
  *kSoundLimitGroupRegistryGuard = *kSoundLimitGroupRegistryGuard & ~1u;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRegistryAtExit, SoundLimitGroupRegistryAtExit);

uint32_t GetSoundLimitGroupRegistry() {
  vdk::guest::Enter(kGetSoundLimitGroupRegistry);
  vdk::be_u32& guard = *kSoundLimitGroupRegistryGuard;
  if ((guard & 1u) == 0) {
    // Bit 0 is known to be clear, so adding 1 sets it and keeps the other bits, as 4 becomes 5. It
    // is set before the build, so a nested call does not build twice, and a tree left without a
    // head node is not tried again.
    guard = guard + 1u;
    framework::SoundTreeConstruct(kSoundLimitGroupRegistry, kSoundLimitGroupRegistryOrder, false);
    vdk::crt::Atexit(kSoundLimitGroupRegistryAtExit.kAddress);
  }
  return kSoundLimitGroupRegistry.address();
}
VDK_GUEST_FUNCTION(kGetSoundLimitGroupRegistry, GetSoundLimitGroupRegistry);

GroupPtr SoundLimitGroupRegistryFind(uint32_t registry, int32_t id) {
  vdk::guest::Enter(kSoundLimitGroupRegistryFind);
  // Without a head node there is no end to compare a search result with, so the functions here
  // test for it first.
  if (Tree(registry)->head == 0) return GroupPtr(0);
  const uint32_t node = FindNode(registry, id);
  if (IsEnd(registry, node)) return GroupPtr(0);
  return GroupPtr(At<SoundLimitGroupElement>(framework::SoundTreeElement(node)).value);
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRegistryFind, SoundLimitGroupRegistryFind);

GroupPtr SoundLimitGroupRegistryAcquire(uint32_t registry, int32_t id, int32_t limit) {
  vdk::guest::Enter(kSoundLimitGroupRegistryAcquire);
  // Reserved ids are refused here, where groups are made, so a lookup needs no such test.
  if (IsReservedId(id)) return GroupPtr(0);
  const GroupPtr found = SoundLimitGroupRegistryFind(registry, id);
  if (found) {
    // The last caller's limit wins. Lowering it drops no tracked sound: a group with 8 sounds that
    // gets limit 4 keeps all 8 until they end or are removed.
    if (found->limit != limit) found->limit = limit;
    return found;
  }
  if (Tree(registry)->head == 0) return GroupPtr(0);  // the registry has no memory at all
  const uint32_t group = framework::kSoundAlloc(sizeof(SoundLimitGroup));
  if (group == 0) {
    framework::ReportSoundAllocFailure("SoundLimitGroupRegistryAcquire", sizeof(SoundLimitGroup));
    return GroupPtr(0);
  }
  SoundLimitGroupConstruct(GroupPtr(group), id, limit);
  // A group that could not get its set would refuse every sound yet count as made: not kept.
  if (!SoundLimitGroupIsUsable(GroupPtr(group))) {
    DeleteGroup(group);
    return GroupPtr(0);
  }
  vdk::guest::StackLocal<SoundLimitGroupElement> element;
  element->key = id;
  element->value = group;
  // The tree owns the group only once the insert succeeds; until then each failure path must
  // delete it here.
  if (!framework::SoundTreeInsert(Tree(registry), kSoundLimitGroupRegistryOrder, element.address())
           .inserted) {
    DeleteGroup(group);
    return GroupPtr(0);
  }
  return GroupPtr(group);
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRegistryAcquire, SoundLimitGroupRegistryAcquire);

uint32_t SoundLimitGroupRegistryRemove(uint32_t registry, int32_t id) {
  vdk::guest::Enter(kSoundLimitGroupRegistryRemove);
  if (Tree(registry)->head == 0) return 0;
  const uint32_t node = FindNode(registry, id);
  if (IsEnd(registry, node)) return 0;
  // Erasing also destroys and frees the group, so pointers obtained earlier from a find or acquire
  // are dead afterwards.
  framework::SoundTreeErase(Tree(registry), kSoundLimitGroupRegistryOrder, node);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRegistryRemove, SoundLimitGroupRegistryRemove);

uint32_t SoundLimitGroupRegistryUpdate(uint32_t registry) {
  vdk::guest::Enter(kSoundLimitGroupRegistryUpdate);
  const GuestPtr<framework::SoundTree> tree = Tree(registry);
  if (tree->head == 0) return 1;
  // The ids are read first and each group is found again before its update: a status query
  // inside an update may remove groups (that one among them).
  std::vector<int32_t> ids;
  // The end is used only while the ids are collected, when nothing is removed.
  const uint32_t end = framework::SoundTreeEnd(tree);
  uint32_t node = framework::SoundTreeBegin(tree);
  for (uint32_t left = tree->count; node != end && left != 0; --left) {
    ids.push_back(At<SoundLimitGroupElement>(framework::SoundTreeElement(node)).key);
    node = framework::SoundTreeNext(node);
  }
  for (const int32_t id : ids) {
    // A query may even have torn down the whole registry, which leaves no head to search from.
    if (tree->head == 0) break;
    const uint32_t found = FindNode(registry, id);
    // With ids 3, 5 and 9, if updating 3 removes 5, the search for 5 ends here and 9 is still
    // updated. Groups added meanwhile wait for the next update.
    if (IsEnd(registry, found)) continue;
    const uint32_t group = At<SoundLimitGroupElement>(framework::SoundTreeElement(found)).value;
    if (group != 0) SoundLimitGroupUpdate(GroupPtr(group));
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRegistryUpdate, SoundLimitGroupRegistryUpdate);

void SoundLimitGroupRegistryClear(uint32_t registry) {
  vdk::guest::Enter(kSoundLimitGroupRegistryClear);
  const GuestPtr<framework::SoundTree> tree = Tree(registry);
  if (tree->head == 0) return;
  // The first node is fetched anew each time because the previous one was freed. The fixed bound
  // ends the loop even if the count does not fall; the head node stays, so the registry can be
  // filled again.
  for (uint32_t cleared = 0; tree->count != 0 && cleared < kMaxGroupsCleared; ++cleared) {
    const uint32_t first = framework::SoundTreeBegin(tree);
    if (IsEnd(registry, first)) break;
    framework::SoundTreeErase(tree, kSoundLimitGroupRegistryOrder, first);
  }
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRegistryClear, SoundLimitGroupRegistryClear);

void SoundLimitGroupRegistryDestroy(uint32_t registry) {
  vdk::guest::Enter(kSoundLimitGroupRegistryDestroy);
  // Unlike a clear, this gives up the head node as well, so later finds answer 0 and updates do
  // nothing.
  framework::SoundTreeDestroy(Tree(registry), kSoundLimitGroupRegistryOrder);
}
VDK_GUEST_FUNCTION(kSoundLimitGroupRegistryDestroy, SoundLimitGroupRegistryDestroy);

GroupPtr SoundLimitGroupDelete(GroupPtr group, uint32_t flags) {
  vdk::guest::Enter(kSoundLimitGroupDelete);
  SoundLimitGroupDestruct(group);
  // Bit 0 decides whether the record is freed too: flags 1 frees it, flags 2 only destructs it.
  // The returned pointer is then just an address. The group is not taken out of the registry, so
  // it must not be one a node still owns.
  if ((flags & 1u) != 0) framework::kSoundFree(group.address());
  return group;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupDelete, SoundLimitGroupDelete);

void SoundLimitGroupEntrySet(GuestPtr<SoundLimitGroupEntry> entry, uint32_t slot_key,
                             uint32_t instance, int32_t serial) {
  vdk::guest::Enter(kSoundLimitGroupEntrySet);
  // Only the three words are written; allocating the entry and inserting it into a group's set are
  // separate steps.
  entry->slot_key = slot_key;
  entry->instance = instance;
  entry->serial = serial;
}
VDK_GUEST_FUNCTION(kSoundLimitGroupEntrySet, SoundLimitGroupEntrySet);

}  // namespace tavo::sound::playback
