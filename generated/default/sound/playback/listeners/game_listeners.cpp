// Game-driven listeners: the registry keyed by id, the game's callback table, creation (a
// listener in the listener manager and a binding to the game's callbacks), destruction and the
// update of every listener once per engine update.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/listeners/game_listeners_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"
#include "sound/playback/listeners/position_binding_api.h"

namespace tavo::sound::playback {
namespace {

using framework::SoundTree;
using vdk::GuestPtr;
using vdk::guest::At;

// (id, record) pairs, the id compared signed, each once.
const framework::SoundTreeDescriptor kIdTree{framework::SoundTreeKeyKind::kSigned32, 24};
struct IdAndRecord {
  vdk::be_s32 id;
  vdk::be_u32 record;
};
VDK_RECORD_SIZE(IdAndRecord, 8);
constexpr uint32_t kRecordOffset = offsetof(IdAndRecord, record);

// No walk of the registry goes further than this: a longer one means a corrupted link.
constexpr uint32_t kMaxWalk = 1u << 20;

GuestPtr<SoundTree> Tree(GameListenerRegistryPtr registry) {
  return registry.Field(&SoundGameListenerRegistry::tree);
}

uint32_t FindNode(GameListenerRegistryPtr registry, int32_t id) {
  vdk::guest::StackLocal<vdk::be_s32> key;
  *key = id;
  const uint32_t node = framework::SoundTreeFind(Tree(registry), kIdTree, key.address());
  return node == framework::SoundTreeEnd(Tree(registry)) ? 0 : node;
}

uint32_t NodeRecord(uint32_t node) {
  return At<vdk::be_u32>(framework::SoundTreeElement(node) + kRecordOffset);
}

// The copied words of the table: all but word 12.
bool CopiedWord(uint32_t word) {
  return word != offsetof(SoundPositionCallbacks, unused_48) / 4;
}

void CopyCallbacks(PositionCallbacksPtr destination, PositionCallbacksPtr source) {
  for (uint32_t word = 0; word < kSoundPositionCallbackWords; ++word) {
    if (!CopiedWord(word)) continue;
    At<vdk::be_u32>(destination.address() + 4 * word) =
        At<vdk::be_u32>(source.address() + 4 * word);
  }
}

ListenerRegistryPtr ManagerListeners() {
  return SoundListenerManagerRegistry(kGetSoundListenerManager());
}

// The most ids one creation tries: the tree's count comes from guest memory, and a damaged count
// must not make a creation search billions of ids (nor wrap to a handful).
inline constexpr uint32_t kMostIdTries = 1u << 16;

// The next id after the counter that no listener holds: after the counter wraps, ids still in
// use are passed over, and so is -1, creation's failure result. The counter keeps the id.
int32_t NextFreeId(GameListenerRegistryPtr registry) {
  const uint32_t tries = std::min<uint32_t>(registry->tree.count, kMostIdTries) + 2;
  int32_t id = *kSoundGameListenerLastId;
  for (uint32_t i = 0; i < tries; ++i) {
    id = static_cast<int32_t>(static_cast<uint32_t>(id) + 1);
    if (id == kNoSoundGameListener || FindNode(registry, id) != 0) continue;
    *kSoundGameListenerLastId = id;
    return id;
  }
  return kNoSoundGameListener;
}

}  // namespace

void SoundGameListenerCallbacksClear(PositionCallbacksPtr table) {
  vdk::guest::Enter(kSoundGameListenerCallbacksClear);
  for (uint32_t word = 0; word < kSoundPositionCallbackWords; ++word) {
    At<vdk::be_u32>(table.address() + 4 * word) = 0;
  }
}
VDK_GUEST_FUNCTION(kSoundGameListenerCallbacksClear, SoundGameListenerCallbacksClear);

void SoundGameListenerCallbacksCopy(PositionCallbacksPtr destination, PositionCallbacksPtr source) {
  vdk::guest::Enter(kSoundGameListenerCallbacksCopy);
  CopyCallbacks(destination, source);
}
VDK_GUEST_FUNCTION(kSoundGameListenerCallbacksCopy, SoundGameListenerCallbacksCopy);

void SoundGameListenerRegistryConstruct(GameListenerRegistryPtr registry) {
  vdk::guest::Enter(kSoundGameListenerRegistryConstruct);
  // Without memory for the head node the registry stays empty and every creation fails.
  framework::SoundTreeConstruct(Tree(registry), kIdTree, false);
  SoundGameListenerCallbacksClear(kSoundGameListenerCallbacks);
}
VDK_GUEST_FUNCTION(kSoundGameListenerRegistryConstruct, SoundGameListenerRegistryConstruct);

void SoundGameListenerRegistryAtExit() {
  vdk::guest::Enter(kSoundGameListenerRegistryAtExit);
  framework::SoundTreeDestroy(Tree(kSoundGameListenerRegistry), kIdTree);
}
VDK_GUEST_FUNCTION(kSoundGameListenerRegistryAtExit, SoundGameListenerRegistryAtExit);

GameListenerRegistryPtr GetSoundGameListenerRegistry() {
  vdk::guest::Enter(kGetSoundGameListenerRegistry);
  const uint32_t guard = *kSoundGameListenerRegistryGuard;
  if ((guard & 1) == 0) {
    *kSoundGameListenerRegistryGuard = guard + 1;
    SoundGameListenerRegistryConstruct(kSoundGameListenerRegistry);
    vdk::crt::Atexit(kSoundGameListenerRegistryAtExit.kAddress);
  }
  return kSoundGameListenerRegistry;
}
VDK_GUEST_FUNCTION(kGetSoundGameListenerRegistry, GetSoundGameListenerRegistry);

uint32_t SetSoundGameListenerCallbacks(GameListenerRegistryPtr /*registry*/, uint32_t table) {
  vdk::guest::Enter(kSetSoundGameListenerCallbacks);
  if (table == 0) return 0;
  CopyCallbacks(kSoundGameListenerCallbacks, PositionCallbacksPtr{table});
  return 1;
}
VDK_GUEST_FUNCTION(kSetSoundGameListenerCallbacks, SetSoundGameListenerCallbacks);

uint32_t SoundGameListenerAlloc(uint32_t size) {
  vdk::guest::Enter(kSoundGameListenerAlloc);
  return framework::kSoundAlloc(size);
}
VDK_GUEST_FUNCTION(kSoundGameListenerAlloc, SoundGameListenerAlloc);

void SoundGameListenerFree(uint32_t block) {
  vdk::guest::Enter(kSoundGameListenerFree);
  framework::kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundGameListenerFree, SoundGameListenerFree);

void SoundGameListenerCreateUnwind(uint32_t record) {
  vdk::guest::Enter(kSoundGameListenerCreateUnwind);
  SoundGameListenerFree(record);
}
VDK_GUEST_FUNCTION(kSoundGameListenerCreateUnwind, SoundGameListenerCreateUnwind);

void SoundGameListenerEmptyStep() {
  vdk::guest::Enter(kSoundGameListenerEmptyStep);
}
VDK_GUEST_FUNCTION(kSoundGameListenerEmptyStep, SoundGameListenerEmptyStep);

uint32_t SoundGameListenerDeleting(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kSoundGameListenerDeleting);
  if ((flags & 1) != 0) framework::kSoundFree(record);
  return record;
}
VDK_GUEST_FUNCTION(kSoundGameListenerDeleting, SoundGameListenerDeleting);

uint32_t SoundGameListenerInit(GameListenerPtr record, uint32_t table, int32_t id,
                               uint32_t listener) {
  vdk::guest::Enter(kSoundGameListenerInit);
  record->callbacks = table;
  record->context = static_cast<uint32_t>(id);
  record->target = listener;
  kSyncSoundPositionBinding(record);
  return record.address();
}
VDK_GUEST_FUNCTION(kSoundGameListenerInit, SoundGameListenerInit);

int32_t SoundGameListenerCreate(GameListenerRegistryPtr registry) {
  vdk::guest::Enter(kSoundGameListenerCreate);
  const ListenerRegistryPtr listeners = ManagerListeners();
  const uint32_t listener = kSoundListenerCreate(listeners);
  if (listener == 0) return kNoSoundGameListener;
  constexpr uint32_t kSize = sizeof(SoundGameListener);
  const uint32_t record = SoundGameListenerAlloc(kSize);
  if (record == 0) {
    framework::ReportSoundAllocFailure("SoundGameListenerCreate", kSize);
    kSoundListenerRemove(listeners, listener);
    return kNoSoundGameListener;
  }
  const int32_t id = NextFreeId(registry);
  const GameListenerPtr r{record};
  r->callbacks = kSoundGameListenerCallbacks.address();
  r->context = static_cast<uint32_t>(id);
  r->target = listener;
  if (id != kNoSoundGameListener) {
    kSyncSoundPositionBinding(r);
    vdk::guest::StackLocal<IdAndRecord> element;
    element->id = id;
    element->record = record;
    if (framework::SoundTreeInsert(Tree(registry), kIdTree, element.address()).inserted) {
      return id;
    }
  }
  // No free id or no node for it: a listener nobody could find again is not kept.
  SoundGameListenerFree(record);
  kSoundListenerRemove(listeners, listener);
  return kNoSoundGameListener;
}
VDK_GUEST_FUNCTION(kSoundGameListenerCreate, SoundGameListenerCreate);

uint32_t SoundGameListenerFind(GameListenerRegistryPtr registry, int32_t id) {
  vdk::guest::Enter(kSoundGameListenerFind);
  const uint32_t node = FindNode(registry, id);
  return node != 0 ? NodeRecord(node) : 0;
}
VDK_GUEST_FUNCTION(kSoundGameListenerFind, SoundGameListenerFind);

uint32_t SoundGameListenerDestroy(GameListenerRegistryPtr registry, int32_t id) {
  vdk::guest::Enter(kSoundGameListenerDestroy);
  const uint32_t node = FindNode(registry, id);
  if (node == 0) return 0;
  const uint32_t record = NodeRecord(node);
  framework::SoundTreeErase(Tree(registry), kIdTree, node);
  if (record != 0) {
    kSoundListenerRemove(ManagerListeners(), GameListenerPtr(record)->target);
    framework::kSoundFree(record);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSoundGameListenerDestroy, SoundGameListenerDestroy);

uint32_t SoundGameListenerUpdateAll(GameListenerRegistryPtr registry) {
  vdk::guest::Enter(kSoundGameListenerUpdateAll);
  // The ids first: a callback of the game may destroy listeners while they are updated, and
  // each one is looked up again before its update.
  std::vector<int32_t> ids;
  const uint32_t end = framework::SoundTreeEnd(Tree(registry));
  uint32_t node = framework::SoundTreeBegin(Tree(registry));
  for (uint32_t steps = 0; node != end && node != 0 && steps < kMaxWalk; ++steps) {
    ids.push_back(At<vdk::be_s32>(framework::SoundTreeElement(node)));
    node = framework::SoundTreeNext(node);
  }
  uint32_t result = 1;
  for (const int32_t id : ids) {
    const uint32_t found = FindNode(registry, id);
    if (found == 0) continue;
    const uint32_t record = NodeRecord(found);
    if (record == 0) continue;
    if ((kSyncSoundPositionBinding(GameListenerPtr{record}) & 0xFF) == 0) result = 0;
  }
  return result;
}
VDK_GUEST_FUNCTION(kSoundGameListenerUpdateAll, SoundGameListenerUpdateAll);

}  // namespace tavo::sound::playback
