// Named value types and their registry: one type per distinct name, kept for the whole run.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"
#include "sound/values/type_registry_api.h"
#include "sound/values/value_kinds_internal.h"
#include "sound/values/value_roots_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::values {

using framework::SoundTree;
using framework::SoundTreeDescriptor;
using framework::SoundTreeKeyKind;
using vdk::be_u32;
using vdk::guest::At;

namespace {

// Keys are the types' own name texts, compared as unsigned bytes; the map does not own them.
constexpr SoundTreeDescriptor kRegistryOrder{.key_kind = SoundTreeKeyKind::kName,
                                             .node_size = 16 + sizeof(NamedValueTypeEntry)};

vdk::GuestPtr<SoundTree> Tree(uint32_t registry) {
  return vdk::GuestPtr<SoundTree>(registry);
}

uint32_t OwnNamePlace(uint32_t type) {
  return type + static_cast<uint32_t>(offsetof(NamedValueType, own_name));
}

NamedValueTypeEntry& EntryOf(uint32_t node) {
  return At<NamedValueTypeEntry>(framework::SoundTreeElement(node));
}

// The type's own name and memory, without its method table's destructor.
void FreeNamedType(uint32_t type) {
  framework::kSoundStringRelease(framework::SoundStringPtr(OwnNamePlace(type)));
  framework::kSoundFree(type);
}

}  // namespace

// ---- The named value type.

uint32_t NamedValueTypeConstruct(uint32_t type, uint32_t name) {
  vdk::guest::Enter<"NamedValueTypeConstruct">();
  InstallValueTypeTables();
  kTwoWordValueConstruct(type, kValueKindNamed, ValueTypeName(ValueKind::kNamed));
  detail::SetMethodTable(type, ValueTypeTable(ValueKind::kNamed));
  framework::kSoundStringFromCString(framework::SoundStringPtr(OwnNamePlace(type)),
                                     name != 0 ? name : ValueEmptyText());
  return type;
}

uint32_t NamedValueTypeGetName(uint32_t type) {
  vdk::guest::Enter<"NamedValueTypeGetName">();
  return At<NamedValueType>(type).own_name.text;
}

void NamedValueTypeWriteTypeTag(uint32_t type, uint32_t stream) {
  vdk::guest::Enter(kNamedValueTypeWriteTypeTag);
  streams::kStreamWriteU32(stream, kValueKindNamed);
  streams::kStreamWriteString(stream, OwnNamePlace(type));
}
VDK_GUEST_FUNCTION(kNamedValueTypeWriteTypeTag, NamedValueTypeWriteTypeTag);

void NamedValueTypeDestruct(uint32_t type) {
  vdk::guest::Enter<"NamedValueTypeDestruct">();
  framework::kSoundStringRelease(framework::SoundStringPtr(OwnNamePlace(type)));
}

uint32_t NamedValueTypeDelete(uint32_t type, uint32_t flags) {
  vdk::guest::Enter(kNamedValueTypeDelete);
  NamedValueTypeDestruct(type);
  if ((flags & 1u) != 0) framework::kSoundFree(type);
  return type;
}
VDK_GUEST_FUNCTION(kNamedValueTypeDelete, NamedValueTypeDelete);

// ---- The registry.

bool NamedValueTypeRegistryConstruct(uint32_t registry) {
  vdk::guest::Enter<"NamedValueTypeRegistryConstruct">();
  return framework::SoundTreeConstruct(Tree(registry), kRegistryOrder, false);
}

void NamedValueTypeRegistryDestruct(uint32_t registry) {
  vdk::guest::Enter<"NamedValueTypeRegistryDestruct">();
  const vdk::GuestPtr<SoundTree> tree = Tree(registry);
  if (tree->head == 0) return;
  // Bounded by the count: a corrupted link structure cannot make the walk loop.
  const uint32_t end = framework::SoundTreeEnd(tree);
  uint32_t node = framework::SoundTreeBegin(tree);
  for (uint32_t left = tree->count; node != end && left != 0; --left) {
    const uint32_t type = EntryOf(node).type;
    if (type != 0) FreeNamedType(type);
    EntryOf(node).type = 0;
    node = framework::SoundTreeNext(node);
  }
  framework::SoundTreeDestroy(tree, kRegistryOrder);
  tree->head = 0;
  tree->count = 0;
}

void NamedValueTypeRegistryAtExit() {
  vdk::guest::Enter(kNamedValueTypeRegistryAtExit);
  NamedValueTypeRegistryDestruct(kNamedValueTypeRegistry);
  *kNamedValueTypeRegistryGuard = *kNamedValueTypeRegistryGuard & ~1u;
}
VDK_GUEST_FUNCTION(kNamedValueTypeRegistryAtExit, NamedValueTypeRegistryAtExit);

uint32_t GetNamedValueTypeRegistry() {
  vdk::guest::Enter<"GetNamedValueTypeRegistry">();
  be_u32& guard = *kNamedValueTypeRegistryGuard;
  if ((guard & 1u) == 0) {
    guard = guard + 1u;
    NamedValueTypeRegistryConstruct(kNamedValueTypeRegistry);
    vdk::crt::Atexit(kNamedValueTypeRegistryAtExit.kAddress);
  }
  return kNamedValueTypeRegistry;
}

uint32_t FindOrCreateNamedValueType(uint32_t registry, uint32_t name) {
  vdk::guest::Enter<"FindOrCreateNamedValueType">();
  const vdk::GuestPtr<SoundTree> tree = Tree(registry);
  vdk::guest::StackLocal<NamedValueTypeEntry> element;
  element->name = name != 0 ? name : ValueEmptyText();
  const uint32_t found = framework::SoundTreeFind(tree, kRegistryOrder, element.address());
  if (tree->head != 0 && found != framework::SoundTreeEnd(tree)) return EntryOf(found).type;

  const uint32_t type = framework::kSoundAlloc(sizeof(NamedValueType));
  if (type == 0) {
    framework::ReportSoundAllocFailure("FindOrCreateNamedValueType", sizeof(NamedValueType));
    return 0;
  }
  NamedValueTypeConstruct(type, element->name);
  if (At<vdk::be_u8>(element->name) != 0 &&
      At<NamedValueType>(type).own_name.text == framework::SoundEmptyBuffer()) {
    FreeNamedType(type);  // the name's copy could not be allocated: never file it under ""
    return 0;
  }
  // The key is the type's own copy of the name, so the caller's text need not outlive the call.
  element->name = At<NamedValueType>(type).own_name.text;
  element->type = type;
  if (!framework::SoundTreeInsert(tree, kRegistryOrder, element.address()).inserted) {
    FreeNamedType(type);  // no node for it (or no map): the type does not count as registered
    return 0;
  }
  return type;
}

}  // namespace tavo::sound::values
