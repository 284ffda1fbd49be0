// The registry of the engine's named objects: a name-ordered map from each object's own name
// text to the object, built on first use and emptied at exit. It owns what it records.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_records.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/values/value_types_records.h"

namespace tavo::sound::playback {

namespace {

using framework::SoundTree;
using vdk::guest::At;

// Key: the name text's address (the object keeps the text); value: the object.
struct NamedObjectEntry {
  vdk::be_u32 name;
  vdk::be_u32 object;
};
VDK_RECORD_SIZE(NamedObjectEntry, 8);

inline constexpr framework::SoundTreeDescriptor kNamedObjectMap{framework::SoundTreeKeyKind::kName,
                                                                24};

vdk::GuestPtr<SoundTree> Entries(uint32_t registry) {
  return vdk::GuestPtr<SoundParameterRegistry>{registry}.Field(&SoundParameterRegistry::entries);
}

NamedObjectEntry& EntryOf(uint32_t node) {
  return At<NamedObjectEntry>(framework::SoundTreeElement(node));
}

void WarnOnce(std::atomic<bool>& reported, const char* what) {
  if (!reported.exchange(true)) {
    VDK_LOG_WARN(framework::SoundLog(), "parameter registry: {} (logged once)", what);
  }
}

// The node recorded under the name text, or end.
uint32_t FindNode(uint32_t registry, uint32_t name) {
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = name;
  return framework::SoundTreeFind(Entries(registry), kNamedObjectMap, key.address());
}

}  // namespace

uint32_t SoundParameterRegistryConstruct(uint32_t registry) {
  vdk::guest::Enter(kSoundParameterRegistryConstruct);
  At<SoundParameterRegistry>(registry).vtable = kSoundParameterRegistryTable;
  framework::SoundTreeConstruct(Entries(registry), kNamedObjectMap, false);
  return registry;
}
VDK_GUEST_FUNCTION(kSoundParameterRegistryConstruct, SoundParameterRegistryConstruct);

void SoundParameterRegistryAtExit() {
  vdk::guest::Enter(kSoundParameterRegistryAtExit);
  kSoundParameterRegistryDestruct(kSoundParameterRegistry.address());
}
VDK_GUEST_FUNCTION(kSoundParameterRegistryAtExit, SoundParameterRegistryAtExit);

uint32_t GetSoundParameterRegistry() {
  vdk::guest::Enter(kGetSoundParameterRegistry);
  vdk::be_u32& guard = *kSoundParameterRegistryGuard;
  if ((guard & 1u) == 0) {
    guard = guard | 1u;
    SoundParameterRegistryConstruct(kSoundParameterRegistry.address());
    vdk::crt::Atexit(kSoundParameterRegistryAtExit.kAddress);
  }
  return kSoundParameterRegistry.address();
}
VDK_GUEST_FUNCTION(kGetSoundParameterRegistry, GetSoundParameterRegistry);

uint32_t SoundParameterRegistryFind(uint32_t registry, uint32_t name) {
  vdk::guest::Enter(kSoundParameterRegistryFind);
  const uint32_t node = FindNode(registry, name);
  if (node == framework::SoundTreeEnd(Entries(registry))) return 0;
  return EntryOf(node).object;
}
VDK_GUEST_FUNCTION(kSoundParameterRegistryFind, SoundParameterRegistryFind);

// An object that cannot be recorded is deleted rather than handed out: nobody could find or
// delete it again. A name already recorded keeps its object, which is the answer when it is of
// the class asked for.
uint32_t SoundParameterRegistryCreate(uint32_t registry, uint32_t name, uint32_t type,
                                      uint32_t initial) {
  vdk::guest::Enter(kSoundParameterRegistryCreate);
  const uint32_t object = values::kValueTypeNewParameter(type, name, initial);
  if (object == 0) {
    static std::atomic<bool> reported{false};
    WarnOnce(reported, "the type made no object; nothing recorded");
    return 0;
  }
  vdk::guest::StackLocal<NamedObjectEntry> element;
  element->name = At<framework::SoundParameter>(object).name.text;
  element->object = object;
  const framework::SoundTreeInsertResult result =
      framework::SoundTreeInsert(Entries(registry), kNamedObjectMap, element.address());
  if (result.inserted) return object;
  uint32_t answer = 0;
  if (result.node != framework::SoundTreeEnd(Entries(registry)) && result.node != 0) {
    const uint32_t recorded = EntryOf(result.node).object;
    if (recorded != 0 && At<vdk::be_u32>(recorded) == At<vdk::be_u32>(object)) answer = recorded;
  } else {
    static std::atomic<bool> reported{false};
    WarnOnce(reported, "no memory to record an object; the object is deleted");
  }
  values::kValueObjectDelete(object, 1);
  return answer;
}
VDK_GUEST_FUNCTION(kSoundParameterRegistryCreate, SoundParameterRegistryCreate);

uint32_t SoundParameterRegistryErase(uint32_t map, uint32_t name) {
  vdk::guest::Enter<"SoundParameterRegistryErase">();
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = name;
  return framework::SoundTreeEraseKey(vdk::GuestPtr<SoundTree>{map}, kNamedObjectMap,
                                      key.address());
}

uint32_t SoundParameterRegistryRemove(uint32_t registry, uint32_t name) {
  vdk::guest::Enter(kSoundParameterRegistryRemove);
  const uint32_t object = kNamedObjectFindSlot(registry, name);
  if (object == 0) return 0;
  SoundParameterRegistryErase(Entries(registry).address(), name);
  values::kValueObjectDelete(object, 1);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundParameterRegistryRemove, SoundParameterRegistryRemove);

void SoundParameterRegistryDestroyEntries(uint32_t registry) {
  vdk::guest::Enter(kSoundParameterRegistryDestroyEntries);
  const vdk::GuestPtr<SoundTree> tree = Entries(registry);
  framework::SoundTreeDestroy(tree, kNamedObjectMap);
  tree->head = 0;
  tree->count = 0;
}
VDK_GUEST_FUNCTION(kSoundParameterRegistryDestroyEntries, SoundParameterRegistryDestroyEntries);

// Each object is deleted once, in name order; the walk takes no more steps than the map holds.
// The object word is cleared before the deletion, so an object that reaches back into the
// registry while it goes finds itself gone.
void SoundParameterRegistryDestruct(uint32_t registry) {
  vdk::guest::Enter(kSoundParameterRegistryDestruct);
  At<SoundParameterRegistry>(registry).vtable = kSoundParameterRegistryTable;
  const vdk::GuestPtr<SoundTree> tree = Entries(registry);
  if (tree->head != 0) {
    const uint32_t end = framework::SoundTreeEnd(tree);
    uint32_t node = framework::SoundTreeBegin(tree);
    for (uint32_t left = tree->count; node != end && left != 0; --left) {
      const uint32_t object = EntryOf(node).object;
      EntryOf(node).object = 0;
      if (object != 0) values::kValueObjectDelete(object, 1);
      node = framework::SoundTreeNext(node);
    }
  }
  SoundParameterRegistryDestroyEntries(registry);
}
VDK_GUEST_FUNCTION(kSoundParameterRegistryDestruct, SoundParameterRegistryDestruct);

}  // namespace tavo::sound::playback
