// The set of children (routes) of a playing object: attaching and greeting children, uses and
// pins, purging finished ones, releasing everything, gathers, and the local parameter registry.
#include <array>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/descriptors/class_descriptors_records.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/parameters/sound_parameter_records.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/objects/asset_template_records.h"
#include "sound/objects/data_template_records.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/playback/emitter/queued_entries_api.h"

namespace tavo::sound::playback {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// The parameters map: a name pointer (not owned) and the owned object; byte-wise name order.
inline constexpr fw::SoundTreeDescriptor kParameterMap{fw::SoundTreeKeyKind::kName, 24};
// Turns a node address from the parameter tree into its map element. The reference points into the
// node itself, so use it only while the node exists.
ChildSetParameterEntry& ParameterEntry(uint32_t node) {
  return At<ChildSetParameterEntry>(fw::SoundTreeElement(node));
}

// Messages the set sends its children.
inline constexpr uint32_t kMessageAskActive = 4;
// AttachLinked sends this message twice and then message 14 twice, and only to children whose
// owner is of the asset template kind.
inline constexpr uint32_t kMessageGreetAsset = 8;
inline constexpr uint32_t kMessageGreetAssetAgain = 14;
// Carries the set's address. Data template children get it when they are attached, and children
// that outlast ChildSetReleaseAll get it again.
inline constexpr uint32_t kMessageJoinedSet = 32;
// Sent with argument 0 while the child is still linked, before the walk that may remove it.
inline constexpr uint32_t kMessageReleaseNotice = 1006;

// The class record of a data object: slot 1 (the owners of children are data objects).
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t object)> kOwnerClassRecord;
// A class descriptor's factory of named parameters: slot 3 (name, argument) -> object.
inline constexpr vdk::guest::Method<3,
                                    uint32_t(uint32_t descriptor, uint32_t name, uint32_t argument)>
    kDescriptorCreateNamed;
// The owner's slot 4.
inline constexpr vdk::guest::Method<4, uint32_t(uint32_t owner, uint32_t a, uint32_t b, uint32_t c,
                                                uint32_t d, uint32_t e)>
    kOwnerSlot4;

// Passes of a release-all or a teardown: each pass removes links or clears the uses that hold
// them, so a list that needs more was changed under the walk.
inline constexpr uint32_t kReleasePassLimit = 64;

// Longest class name compared; two names that agree this far without ending do not match.
inline constexpr uint32_t kMaxClassNameBytes = 256;

SoundChildSetPtr Set(uint32_t set) {
  return SoundChildSetPtr{set};
}

// Address of the newest link, as LinkFirst inserts at the front. Callers take 0 to mean an empty
// list.
uint32_t Head(SoundChildSetPtr set) {
  return set->sentinel.next;
}

// The sentinel is embedded in the set. The first link stores this address as its previous, so it
// has a predecessor like the links behind it.
uint32_t Sentinel(SoundChildSetPtr set) {
  return set.Field(&SoundChildSet::sentinel).address();
}

// ChildSetFindLink and LinkFirst do not take this lock themselves; callers that need the search
// and the change to be one step hold a SetLock around both.
GuestPtr<fw::SoundLockHolder> LockOf(SoundChildSetPtr set) {
  return set.Field(&SoundChildSet::lock);
}

// Holds the set's lock for a scope (left on every way out, guest exceptions included).
class SetLock {
 public:
  explicit SetLock(SoundChildSetPtr set) : holder_(LockOf(set)) { fw::SoundLockIfPresent(holder_); }
  ~SetLock() { fw::SoundUnlockIfPresent(holder_); }
  // A copy would leave the lock a second time for a single entry.
  SetLock(const SetLock&) = delete;
  SetLock& operator=(const SetLock&) = delete;

 private:
  GuestPtr<fw::SoundLockHolder> holder_;
};

// Gives 0 while no monitor is installed, so each call to a monitor function is preceded by a test
// of this value.
uint32_t Monitor() {
  return *kSoundPlaybackMonitor;
}

// Children are told apart by the class of their owner, not by their own. A missing child or owner
// gives 0, which callers must not take for a class record.
uint32_t OwnerClassRecordOf(uint32_t child) {
  if (child == 0) return 0;
  const uint32_t owner = fw::kSoundObjectGetOwner(child);
  return owner == 0 ? 0 : kOwnerClassRecord(owner);
}

uint32_t DataResourceClass() {
  return objects::kSoundDataTemplateClass.address();
}

void SendToChild(uint32_t child, uint32_t message, uint32_t argument) {
  if (child != 0) fw::kSoundObjectMessageSlot(child, message, argument);
}

// The owner's reaction to a link of its set: its state sent to the route.
void ReportToOwner(SoundChildSetPtr set, ChildLinkPtr link, uint8_t added) {
  // A set without an owner reports nothing. The flag is 1 for a link just attached and 0 when
  // ChildSetNotifyOwnerOfAll repeats the state for existing links.
  const uint32_t owner = set->owner;
  if (owner != 0) kSoundEmitterSendStateToRoute(owner, link.address(), added);
}

// Puts the link in front, so walks see the newest child first; ChildSetReleaseAll relies on this
// order. With A first, adding B gives B.previous = sentinel, B.next = A, A.previous = B and
// sentinel.next = B. The caller holds the lock and has already initialised the link.
void LinkFirst(SoundChildSetPtr set, ChildLinkPtr link) {
  const uint32_t first = Head(set);
  link->previous = Sentinel(set);
  link->next = first;
  if (first != 0) ChildLinkPtr(first)->previous = link.address();
  set->sentinel.next = link.address();
}

// Unlinked, told to the monitor when asked, the child deleted and the link back in the pool.
void RemoveLink(SoundChildSetPtr set, ChildLinkPtr link, bool tell_monitor) {
  // The order matters: the monitor needs link->child, so it is told before the clear, and the pool
  // gets the link last because it may hand it out again at once.
  SoundQueueEntryUnlink(link);
  if (tell_monitor && Monitor() != 0) kMonitorChildReleased(Monitor(), set->owner, link->child);
  SoundQueueEntryClear(link);
  SoundQueueEntryPoolRelease(GetSoundQueueEntryPool(), link);
}

// With stop_at_pinned the walk ends at the first pinned link instead of skipping it, so links
// behind it keep their uses even when they are not pinned themselves.
void ClearUses(SoundChildSetPtr set, bool stop_at_pinned) {
  ForEachLink(set, [&](ChildLinkPtr link) {
    if (stop_at_pinned && link->pinned != 0) return false;
    link->use_count = 0;
    return true;
  });
}

// Removes every link with no use (up to the first pinned one when asked), pass after pass; when
// a pass leaves as many links as the one before, the uses are cleared so the next one frees
// them. Bounded by kReleasePassLimit.
void ReleaseUnused(SoundChildSetPtr set, bool stop_at_pinned, bool tell_monitor) {
  // Holds the number of links the last pass left behind. An unchanged number means that waiting
  // for uses to be dropped brings nothing more.
  uint32_t previous = kChildReleaseCount;
  for (uint32_t pass = 0;; ++pass) {
    const uint32_t head = Head(set);
    // With stop_at_pinned the work is done once a pinned link has become the head, whatever lies
    // behind it.
    if (head == 0 || (stop_at_pinned && ChildLinkPtr(head)->pinned != 0)) return;
    // Tested after the exit above, so a list that the 64th pass (pass 63) empties returns without
    // the warning.
    if (pass == kReleasePassLimit) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(), "child set: release still busy after {} passes, left",
                        kReleasePassLimit);
      return;
    }
    uint32_t kept = 0;
    // After RemoveLink the link is back in the pool, so the callback must not read it again.
    ForEachLink(set, [&](ChildLinkPtr link) {
      if (stop_at_pinned && link->pinned != 0) return false;
      if (link->use_count == 0) {
        RemoveLink(set, link, tell_monitor);
      } else {
        ++kept;
      }
      return true;
    });
    // Say one used link is left and previous is 1. This pass keeps 1 again, so its uses are
    // cleared, the next pass removes it, and the pass after that finds the list empty and returns.
    if (kept == previous) ClearUses(set, stop_at_pinned);
    previous = kept;
  }
}

// Compares two zero-terminated guest strings. Bytes are checked for equality before the test for
// the end, so both must end at the same place: "Asset" against "AssetX" agrees for five bytes and
// fails at the sixth. A missing child, class info or name counts as no match.
bool ClassNameIs(uint32_t child, uint32_t name) {
  if (child == 0 || name == 0) return false;
  const uint32_t info = GuestPtr<fw::SoundObject>(child)->class_info;
  if (info == 0) return false;
  const uint32_t class_name = GuestPtr<fw::SoundClassInfo>(info)->class_name;
  if (class_name == 0) return false;
  for (uint32_t i = 0; i < kMaxClassNameBytes; ++i) {
    const uint8_t a = At<vdk::be_u8>(class_name + i);
    if (a != At<vdk::be_u8>(name + i)) return false;
    if (a == 0) return true;
  }
  return false;
}

// A size below 1 means the key is a plain value; from 1 up it is the address of that many bytes.
// Sizes are compared first, so a value is never read as an address and both byte blocks have the
// compared length. Size 0 with key 7 matches only a link with size 0 and key 7.
bool KeyMatches(ChildLinkPtr link, uint32_t key, int32_t key_size) {
  if (link->key_size != key_size) return false;
  if (key_size < 1) return link->key == key;
  return fw::SoundMemCompare(link->key, key, static_cast<uint32_t>(key_size)) == 0;
}

// Common second half of ChildSetAttach and ChildSetAttachLike. The use is counted before anyone is
// told, so a purge started by one of the calls below passes over a link attached with a use. The
// monitor hears first, then the child, then the owner.
void AttachLinked(SoundChildSetPtr set, uint32_t child, uint32_t link, uint32_t use) {
  if (link == 0) return;  // no link could be had: nothing attached, nothing reported
  const ChildLinkPtr made{link};
  if (use != 0) made->use_count = made->use_count + 1;
  if (Monitor() != 0) kMonitorChildAttached(Monitor(), set->owner, child);
  // The data template needs the exact class record, while the asset template also accepts classes
  // derived from its base. A child whose owner is neither gets no greeting but is still reported
  // to the owner.
  const uint32_t record = OwnerClassRecordOf(child);
  if (record != 0 && record == DataResourceClass()) {
    SendToChild(child, kMessageJoinedSet, set.address());
  } else if (fw::SoundClassIsKindOf(record, objects::kSoundAssetTemplateBaseClass.address())) {
    // One four-word block serves all four messages: what a child writes for one is still there for
    // the next, and nothing here reads it afterwards.
    vdk::guest::StackLocal<vdk::be_u32[4]> scratch;
    for (const uint32_t message : {kMessageGreetAsset, kMessageGreetAsset, kMessageGreetAssetAgain,
                                   kMessageGreetAssetAgain}) {
      SendToChild(child, message, scratch.address());
    }
  }
  ReportToOwner(set, made, 1);
}

}  // namespace

void WarnLongChildList() {
  VDK_LOG_WARN_ONCE(fw::SoundLog(), "child set: list longer than {} links, walk stopped",
                    kChildLinkWalkLimit);
}

// Builds the set in memory the caller provides and returns the same address. The owner is stored
// as a plain address, and the set does not delete it.
uint32_t SoundChildSetConstruct(uint32_t memory, uint32_t owner) {
  vdk::guest::Enter(kSoundChildSetConstruct);
  const SoundChildSetPtr set = Set(memory);
  set->global_registry = 0;
  set->local_registry = 0;
  set->table = kSoundChildSetTable;
  set->local_registry_table = kSoundChildSetRegistryTable;
  SoundQueueEntryConstruct(set.Field(&SoundChildSet::sentinel));
  set->sentinel.key = 0;
  set->sentinel.key_size = 0;
  set->owner = owner;
  set->parameters.unused_12 = 0;
  fw::SoundTreeConstruct(
      set.Field(&SoundChildSet::parameters).Field(&fw::SoundOrderedContainer::tree), kParameterMap,
      false);
  fw::SoundLockHolderCreate(LockOf(set));
  set->global_registry = kGetSoundParameterRegistry();
  // The registry interface is a second table word inside the set, so a set at 0x1000 stores 0x100C
  // here. The registry methods subtract the same offset to get back to the set.
  set->local_registry = set.Field(&SoundChildSet::local_registry_table).address();
  // The monitor is told last, when the list, the map, the lock and both registries are in place.
  if (Monitor() != 0) kMonitorSetConstructed(Monitor(), owner);
  return memory;
}
VDK_GUEST_FUNCTION(kSoundChildSetConstruct, SoundChildSetConstruct);

// Tears down the contents but does not free the set's own memory. Children go first, then the
// parameter objects, the lock and the map.
void SoundChildSetDestruct(uint32_t address) {
  vdk::guest::Enter(kSoundChildSetDestruct);
  const SoundChildSetPtr set = Set(address);
  // Both table words are written again so that slot calls made during the teardown reach this
  // class's methods, even where a derived class had installed its own tables.
  set->table = kSoundChildSetTable;
  set->local_registry_table = kSoundChildSetRegistryTable;
  ForEachLink(set, [&](ChildLinkPtr link) {
    const uint32_t record = OwnerClassRecordOf(link->child);
    if (record != 0 && record == DataResourceClass()) {
      SendToChild(link->child, kMessageReleaseNotice, 0);
      // Gives back one use of a pinned data child. A link whose only use this was drops to 0 and
      // goes in the first pass of ReleaseUnused, without waiting for the uses to be cleared.
      if (link->pinned != 0) link->use_count = link->use_count - 1;
    }
    return true;
  });
  // Pins do not hold links here, and the monitor hears of each child that is released.
  ReleaseUnused(set, false, true);
  const GuestPtr<fw::SoundTree> map =
      set.Field(&SoundChildSet::parameters).Field(&fw::SoundOrderedContainer::tree);
  if (map->head != 0) {
    uint32_t node = fw::SoundTreeBegin(map);
    // The walk ends at the head node or after count entries, whichever comes first, so a damaged
    // chain cannot keep it running.
    for (uint32_t left = map->count; node != map->head && left != 0; --left) {
      const uint32_t object = ParameterEntry(node).object;
      // The map owns these objects. Each entry's key is the object's own name text, so the map
      // must not be searched by name after this point; only the step to the next node and the
      // final destroy follow.
      if (object != 0) fw::kSoundObjectDeleteSlot(object, 1);
      node = fw::SoundTreeNext(node);
    }
  }
  // Told while the owner field and the lock are still there to be used.
  if (Monitor() != 0) kMonitorSetDestroyed(Monitor(), set->owner);
  fw::SoundLockHolderFree(LockOf(set));
  fw::SoundTreeDestroy(map, kParameterMap);
  // The sentinel is a full queue entry and can hold a child of its own. The walks above start
  // behind it, so that child is deleted separately.
  const uint32_t sentinel_child = set->sentinel.child;
  if (sentinel_child != 0) fw::kSoundObjectDeleteSlot(sentinel_child, 1);
}
VDK_GUEST_FUNCTION(kSoundChildSetDestruct, SoundChildSetDestruct);

// Returns the new link, or 0 when the pool gives none. It does not check whether the child is
// already linked: a second call makes a second link, and ChildSetFindLink then returns the newer
// one. Greeting and reporting are left to the caller.
uint32_t ChildSetAddLink(uint32_t address, uint32_t child, uint32_t key, int32_t key_size,
                         uint32_t related) {
  vdk::guest::Enter<"ChildSetAddLink">();
  const SoundChildSetPtr set = Set(address);
  const SetLock lock(set);
  const ChildLinkPtr link = SoundQueueEntryPoolAcquire(GetSoundQueueEntryPool());
  if (link.address() == 0) return 0;
  SoundQueueEntryInit(link, child, key, key_size, related);
  // Linked only after it is filled in, so a walk never meets a half-initialised entry.
  LinkFirst(set, link);
  return link.address();
}

// Needs a valid other_link, as it is used without a test; ChildSetAttachLike looks it up first.
// Otherwise it follows the same steps and failure result as ChildSetAddLink.
uint32_t ChildSetAddLinkLike(uint32_t address, uint32_t child, uint32_t other_link) {
  vdk::guest::Enter<"ChildSetAddLinkLike">();
  const SoundChildSetPtr set = Set(address);
  const SetLock lock(set);
  const ChildLinkPtr link = SoundQueueEntryPoolAcquire(GetSoundQueueEntryPool());
  if (link.address() == 0) return 0;
  SoundQueueEntryInitShared(link, child, ChildLinkPtr{other_link});
  LinkFirst(set, link);
  return link.address();
}

void ChildSetAttach(uint32_t set, uint32_t child, uint32_t key, int32_t key_size, uint32_t use,
                    uint32_t related) {
  vdk::guest::Enter<"ChildSetAttach">();
  // ChildSetAddLink has left its lock by the time AttachLinked runs, so the monitor, child and
  // owner calls are not made under that lock scope.
  AttachLinked(Set(set), child, ChildSetAddLink(set, child, key, key_size, related), use);
}
VDK_GUEST_SLOT(kChildSetMethodTable, kChildSetAttachSlot.kSlot, ChildSetAttach);

// A child `other` that is not in the set attaches nothing.
uint32_t ChildSetAttachLike(uint32_t set, uint32_t child, uint32_t other, uint32_t use) {
  vdk::guest::Enter<"ChildSetAttachLike">();
  const uint32_t other_link = ChildSetFindLink(set, other);
  if (other_link != 0) {
    AttachLinked(Set(set), child, ChildSetAddLinkLike(set, child, other_link), use);
  }
  // The result is 1 even when `other` was not found or no link could be had, so it does not tell
  // whether the child was attached.
  return 1;
}

// Walks from the newest link and stops at the first match, or returns 0. It takes no lock, so the
// address stays good only as long as the caller keeps the link from being removed.
uint32_t ChildSetFindLink(uint32_t set, uint32_t child) {
  vdk::guest::Enter(kChildSetFindLink);
  uint32_t found = 0;
  ForEachLink(Set(set), [&](ChildLinkPtr link) {
    if (link->child != child) return true;
    found = link.address();
    return false;
  });
  return found;
}
VDK_GUEST_FUNCTION(kChildSetFindLink, ChildSetFindLink);

// Removes the link whatever its use count or pin says. If the child is linked more than once, only
// the newest link goes.
void ChildSetDetach(uint32_t set, uint32_t child) {
  vdk::guest::Enter<"ChildSetDetach">();
  const uint32_t link = ChildSetFindLink(set, child);
  if (link != 0) RemoveLink(Set(set), ChildLinkPtr{link}, true);
}

uint32_t ChildLinkIsActive(uint32_t link) {
  vdk::guest::Enter<"ChildLinkIsActive">();
  // A link without a check counts as active and is not asked, so ChildSetPurgeInactive does not
  // collect it. Otherwise the child is sent message 4 and its answer is read as a bool.
  if (ChildLinkPtr(link)->check == 0) return 1;
  vdk::guest::StackLocal<fw::ValueRef> answer;
  fw::kInitLocalValueRef(answer.ptr());
  kSoundRouteDeliver(link, kMessageAskActive, answer.address());
  return fw::kGetValueRefBool(answer.ptr());
}

// At most kPurgeScratchCapacity links a call; the others wait for the next.
void ChildSetPurgeInactive(uint32_t address) {
  vdk::guest::Enter(kChildSetPurgeInactive);
  const SoundChildSetPtr set = Set(address);
  // A child's deletion may purge another set: the collected links are kept on the host too,
  // with their children. Only the first `collected` entries are read, so the arrays are left
  // unfilled (the purge runs on every emitter step, mostly over sets with nothing to purge).
  std::array<uint32_t, kPurgeScratchCapacity> links;
  std::array<uint32_t, kPurgeScratchCapacity> children;
  uint32_t collected = 0;
  ForEachLink(set, [&](ChildLinkPtr link) {
    if (collected == kPurgeScratchCapacity) return false;
    // The use count is tested first, so a child in use is not sent the question.
    if (link->use_count == 0 && ChildLinkIsActive(link.address()) == 0) {
      // The guest scratch receives the same entry, but the removal below reads only the host
      // arrays, which a nested purge cannot overwrite.
      kPurgeScratchLinks[collected] = link.address();
      links[collected] = link.address();
      children[collected++] = link->child;
    }
    return true;
  });
  if (collected == 0) return;
  // A child asked whether it is active may have detached a collected link (and let it be
  // reused): only links still in the set with their child are removed, each once.
  const auto still_linked = [&](uint32_t address_of_link, uint32_t child) {
    // Both address and child must match: a link reused from the pool can be in this set again at
    // the same address but for another child.
    bool found = false;
    ForEachLink(set, [&](ChildLinkPtr link) {
      found = link.address() == address_of_link && link->child == child;
      return !found;
    });
    return found;
  };
  uint32_t kept = 0;
  {
    const SetLock lock(set);
    for (uint32_t i = 0; i < collected; ++i) {
      const ChildLinkPtr gone{links[i]};
      const uint32_t child = children[i];
      if (!still_linked(links[i], child)) continue;
      // Packs the surviving entries to the front. kept never exceeds i, so no unread entry is
      // overwritten: if B has gone from A, B, C, the array starts A, C and kept is 2.
      links[kept++] = links[i];
      // Unlinking at once also makes a repeated entry fail the still_linked test.
      SoundQueueEntryUnlink(gone);
      // Other links may name this child as related. They must let go of it before the child is
      // deleted below, or they would keep a dangling address.
      ForEachLink(set, [&](ChildLinkPtr link) {
        if (link->related == child) link->related = 0;
        return true;
      });
      if (Monitor() != 0) kMonitorChildReleased(Monitor(), set->owner, child);
    }
  }
  // Runs after the lock is left, because clearing a link deletes its child and that may enter
  // another set's purge.
  for (uint32_t i = 0; i < kept; ++i) {
    SoundQueueEntryClear(ChildLinkPtr{links[i]});
    SoundQueueEntryPoolRelease(GetSoundQueueEntryPool(), ChildLinkPtr{links[i]});
  }
}
VDK_GUEST_FUNCTION(kChildSetPurgeInactive, ChildSetPurgeInactive);

// Releases what was attached after the newest pinned child; that child and everything older stay.
// If A, B and C are attached in turn and B is pinned, the list is C, B, A: C goes, while B and A
// remain and get message 32 again. The last two parameters only fit the message signature.
void ChildSetReleaseAll(uint32_t address, uint32_t /*message*/, uint32_t /*block*/) {
  vdk::guest::Enter(kChildSetReleaseAll);
  const SoundChildSetPtr set = Set(address);
  const SetLock lock(set);
  // When no name is set this is 0, ClassNameIs matches nothing and no notice is sent.
  const uint32_t name = *kChildSetReleaseNoticeName;
  ForEachLink(set, [&](ChildLinkPtr link) {
    if (ClassNameIs(link->child, name)) SendToChild(link->child, kMessageReleaseNotice, 0);
    return true;
  });
  // Stops at the first pinned link and does not tell the monitor, unlike the destructor and
  // ChildSetDetach.
  ReleaseUnused(set, true, false);
  ForEachLink(set, [&](ChildLinkPtr link) {
    SendToChild(link->child, kMessageJoinedSet, address);
    return true;
  });
}
VDK_GUEST_FUNCTION(kChildSetReleaseAll, ChildSetReleaseAll);

// A flag, not a count: pinning twice equals pinning once, and an unknown child is ignored. The pin
// guards against ChildSetReleaseAll but not against ChildSetDetach or the destructor.
void ChildSetPin(uint32_t set, uint32_t child) {
  vdk::guest::Enter(kChildSetPin);
  const uint32_t link = ChildSetFindLink(set, child);
  if (link != 0) ChildLinkPtr(link)->pinned = 1;
}
VDK_GUEST_FUNCTION(kChildSetPin, ChildSetPin);

void ChildSetAddUse(uint32_t address, uint32_t child) {
  vdk::guest::Enter<"ChildSetAddUse">();
  // Covers both the search and the change, so the link cannot be removed by another holder of the
  // lock in between.
  const SetLock lock(Set(address));
  const uint32_t link = ChildSetFindLink(address, child);
  if (link != 0) ChildLinkPtr(link)->use_count = ChildLinkPtr(link)->use_count + 1;
}
VDK_GUEST_SLOT(kChildSetMethodTable, kChildSetAddUseSlot.kSlot, ChildSetAddUse);

// Reaching 0 removes nothing here. The link only becomes a candidate for the next purge or
// release.
void ChildSetDropUse(uint32_t address, uint32_t child) {
  vdk::guest::Enter<"ChildSetDropUse">();
  const SetLock lock(Set(address));
  const uint32_t link = ChildSetFindLink(address, child);
  if (link != 0) ChildLinkPtr(link)->use_count = ChildLinkPtr(link)->use_count - 1;
}
VDK_GUEST_SLOT(kChildSetMethodTable, kChildSetDropUseSlot.kSlot, ChildSetDropUse);

// Returns the number of children, not the number written. With capacity 2 and five children it
// writes two and returns 5; with capacity 0 it only counts and leaves `out` alone.
int32_t ChildSetGetChildren(uint32_t address, uint32_t out, uint32_t capacity) {
  vdk::guest::Enter<"ChildSetGetChildren">();
  const SoundChildSetPtr set = Set(address);
  const SetLock lock(set);
  uint32_t count = 0;
  ForEachLink(set, [&](ChildLinkPtr link) {
    if (count < capacity) At<vdk::be_u32>(out + 4 * count) = static_cast<uint32_t>(link->child);
    ++count;
    return true;
  });
  return static_cast<int32_t>(count);
}
VDK_GUEST_SLOT(kChildSetMethodTable, kChildSetGetChildrenSlot.kSlot, ChildSetGetChildren);

// Filters by KeyMatches, so key and key_size follow the same value-or-address rule. As in
// ChildSetGetChildren, the result counts every match, even those beyond the capacity.
int32_t ChildSetCollectByKey(uint32_t address, uint32_t key, int32_t key_size, uint32_t out,
                             uint32_t capacity) {
  vdk::guest::Enter<"ChildSetCollectByKey">();
  const SoundChildSetPtr set = Set(address);
  const SetLock lock(set);
  uint32_t count = 0;
  ForEachLink(set, [&](ChildLinkPtr link) {
    if (!KeyMatches(link, key, key_size)) return true;
    if (count < capacity) At<vdk::be_u32>(out + 4 * count) = static_cast<uint32_t>(link->child);
    ++count;
    return true;
  });
  return static_cast<int32_t>(count);
}
VDK_GUEST_SLOT(kChildSetMethodTable, kChildSetCollectByKeySlot.kSlot, ChildSetCollectByKey);

// On 0 the three output cells are left untouched. For a key size of 1 or more, key_out receives
// the address of the link's key bytes, not a copy of them.
uint32_t ChildSetGetLinkInfo(uint32_t address, uint32_t child, uint32_t key_out,
                             uint32_t key_size_out, uint32_t serial_out) {
  vdk::guest::Enter<"ChildSetGetLinkInfo">();
  const SetLock lock(Set(address));
  const uint32_t found = ChildSetFindLink(address, child);
  if (found == 0) return 0;
  const ChildLinkPtr link{found};
  At<vdk::be_u32>(key_out) = static_cast<uint32_t>(link->key);
  At<vdk::be_s32>(key_size_out) = static_cast<int32_t>(link->key_size);
  At<vdk::be_u32>(serial_out) = static_cast<uint32_t>(link->serial);
  return 1;
}

// Looks at the head alone, the same test that ends ReleaseUnused when it stops at pinned links: 1
// means ChildSetReleaseAll would still have something to release.
uint32_t ChildSetHasUnpinnedFirst(uint32_t address) {
  vdk::guest::Enter<"ChildSetHasUnpinnedFirst">();
  const uint32_t head = Head(Set(address));
  return head != 0 && ChildLinkPtr(head)->pinned == 0 ? 1 : 0;
}

void ChildSetNotifyOwnerOfAll(uint32_t address) {
  vdk::guest::Enter(kChildSetNotifyOwnerOfAll);
  const SoundChildSetPtr set = Set(address);
  // The lock is held across the calls to the owner, so the list stays fixed against other lock
  // holders while each link is reported.
  const SetLock lock(set);
  ForEachLink(set, [&](ChildLinkPtr link) {
    ReportToOwner(set, link, 0);
    return true;
  });
}
VDK_GUEST_FUNCTION(kChildSetNotifyOwnerOfAll, ChildSetNotifyOwnerOfAll);

// The set must have an owner, as the slot is called without a test for 0.
uint32_t ChildSetCallOwnerSlot4(uint32_t set, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                uint32_t e) {
  vdk::guest::Enter<"ChildSetCallOwnerSlot4">();
  return kOwnerSlot4(Set(set)->owner, a, b, c, d, e);
}

// Writes the objects in name order, at most `capacity` of them, but returns the full count so that
// the caller can see when its array was too small. A map without a head node gives 0.
uint32_t ChildSetListParameters(uint32_t address, uint32_t out, uint32_t capacity) {
  vdk::guest::Enter<"ChildSetListParameters">();
  const GuestPtr<fw::SoundTree> map =
      Set(address).Field(&SoundChildSet::parameters).Field(&fw::SoundOrderedContainer::tree);
  if (map->head == 0) return 0;
  uint32_t i = 0;
  uint32_t node = fw::SoundTreeBegin(map);
  for (uint32_t left = map->count; node != map->head && left != 0; --left, ++i) {
    if (i < capacity) {
      At<vdk::be_u32>(out + 4 * i) = static_cast<uint32_t>(ParameterEntry(node).object);
    }
    node = fw::SoundTreeNext(node);
  }
  return map->count;
}

// The local registry interface lies 12 bytes into its set.
uint32_t ChildSetCreateParameter(uint32_t registry, uint32_t name, uint32_t descriptor,
                                 uint32_t argument) {
  vdk::guest::Enter<"ChildSetCreateParameter">();
  // Steps back from the interface address to the set: 0x100C becomes 0x1000. Passing the set's own
  // address here would give a wrong set.
  const SoundChildSetPtr set = Set(registry - offsetof(SoundChildSet, local_registry_table));
  if (descriptor == 0) return 0;
  const uint32_t object = kDescriptorCreateNamed(descriptor, name, argument);
  if (object == 0) return 0;
  vdk::guest::StackLocal<ChildSetParameterEntry> element;
  // The key is the text pointer held by the new object, not the caller's `name`, so the caller's
  // string need not outlive this call.
  element->name = static_cast<uint32_t>(At<fw::SoundParameter>(object).name.text);
  element->object = object;
  // From here on the map owns the object, and SoundChildSetDestruct deletes it.
  fw::SoundTreeInsert(set.Field(&SoundChildSet::parameters).Field(&fw::SoundOrderedContainer::tree),
                      kParameterMap, element.address());
  if (Monitor() != 0) kMonitorParameterCreated(Monitor(), set->owner, object);
  return object;
}
VDK_GUEST_SLOT(kChildSetRegistryMethodTable, kChildSetCreateParameterSlot.kSlot,
               ChildSetCreateParameter);

uint32_t ChildSetFindParameter(uint32_t registry, uint32_t name) {
  vdk::guest::Enter<"ChildSetFindParameter">();
  const SoundChildSetPtr set = Set(registry - offsetof(SoundChildSet, local_registry_table));
  const GuestPtr<fw::SoundTree> map =
      set.Field(&SoundChildSet::parameters).Field(&fw::SoundOrderedContainer::tree);
  // The tree search takes the address of a key cell, not the name itself, so the pointer is first
  // put into guest memory.
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = name;
  const uint32_t node = fw::SoundTreeFind(map, kParameterMap, key.address());
  // Both 0 and the head node mean that no entry has this name.
  if (node == 0 || node == map->head) return 0;
  return ParameterEntry(node).object;
}
VDK_GUEST_SLOT(kChildSetRegistryMethodTable, 0, ChildSetFindParameter);

// Adds one sample to counters shared by all sets; sum divided by samples is the mean list length.
// Starting from zero, samples of 3 and 5 links give peak 5, sum 8 and samples 2.
void ChildSetUpdateStatistics(uint32_t address) {
  vdk::guest::Enter<"ChildSetUpdateStatistics">();
  uint32_t count = 0;
  ForEachLink(Set(address), [&](ChildLinkPtr) {
    ++count;
    return true;
  });
  const GuestPtr<ChildSetStatistics> stats = kChildSetStatistics;
  if (count > stats->peak) stats->peak = count;
  stats->sum = stats->sum + count;
  stats->samples = stats->samples + 1;
  // Strictly above: a count equal to the threshold is not counted.
  if (count > *kChildSetStatisticsThreshold) stats->over_threshold = stats->over_threshold + 1;
}

void SetChildSetMonitor(uint32_t monitor) {
  vdk::guest::Enter(kSetChildSetMonitor);
  *kSoundPlaybackMonitor = monitor;
}
VDK_GUEST_FUNCTION(kSetChildSetMonitor, SetChildSetMonitor);

uint32_t ChildSetGetLocalRegistry(uint32_t set) {
  vdk::guest::Enter<"ChildSetGetLocalRegistry">();
  return Set(set)->local_registry;
}

// Works on a link the caller already holds, without search or lock, unlike ChildSetAddUse. The
// link must still be in use by its set, as a pooled one may belong to another child.
void ChildLinkAddUse(uint32_t link) {
  vdk::guest::Enter<"ChildLinkAddUse">();
  ChildLinkPtr(link)->use_count = ChildLinkPtr(link)->use_count + 1;
}

// Returns the uses that are left. The link stays in the set even at 0 until a purge or release
// takes it.
uint32_t ChildLinkDropUse(uint32_t link) {
  vdk::guest::Enter<"ChildLinkDropUse">();
  ChildLinkPtr(link)->use_count = ChildLinkPtr(link)->use_count - 1;
  return ChildLinkPtr(link)->use_count;
}

uint32_t ChildLinkGetUse(uint32_t link) {
  vdk::guest::Enter<"ChildLinkGetUse">();
  return ChildLinkPtr(link)->use_count;
}

uint32_t ChildLinkGetRelated(uint32_t link) {
  vdk::guest::Enter<"ChildLinkGetRelated">();
  return ChildLinkPtr(link)->related;
}

// Drops the stored address only; the related child is not touched. ChildSetPurgeInactive does the
// same for links that name a child it removes.
void ChildLinkClearRelated(uint32_t link) {
  vdk::guest::Enter<"ChildLinkClearRelated">();
  ChildLinkPtr(link)->related = 0;
}

// The set as its owner's hook owner: slot 2 removes a node, slot 7 tells whether a child is
// still to be served (the first link is there and not pinned).
VDK_GUEST_SLOT(kChildSetMethodTable, 2, ChildSetDetach);
VDK_GUEST_SLOT(kChildSetMethodTable, 7, ChildSetHasUnpinnedFirst);

}  // namespace tavo::sound::playback
