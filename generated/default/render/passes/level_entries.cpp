// The level entry recording: two scene walks that look each node's level-of-detail value up in
// the level loader's keys and record per entry a word and a byte, or a visibility word; and the
// registered objects with their finder, appender, getter and saved counts.
#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/scene/scene_morph_api.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/scene_walks.h"
#include "frontend/ui/ui_api.h"
#include "render/context/context_api.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {
namespace {

using engine::scene::NodePtr;
using WalkStep = engine::scene::RecursiveWalkStep;

inline constexpr uint32_t kTableBits = 0x60;
inline constexpr uint32_t kMeshBit = 0x2;
inline constexpr uint32_t kMeshWord = 2;
inline constexpr uint32_t kHiddenBit = 0x80000000;
// The entries a level's table may hold as far as the walks look (the loader's count is data).
inline constexpr uint32_t kMaxLevelEntries = 1u << 16;
// The registered objects' indices are 16 bits wide.
inline constexpr uint32_t kMaxRegisteredObjects = 0xFFFF;
inline constexpr uint16_t kNotRegistered = 0xFFFF;

// The key search: the compare comes before the bound test, so key[n] is read once when the value
// is absent. The index reached is kept in the image's search word; n when absent. A walk that has
// compared all it may finds nothing more.
bool FindLevelEntry(uint32_t value, uint32_t& index) {
  if (WalkStep::Spent()) return false;
  const vdk::GuestPtr<vdk::be_u32> keys{kLevelEntryTable->keys};
  // A level without a list (none made, or one without meshes) has no entry to find.
  if (!keys) return false;
  uint32_t n = kLevelEntryTable->count;
  if (n > kMaxLevelEntries) n = kMaxLevelEntries;
  uint32_t i = 0;
  *kLevelEntrySearchIndex = 0;
  while (keys[static_cast<int32_t>(i)] != value && i < n) {
    ++i;
    *kLevelEntrySearchIndex = i;
  }
  WalkStep::Spend(uint64_t{i} + 1);
  index = i;
  return i != n;
}

// The node's level-of-detail value: entry 0 of the table its object record's first word leads
// to (0 when the table has no entry).
uint32_t NodeTableValue(uint32_t record) {
  const uint32_t owner = engine::scene::kGetNodeOwnerFirstWord(record);
  const uint32_t table = frontend::ui::kReadFirstWord(owner);
  vdk::guest::StackLocal<vdk::be_u32> key;
  vdk::guest::StackLocal<vdk::be_u32> value;
  context::kGetKeyedTableEntry(table, 0, key.address(), value.address());
  return *value;
}

// Bits 0x60: the node's entry, or nothing when its record's first word is 0 (false: the walk
// stops at the node).
template <typename Record>
bool VisitTableNode(NodePtr node, Record&& record) {
  const uint32_t r = node->owner;
  if (engine::scene::kGetNodeOwnerFirstWord(r) == 0) return false;
  uint32_t i = 0;
  if (FindLevelEntry(NodeTableValue(r), i)) record(r, i);
  return true;
}

// A mesh node (word +0 exactly 2): the mesh's parts whose texture keys are entries mark their
// entry's byte, 1 for a persistent object, else the node's byte where it is still 0.
void RecordMeshParts(NodePtr node) {
  const uint32_t object = node->owner;
  const uint32_t mesh = vdk::guest::At<vdk::be_u32>(object + 0x10);
  if (mesh == 0) return;
  const uint32_t parts = vdk::guest::At<vdk::be_u32>(mesh + 4);
  const uint32_t count = vdk::guest::At<vdk::be_u16>(mesh + 0xC);
  const vdk::GuestPtr<vdk::be_u8> bytes{kLevelEntryTable->bytes};
  for (uint32_t j = 0; j < count && !WalkStep::Spent(); ++j) {
    const uint32_t e = parts + 20 * j;
    const uint32_t m = vdk::guest::At<vdk::be_u32>(e + 4);
    if (m == 0 || vdk::guest::At<vdk::be_u16>(e + 0xC) != 0) continue;
    const context::KeyedTable& table =
        vdk::guest::At<context::KeyedTable>(vdk::guest::At<vdk::be_u32>(m));
    if (table.indirect != 0) continue;
    const uint32_t v = vdk::guest::At<vdk::be_u32>(table.values);
    uint32_t i = 0;
    if (!FindLevelEntry(v, i) || !bytes) continue;  // no bytes: none built in memory phase 2
    vdk::be_u8& byte = bytes[static_cast<int32_t>(i)];
    if (engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(object)) != 0) {
      byte = 1;
    } else if (byte == 0) {
      byte = node->memory_phase;
    }
  }
}

}  // namespace

void RecordSceneNodeEntries(uint32_t node_address) {
  vdk::guest::Enter(kRecordSceneNodeEntries);
  const NodePtr node{node_address};
  if (!node) return;
  WalkStep step("RecordSceneNodeEntries", node_address);
  if (!step.entered()) return;
  const uint32_t f = node->owner_kind;
  if ((f & kTableBits) != 0) {
    const bool go_on = VisitTableNode(node, [&](uint32_t r, uint32_t i) {
      engine::scene::kSetInstanceToState(engine::scene::MorphInstancePtr(r), 0);
      // Only the lists the level has are written (the load lists no per-entry bytes).
      if (const vdk::GuestPtr<vdk::be_u32> words{kLevelEntryTable->words})
        words[static_cast<int32_t>(i)] = engine::scene::kGetNodeOwnerSecondWord(r);
      if (const vdk::GuestPtr<vdk::be_u8> bytes{kLevelEntryTable->bytes})
        bytes[static_cast<int32_t>(i)] = node->memory_phase;
    });
    if (!go_on) return;
  }
  if ((f & kMeshBit) != 0 && node->owner_kind == kMeshWord) RecordMeshParts(node);
  WalkStep::ForEachChild(node, [](uint32_t child) { RecordSceneNodeEntries(child); });
}
VDK_GUEST_FUNCTION(kRecordSceneNodeEntries, RecordSceneNodeEntries);

void RecordSceneNodeEntriesEntry(uint32_t node) {
  vdk::guest::Enter(kRecordSceneNodeEntriesEntry);
  RecordSceneNodeEntries(node);
}
VDK_GUEST_FUNCTION(kRecordSceneNodeEntriesEntry, RecordSceneNodeEntriesEntry);

void RecordSceneNodeVisibility(uint32_t node_address) {
  vdk::guest::Enter(kRecordSceneNodeVisibility);
  const NodePtr node{node_address};
  if (!node) return;
  WalkStep step("RecordSceneNodeVisibility", node_address);
  if (!step.entered()) return;
  if ((node->owner_kind & kTableBits) != 0) {
    const bool go_on = VisitTableNode(node, [&](uint32_t, uint32_t i) {
      // The marks exist from the level's set-up on.
      if (const vdk::GuestPtr<vdk::be_u32> marks{kLevelEntryTable->visibility})
        marks[static_cast<int32_t>(i)] = (node->category_mask & kHiddenBit) == 0 ? 1u : 0u;
    });
    if (!go_on) return;
  }
  WalkStep::ForEachChild(node, [](uint32_t child) { RecordSceneNodeVisibility(child); });
}
VDK_GUEST_FUNCTION(kRecordSceneNodeVisibility, RecordSceneNodeVisibility);

uint16_t FindRegisteredObject(uint32_t object) {
  vdk::guest::Enter(kFindRegisteredObject);
  const vdk::GuestPtr<vdk::be_u32> objects{kLevelEntryTable->registered_objects};
  uint32_t count = kLevelEntryTable->registered_object_count;
  if (count > kMaxRegisteredObjects) count = kMaxRegisteredObjects;
  for (uint32_t i = 0; i < count; ++i) {
    if (objects[static_cast<int32_t>(i)] == object) return static_cast<uint16_t>(i);
  }
  // Absent answers the mark the appender tests, never the index of the first object.
  return kNotRegistered;
}
VDK_GUEST_FUNCTION(kFindRegisteredObject, FindRegisteredObject);

void RegisterObject(uint32_t object) {
  vdk::guest::Enter(kRegisterObject);
  if (FindRegisteredObject(object) != kNotRegistered) return;
  const uint32_t count = kLevelEntryTable->registered_object_count;
  // The store has room for its own words only.
  if (count >= kRegisteredObjectStoreCapacity) {
    vdk::guest::Trap(22);
    return;
  }
  vdk::guest::At<vdk::be_u32>(kRegisteredObjectStore + 4 * count) = object;
  kLevelEntryTable->registered_object_count = count + 1;
}
VDK_GUEST_FUNCTION(kRegisterObject, RegisterObject);

uint32_t GetRegisteredObject(uint32_t index) {
  vdk::guest::Enter(kGetRegisteredObject);
  return vdk::GuestPtr<vdk::be_u32>(
      kLevelEntryTable->registered_objects)[static_cast<int32_t>(index & 0xFFFF)];
}
VDK_GUEST_FUNCTION(kGetRegisteredObject, GetRegisteredObject);

void MarkRegisteredObjectCountA() {
  vdk::guest::Enter(kMarkRegisteredObjectCountA);
  kLevelEntryTable->saved_count_a = kLevelEntryTable->registered_object_count;
}
VDK_GUEST_FUNCTION(kMarkRegisteredObjectCountA, MarkRegisteredObjectCountA);

void MarkRegisteredObjectCountB() {
  vdk::guest::Enter(kMarkRegisteredObjectCountB);
  kLevelEntryTable->saved_count_b = kLevelEntryTable->registered_object_count;
}
VDK_GUEST_FUNCTION(kMarkRegisteredObjectCountB, MarkRegisteredObjectCountB);

}  // namespace tavo::render::passes
