// The sound instance registry: the one map from instance id to instance, built on first use.
#include <cstdint>
#include <optional>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/logging.h>

#include "sound/api/emitter_callbacks_api.h"
#include "sound/api/parameters_api.h"
#include "sound/api/sound_api.h"
#include "sound/api/voice_internal.h"
#include "sound/data/bank_list_api.h"
#include "sound/data/batch_preload_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/classes/class_registry_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/playback/instances/sound_instances_api.h"

namespace tavo::sound::api {

using vdk::GuestPtr;
using vdk::guest::At;

const framework::SoundTreeDescriptor kSoundInstanceMapOrder{
    framework::SoundTreeKeyKind::kSigned32,
    framework::kSoundTreeKeyOffset + sizeof(SoundInstanceEntry)};

namespace {

// Room for a parameter's full name (the names are at most 45 characters).
inline constexpr uint32_t kEventNameSize = 256;
// The start-up sound data file's whole path, and the ids of its two start-up objects. The path
// is fixed: the engine's start loads the file before the game has set the sound data path, so
// it names the sound data folder itself (the game data path and the sound folder).
inline constexpr char kStartupDataPath[] = "game:\\data\\sound\\startup.bnk";
inline constexpr char kStartupObjectIdA[] = "00000001-0000-0001";
inline constexpr char kStartupObjectIdB[] = "00000001-0000-0002";

GuestPtr<framework::SoundTree> Instances(GuestPtr<SoundInstanceRegistry> registry) {
  return registry.Field(&SoundInstanceRegistry::instances);
}

GuestPtr<SoundInstanceEntry> EntryOf(uint32_t node) {
  return GuestPtr<SoundInstanceEntry>(framework::SoundTreeElement(node));
}

// The node of the id's entry, or the end.
uint32_t FindNode(GuestPtr<SoundInstanceRegistry> registry, int32_t id) {
  vdk::guest::StackLocal<vdk::be_s32> key;
  *key = id;
  return framework::SoundTreeFind(Instances(registry), kSoundInstanceMapOrder, key.address());
}

// The callback table an instance copies: the game's when it gives a complete one.
uint32_t ChosenCallbacks(uint32_t table) {
  if (table != 0 && EmitterCallbacksComplete(GuestPtr<EmitterCallbackTable>(table)) != 0)
    return table;
  return GetDefaultEmitterCallbackTable();
}

// Every id of the registry in ascending order, as a list of nodes from kSoundAlloc. False (and
// nothing left allocated) when memory runs out.
bool CopyIds(GuestPtr<SoundInstanceRegistry> registry, GuestPtr<SoundInstanceIdList> list);
void FreeIds(GuestPtr<SoundInstanceIdList> list);

// A registry tree from guest memory may loop: every walk over it stops after this many entries.
bool InstanceWalkStep(uint32_t& steps, GuestPtr<SoundInstanceRegistry> registry) {
  if (++steps <= voice_detail::kWalkLimit) return true;
  voice_detail::WarnOnce("instance registry walk", registry.address());
  return false;
}

// A walk in id order: the ids of the map ascend strictly, so a node whose id does not come after
// the one before ends the walk (a successor loop repeats an id at once), as does the step bound.
class InstanceWalk {
 public:
  explicit InstanceWalk(GuestPtr<SoundInstanceRegistry> registry) : registry_(registry) {}
  bool Step(uint32_t node) {
    if (!InstanceWalkStep(steps_, registry_)) return false;
    const int32_t id = EntryOf(node)->id;
    if (steps_ > 1 && id <= last_) {
      voice_detail::WarnOnce("instance registry walk", registry_.address());
      return false;
    }
    last_ = id;
    return true;
  }

 private:
  GuestPtr<SoundInstanceRegistry> registry_;
  uint32_t steps_ = 0;
  int32_t last_ = 0;
};

// Posts to every registered id without a copy of the ids: after each post the walk looks up
// the next id above the one just posted, so that commands changing the registry cannot
// disturb it either.
uint32_t PostToEveryIdInPlace(GuestPtr<SoundInstanceRegistry> registry, uint32_t command) {
  const GuestPtr<framework::SoundTree> instances = Instances(registry);
  const uint32_t end = framework::SoundTreeEnd(instances);
  uint32_t node = framework::SoundTreeBegin(instances);
  if (node == end) return 0;
  uint32_t result = 1;
  uint32_t steps = 0;
  while (node != end && InstanceWalkStep(steps, registry)) {
    const int32_t id = EntryOf(node)->id;
    const uint32_t posted = kPostSoundInstanceCommand(registry.address(), command, id);
    if ((posted & 0xFFu) == 0) result = 0;
    vdk::guest::StackLocal<vdk::be_s32> key;
    *key = id;
    node = framework::SoundTreeUpperBound(instances, kSoundInstanceMapOrder, key.address());
  }
  return result;
}

bool CopyIds(GuestPtr<SoundInstanceRegistry> registry, GuestPtr<SoundInstanceIdList> list) {
  list->count = 0;
  const uint32_t head = framework::kSoundAlloc(sizeof(SoundInstanceIdNode));
  list->head = head;
  if (head == 0) return false;
  At<SoundInstanceIdNode>(head).next = head;
  At<SoundInstanceIdNode>(head).previous = head;
  const GuestPtr<framework::SoundTree> instances = Instances(registry);
  const uint32_t end = framework::SoundTreeEnd(instances);
  InstanceWalk walk(registry);
  for (uint32_t node = framework::SoundTreeBegin(instances); node != end && walk.Step(node);
       node = framework::SoundTreeNext(node)) {
    const uint32_t id_node = framework::kSoundAlloc(sizeof(SoundInstanceIdNode));
    if (id_node == 0) {
      FreeIds(list);
      return false;
    }
    const uint32_t last = At<SoundInstanceIdNode>(head).previous;
    At<SoundInstanceIdNode>(id_node).id = EntryOf(node)->id;
    At<SoundInstanceIdNode>(id_node).next = head;
    At<SoundInstanceIdNode>(id_node).previous = last;
    At<SoundInstanceIdNode>(last).next = id_node;
    At<SoundInstanceIdNode>(head).previous = id_node;
    list->count = list->count + 1;
  }
  return true;
}

void FreeIds(GuestPtr<SoundInstanceIdList> list) {
  const uint32_t head = list->head;
  if (head == 0) return;
  // At most one free per listed id: a list whose links were bent into a ring still ends.
  uint32_t remaining = list->count;
  for (uint32_t node = At<SoundInstanceIdNode>(head).next;
       node != head && node != 0 && remaining != 0; --remaining) {
    const uint32_t next = At<SoundInstanceIdNode>(node).next;
    framework::kSoundFree(node);
    node = next;
  }
  framework::kSoundFree(head);
  list->head = 0;
  list->count = 0;
}

}  // namespace

GuestPtr<SoundInstanceRegistry> SoundInstanceRegistryConstruct(
    GuestPtr<SoundInstanceRegistry> registry) {
  vdk::guest::Enter<"SoundInstanceRegistryConstruct">();
  framework::SoundTreeConstruct(Instances(registry), kSoundInstanceMapOrder, false);
  registry->startup_entry = 0;
  registry->startup_object_a = 0;
  registry->startup_object_b = 0;
  return registry;
}

void SoundInstanceRegistryDestruct(GuestPtr<SoundInstanceRegistry> registry) {
  vdk::guest::Enter<"SoundInstanceRegistryDestruct">();
  framework::SoundTreeDestroy(Instances(registry), kSoundInstanceMapOrder);
}

void SoundInstanceRegistryAtExit() {
  vdk::guest::Enter(kSoundInstanceRegistryAtExit);
  SoundInstanceRegistryDestruct(kSoundInstanceRegistry);
  *kSoundInstanceRegistryGuard = *kSoundInstanceRegistryGuard & ~1u;
}
VDK_GUEST_FUNCTION(kSoundInstanceRegistryAtExit, SoundInstanceRegistryAtExit);

GuestPtr<SoundInstanceRegistry> GetSoundInstanceRegistry() {
  vdk::guest::Enter(kGetSoundInstanceRegistry);
  if ((*kSoundInstanceRegistryGuard & 1u) == 0) {
    *kSoundInstanceRegistryGuard = *kSoundInstanceRegistryGuard + 1u;
    SoundInstanceRegistryConstruct(kSoundInstanceRegistry);
    vdk::crt::Atexit(kSoundInstanceRegistryAtExit.kAddress);
  }
  return kSoundInstanceRegistry;
}
VDK_GUEST_FUNCTION(kGetSoundInstanceRegistry, GetSoundInstanceRegistry);

uint32_t FindSoundInstance(GuestPtr<SoundInstanceRegistry> registry, int32_t id) {
  vdk::guest::Enter<"FindSoundInstance">();
  const uint32_t node = FindNode(registry, id);
  if (node == framework::SoundTreeEnd(Instances(registry))) return 0;
  return EntryOf(node)->instance;
}

int32_t CreateSoundInstance(uint32_t registry_address, int32_t event_key, uint32_t table) {
  vdk::guest::Enter(kCreateSoundInstance);
  const GuestPtr<SoundInstanceRegistry> registry(registry_address);
  const uint32_t callbacks = ChosenCallbacks(table);
  vdk::guest::StackLocal<std::array<uint8_t, kEventNameSize>> name;
  BuildSoundParameterName(event_key, name.address(), kEventNameSize);
  const uint32_t directory = playback::kGetSoundParameterRegistry();
  const uint32_t definition = playback::kSoundParameterRegistryFind(directory, name.address());
  if (definition == 0) return -1;

  // The counter only grows; should it ever wrap, the values that name every instance (-2) and
  // a failed creation (-1) are passed over.
  int32_t id = *kNextSoundInstanceId;
  while (id == -2 || id == -1)
    id = static_cast<int32_t>(static_cast<uint32_t>(id) + 1);
  *kNextSoundInstanceId = static_cast<int32_t>(static_cast<uint32_t>(id) + 1);
  const uint32_t block = framework::kSoundAlloc(sizeof(SoundInstance));
  if (block == 0) {
    framework::ReportSoundAllocFailure("CreateSoundInstance", sizeof(SoundInstance));
    return -1;
  }
  playback::kSoundInstanceConstruct(block, definition, id, static_cast<uint32_t>(event_key),
                                    callbacks);
  vdk::guest::StackLocal<SoundInstanceEntry> entry;
  entry->id = id;
  entry->instance = block;
  const framework::SoundTreeInsertResult inserted =
      framework::SoundTreeInsert(Instances(registry), kSoundInstanceMapOrder, entry.address());
  if (!inserted.inserted) {
    // Not registered (no memory for the node): nobody could reach the instance, so it goes
    // again with what it holds, and the id stays used up.
    playback::kSoundInstanceRemoveSlots(block, -2);
    playback::kSoundInstanceDelete(block, 1);
    return -1;
  }
  return id;
}
VDK_GUEST_FUNCTION(kCreateSoundInstance, CreateSoundInstance);

uint32_t RegisterSoundCallbacks(uint32_t table, uint32_t event_key) {
  vdk::guest::Enter(kRegisterSoundCallbacks);
  return static_cast<uint32_t>(kCreateSoundInstance(GetSoundInstanceRegistry().address(),
                                                    static_cast<int32_t>(event_key), table));
}
VDK_GUEST_FUNCTION(kRegisterSoundCallbacks, RegisterSoundCallbacks);

uint32_t PostSoundInstanceCommandToIds(GuestPtr<SoundInstanceRegistry> registry, uint32_t command,
                                       GuestPtr<SoundInstanceIdList> list) {
  vdk::guest::Enter<"PostSoundInstanceCommandToIds">();
  const uint32_t head = list->head;
  if (list->count == 0 || head == 0) return 0;
  uint32_t result = 1;
  // One post per listed id at most: a list whose links were bent into a ring still ends.
  uint32_t remaining = list->count;
  for (uint32_t node = At<SoundInstanceIdNode>(head).next; node != head && node != 0;
       node = At<SoundInstanceIdNode>(node).next) {
    const int32_t id = At<SoundInstanceIdNode>(node).id;
    const uint32_t posted = kPostSoundInstanceCommand(registry.address(), command, id);
    if (result != 1 || (posted & 0xFFu) == 0) result = 0;
    if (id == -2 || --remaining == 0) break;
  }
  return result;
}

uint32_t PostSoundInstanceCommand(uint32_t registry_address, uint32_t command, int32_t id) {
  vdk::guest::Enter(kPostSoundInstanceCommand);
  const GuestPtr<SoundInstanceRegistry> registry(registry_address);
  if (id != -2) {
    const uint32_t instance = FindSoundInstance(registry, id);
    if (instance == 0) return 0;
    return playback::kSoundInstanceCommand(instance, static_cast<int32_t>(command), -2);
  }
  vdk::guest::StackLocal<SoundInstanceIdList> list;
  if (!CopyIds(registry, list.ptr())) {
    framework::ReportSoundAllocFailure("PostSoundInstanceCommand (id list)",
                                       sizeof(SoundInstanceIdNode));
    return PostToEveryIdInPlace(registry, command);
  }
  const uint32_t result = PostSoundInstanceCommandToIds(registry, command, list.ptr());
  FreeIds(list.ptr());
  return result;
}
VDK_GUEST_FUNCTION(kPostSoundInstanceCommand, PostSoundInstanceCommand);

void ReleaseSoundInstanceParts(uint32_t registry_address, int32_t id) {
  vdk::guest::Enter(kReleaseSoundInstanceParts);
  const GuestPtr<SoundInstanceRegistry> registry(registry_address);
  if (id == 0) return;
  if (id != -2) {
    const uint32_t instance = FindSoundInstance(registry, id);
    if (instance != 0) playback::kSoundInstanceRemoveSlots(instance, -2);
    return;
  }
  const uint32_t spared = FindSoundInstance(registry, 0);
  const GuestPtr<framework::SoundTree> instances = Instances(registry);
  InstanceWalk walk(registry);
  for (uint32_t node = framework::SoundTreeBegin(instances);
       node != framework::SoundTreeEnd(instances) && walk.Step(node);
       node = framework::SoundTreeNext(node)) {
    const uint32_t instance = EntryOf(node)->instance;
    if (instance != spared) playback::kSoundInstanceRemoveSlots(instance, -2);
  }
}
VDK_GUEST_FUNCTION(kReleaseSoundInstanceParts, ReleaseSoundInstanceParts);

void UpdateSoundInstances(uint32_t registry_address) {
  vdk::guest::Enter(kUpdateSoundInstances);
  const GuestPtr<SoundInstanceRegistry> registry(registry_address);
  const GuestPtr<framework::SoundTree> instances = Instances(registry);
  InstanceWalk walk(registry);
  for (uint32_t node = framework::SoundTreeBegin(instances);
       node != framework::SoundTreeEnd(instances) && walk.Step(node);
       node = framework::SoundTreeNext(node)) {
    playback::kSoundInstanceUpdateSlots(EntryOf(node)->instance);
  }
}
VDK_GUEST_FUNCTION(kUpdateSoundInstances, UpdateSoundInstances);

uint32_t LoadStartupSoundObjects(GuestPtr<SoundInstanceRegistry> registry) {
  vdk::guest::Enter<"LoadStartupSoundObjects">();
  if (registry->startup_object_a != 0) return 1;

  vdk::guest::StackLocal<std::array<char, sizeof(kStartupDataPath)>> path;
  vdk::guest::WriteString(path.address(), kStartupDataPath, sizeof(kStartupDataPath));
  const GuestPtr<data::SoundDatabase> database(data::GlobalSoundDatabase());
  if (data::LoadSoundDatabase(database.address(), path.address()) == 0) return 0;

  vdk::guest::StackLocal<std::array<framework::SoundId, 2>> ids;
  vdk::guest::StackLocal<std::array<char, framework::kSoundIdTextLength + 1>> text;
  const GuestPtr<framework::SoundId> first(ids.address());
  const GuestPtr<framework::SoundId> second(ids.address() + sizeof(framework::SoundId));
  vdk::guest::WriteString(text.address(), kStartupObjectIdA, sizeof(kStartupObjectIdA));
  framework::ParseSoundId(first, text.address());
  vdk::guest::WriteString(text.address(), kStartupObjectIdB, sizeof(kStartupObjectIdB));
  framework::ParseSoundId(second, text.address());
  data::PreloadSoundObjects(database, first, 2);

  registry->startup_object_a = data::AcquireSoundObject(database, first);
  registry->startup_object_b = data::AcquireSoundObject(database, second);
  if (registry->startup_object_a == 0 || registry->startup_object_b == 0) return 0;

  // The start-up entry is an emitter template: its slot 7 makes the players of voices that
  // follow a game object.
  const uint32_t type_name = objects::kSoundEmitterTemplateClass->class_name;
  if (type_name != 0) {
    registry->startup_entry =
        framework::kSoundCreateObjectByClassName(framework::kGetSoundClassRegistry(), type_name);
  }
  const uint32_t event_key = kNewSoundInstanceId();
  kCreateSoundInstance(registry.address(), static_cast<int32_t>(event_key), 0);
  data::ClearSoundResourceTable(database);
  data::ClearPreloadedSoundObjects(database);
  return 1;
}

}  // namespace tavo::sound::api
