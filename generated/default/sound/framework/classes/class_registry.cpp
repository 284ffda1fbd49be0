// The class registry: one name-ordered set of every class record, whose nodes are embedded in the
// records; look-up, creation and the auxiliary call by name, and the collection of a kind.
#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_records_internal.h"
#include "sound/framework/classes/class_registry_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::framework {
namespace {

using vdk::guest::At;

constexpr uint32_t kRed = 0;
constexpr uint32_t kNil = kSoundTreeNil.address();
// No red-black tree in 32-bit memory is deeper than 64 levels; a descent that goes further meets
// links that loop.
constexpr uint32_t kMaxDescent = 128;

// Registry nodes are keyed by the word at +16 (the class name's address), compared as names.
constexpr SoundTreeDescriptor kRegistryOrder{.key_kind = SoundTreeKeyKind::kName, .node_size = 24};
// A set of class records: 20-byte nodes keyed by the record's address.
constexpr SoundTreeDescriptor kRecordSetOrder{.key_kind = SoundTreeKeyKind::kUnsigned32,
                                              .node_size = sizeof(SoundClassSetNode)};

SoundTreeNode& Node(uint32_t node) {
  return At<SoundTreeNode>(node);
}
vdk::GuestPtr<SoundTree> TreeOf(uint32_t registry) {
  return vdk::GuestPtr<SoundTree>(registry + offsetof(SoundClassRegistry, tree));
}
uint32_t NodeOf(uint32_t record) {
  return record + offsetof(SoundClassRecord, registry_node);
}
uint32_t KeyOf(uint32_t node) {
  return node + kSoundTreeKeyOffset;
}

// Where a new key goes: the parent to link under and the side, or the present node of an equal
// key. A descent that does not end (links that loop) finds nothing and links nothing.
struct Place {
  uint32_t parent = 0;
  bool left = false;
  uint32_t equal = 0;
  bool found = false;
};

Place FindPlace(uint32_t registry, uint32_t key) {
  const uint32_t head = TreeOf(registry)->head;
  Place place;
  uint32_t parent = head;
  uint32_t node = Node(head).parent;
  bool left = true;
  for (uint32_t depth = 0; node != kNil; ++depth) {
    if (depth == kMaxDescent) return place;
    parent = node;
    left = SoundTreeKeyLess(SoundTreeKeyKind::kName, key, KeyOf(node));
    node = left ? Node(node).left : Node(node).right;
  }
  // The equal key, if any, is the parent when the descent ended to its right, else the parent's
  // predecessor (none below the first node).
  uint32_t candidate = head;
  if (parent != head) {
    if (!left) {
      candidate = parent;
    } else if (parent != Node(head).left) {
      candidate = SoundTreePrevious(parent);
    }
  }
  if (candidate != head && !SoundTreeKeyLess(SoundTreeKeyKind::kName, KeyOf(candidate), key)) {
    place.equal = candidate;
  }
  place.parent = parent;
  place.left = left;
  place.found = true;
  return place;
}

// Alias resolution shared by the look-ups: address 0 names no class.
uint32_t ResolveName(uint32_t name) {
  if (name == 0) return 0;
  if (vdk::crt::Strcmp(name, kLegacyLoadedWaveName) == 0) return kLoadedWaveClassName;
  if (vdk::crt::Strcmp(name, kLegacyLoadedWaveAltName) == 0) return kLoadedWaveAltClassName;
  return name;
}

}  // namespace

void SoundClassRegistryAtExit() {
  vdk::guest::Enter(kSoundClassRegistryAtExit);
}
VDK_GUEST_FUNCTION(kSoundClassRegistryAtExit, SoundClassRegistryAtExit);

uint32_t SoundClassRegistryInit(uint32_t registry) {
  vdk::guest::Enter(kSoundClassRegistryInit);
  SoundClassRegistry& r = At<SoundClassRegistry>(registry);
  const uint32_t head = registry + offsetof(SoundClassRegistry, head_node);
  r.tree.flag = 0;
  r.tree.head = head;
  r.tree.count = 0;
  r.head_node.left = head;
  r.head_node.parent = kNil;
  r.head_node.right = head;
  r.head_node.colour = kRed;
  r.head_key = 0;
  r.head_value = 0;
  return registry;
}
VDK_GUEST_FUNCTION(kSoundClassRegistryInit, SoundClassRegistryInit);

uint32_t GetSoundClassRegistry() {
  vdk::guest::Enter(kGetSoundClassRegistry);
  vdk::be_u32& guard = *kSoundClassRegistryGuard;
  if ((guard & 1u) == 0) {
    guard = guard | 1u;
    SoundClassRegistryInit(kSoundClassRegistry.address());
    vdk::crt::Atexit(kSoundClassRegistryAtExit.kAddress);
  }
  return kSoundClassRegistry.address();
}
VDK_GUEST_FUNCTION(kGetSoundClassRegistry, GetSoundClassRegistry);

uint32_t SoundClassRegistryLinkNode(uint32_t result, uint32_t registry, uint32_t side,
                                    uint32_t parent, uint32_t node) {
  vdk::guest::Enter(kSoundClassRegistryLinkNode);
  const vdk::GuestPtr<SoundTree> tree = TreeOf(registry);
  const uint32_t head = tree->head;
  SoundTreeNode& n = Node(node);
  n.parent = parent;
  n.left = kNil;
  n.right = kNil;
  n.colour = kRed;
  tree->count = tree->count + 1;
  SoundTreeNode& h = Node(head);
  if (parent == head) {
    h.parent = node;
    h.left = node;
    h.right = node;
  } else if (side != 0) {
    Node(parent).left = node;
    if (parent == h.left) h.left = node;
  } else {
    Node(parent).right = node;
    if (parent == h.right) h.right = node;
  }
  SoundTreeInsertFixup(tree, node);
  At<vdk::be_u32>(result) = node;
  return result;
}
VDK_GUEST_FUNCTION(kSoundClassRegistryLinkNode, SoundClassRegistryLinkNode);

void SoundClassRegistryAdd(uint32_t registry, uint32_t record) {
  vdk::guest::Enter(kSoundClassRegistryAdd);
  const uint32_t node = NodeOf(record);
  const Place place = FindPlace(registry, KeyOf(node));
  if (!place.found || place.equal != 0) return;  // the first record of a name stays
  vdk::guest::StackLocal<vdk::be_u32> linked;
  SoundClassRegistryLinkNode(linked.address(), registry, place.left ? 1 : 0, place.parent, node);
}
VDK_GUEST_FUNCTION(kSoundClassRegistryAdd, SoundClassRegistryAdd);

uint32_t SoundClassNameAlias(uint32_t name) {
  vdk::guest::Enter(kSoundClassNameAlias);
  return ResolveName(name);
}
VDK_GUEST_FUNCTION(kSoundClassNameAlias, SoundClassNameAlias);

uint32_t SoundClassRegistryFind(uint32_t registry, uint32_t name) {
  vdk::guest::Enter(kSoundClassRegistryFind);
  const uint32_t resolved = ResolveName(name);
  if (resolved == 0) return 0;
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = resolved;
  const vdk::GuestPtr<SoundTree> tree = TreeOf(registry);
  const uint32_t node = SoundTreeLowerBound(tree, kRegistryOrder, key.address());
  if (node == SoundTreeEnd(tree) ||
      SoundTreeKeyLess(SoundTreeKeyKind::kName, key.address(), KeyOf(node))) {
    return 0;
  }
  return At<SoundClassRecord>(node - offsetof(SoundClassRecord, registry_node)).registry_value;
}
VDK_GUEST_FUNCTION(kSoundClassRegistryFind, SoundClassRegistryFind);

uint32_t SoundCreateObjectByClassName(uint32_t registry, uint32_t name) {
  vdk::guest::Enter(kSoundCreateObjectByClassName);
  const uint32_t record = SoundClassRegistryFind(registry, ResolveName(name));
  return record == 0 ? 0 : SoundClassCreateInstance(record);
}
VDK_GUEST_FUNCTION(kSoundCreateObjectByClassName, SoundCreateObjectByClassName);

uint32_t SoundClassCallAuxiliary(uint32_t registry, uint32_t name, uint32_t argument) {
  vdk::guest::Enter(kSoundClassCallAuxiliary);
  const uint32_t record = SoundClassRegistryFind(registry, ResolveName(name));
  if (record == 0) return 0;
  const uint32_t auxiliary = At<SoundClassRecord>(record).auxiliary;
  // No registration sets the function: no result rather than a call of address 0.
  if (auxiliary == 0) return 0;
  return vdk::guest::Call<uint32_t(uint32_t)>(auxiliary, argument);
}
VDK_GUEST_FUNCTION(kSoundClassCallAuxiliary, SoundClassCallAuxiliary);

void SoundClassCollectKindOf(uint32_t registry, uint32_t set, uint32_t name) {
  vdk::guest::Enter(kSoundClassCollectKindOf);
  const vdk::GuestPtr<SoundTree> tree = TreeOf(registry);
  const vdk::GuestPtr<SoundTree> output(set);
  const uint32_t end = SoundTreeEnd(tree);
  const uint32_t bound = tree->count;
  uint32_t node = SoundTreeBegin(tree);
  for (uint32_t visited = 0; node != end && visited < bound; ++visited) {
    const uint32_t record = node - offsetof(SoundClassRecord, registry_node);
    // The record's value word holds its own address: the set's element is copied from it.
    if (SoundClassIsKindOfName(record, name) != 0) {
      SoundTreeInsert(output, kRecordSetOrder, record + offsetof(SoundClassRecord, registry_value));
    }
    node = SoundTreeNext(node);
  }
}
VDK_GUEST_FUNCTION(kSoundClassCollectKindOf, SoundClassCollectKindOf);

}  // namespace tavo::sound::framework
