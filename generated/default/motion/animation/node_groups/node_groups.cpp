// Node groups: creation, the registry, and adding, finding and removing members.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/node_groups/node_groups_api.h"
#include "motion/animation/node_groups/node_groups_records.h"

namespace tavo::motion::animation {

namespace {

using engine::transform::Transform;
using vdk::be_u32;
using vdk::guest::At;

inline constexpr uint32_t kFirstChannel = 0;
inline constexpr uint32_t kWord = 4;
inline constexpr uint32_t kTransformSize = sizeof(Transform);

// Modes of AddNodeGroupItem: 1 grows the arrays, 2 takes a free slot below the capacity.
inline constexpr uint32_t kAddGrowing = 1;
inline constexpr uint32_t kAddBelowCapacity = kGroupItemAddedByScript;

// The registry entries that are read: the count, bounded.
uint32_t RegistryWalkLength() {
  const uint32_t count = *kNodeGroupCount;
  return count < kMaxNodeGroupWalk ? count : kMaxNodeGroupWalk;
}

// The index of the first registered group whose lead is the node, or the walk length.
uint32_t FindGroupIndex(uint32_t node) {
  const uint32_t array = *kNodeGroupArray;
  const uint32_t length = RegistryWalkLength();
  if (array == 0) return length;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t group = At<be_u32>(array + kWord * i);
    if (group != 0 && At<NodeGroup>(group).node == node) return i;
  }
  return length;
}

// Replaces the array in the cell by a new one of new_count elements of size bytes holding the
// first kept elements of the old one (the old one freed); false when there is no memory.
bool GrowArray(be_u32& cell, uint32_t kept, uint32_t new_count, uint32_t size) {
  const uint32_t grown = engine::memory::kEngineAlloc(new_count * size, kFirstChannel);
  if (grown == 0) return false;
  const uint32_t old = cell;
  if (old != 0) {
    vdk::crt::Memcpy(grown, old, kept * size);
    engine::memory::kEngineFree(vdk::GuestPtr<be_u32>(vdk::guest::AddressOf(&cell)), kFirstChannel);
  }
  cell = grown;
  return true;
}

// The member arrays of a group, in the order they are freed, with each one's element size.
struct MemberArray {
  be_u32 NodeGroup::*cell;
  uint32_t size;
};
inline constexpr MemberArray kMemberArrays[] = {{&NodeGroup::items, kWord},
                                                {&NodeGroup::kinds, kWord},
                                                {&NodeGroup::modes, kWord},
                                                {&NodeGroup::saved_transforms, kTransformSize}};

// Frees the block the cell names (first channel) and clears the cell; nothing for 0.
void FreeCell(be_u32& cell) {
  if (cell == 0) return;
  engine::memory::kEngineFree(vdk::GuestPtr<be_u32>(vdk::guest::AddressOf(&cell)), kFirstChannel);
}

// The entries a copy takes from the source: its count, within the capacity its arrays were made
// for, and none when an array does not hold them.
uint32_t CopiedEntries(const NodeGroup& source) {
  const uint32_t entries = source.count < source.capacity ? uint32_t{source.count}
                                                          : uint32_t{source.capacity};
  for (const MemberArray& array : kMemberArrays) {
    if (!vdk::guest::HoldsBytes(source.*array.cell, uint64_t{entries} * array.size)) return 0;
  }
  return entries;
}

}  // namespace

uint32_t NewNodeGroup() {
  vdk::guest::Enter(kNewNodeGroup);
  const uint32_t block = engine::memory::kEngineAlloc(sizeof(NodeGroup), kFirstChannel);
  if (block == 0) return 0;
  NodeGroup& group = At<NodeGroup>(block);
  group.kinds = 0;
  group.node = 0;
  group.items = 0;
  group.saved_transforms = 0;
  engine::transform::kSetTransformIdentity(engine::transform::TransformPtr(
      vdk::guest::AddressOf(&group.saved)));
  group.count = 0;
  group.capacity = uint32_t{*kNewNodeGroupCapacity};
  return block;
}
VDK_GUEST_FUNCTION(kNewNodeGroup, NewNodeGroup);

void RegisterNodeGroup(uint32_t group) {
  vdk::guest::Enter(kRegisterNodeGroup);
  const uint32_t count = *kNodeGroupCount;
  if (count < *kNodeGroupCapacity && *kNodeGroupArray != 0) {
    At<be_u32>(*kNodeGroupArray + kWord * count) = group;
    *kNodeGroupCount = count + 1;
    return;
  }
  if (count >= kMaxNodeGroupWalk) return;  // a registry nobody could walk any more
  if (!GrowArray(*kNodeGroupArray, count, count + 1, kWord)) return;
  At<be_u32>(*kNodeGroupArray + kWord * count) = group;
  *kNodeGroupCapacity = count + 1;
  *kNodeGroupCount = count + 1;
}
VDK_GUEST_FUNCTION(kRegisterNodeGroup, RegisterNodeGroup);

uint32_t FindNodeGroup(uint32_t node) {
  vdk::guest::Enter(kFindNodeGroup);
  const uint32_t index = FindGroupIndex(node);
  if (index >= RegistryWalkLength()) return 0;
  return At<be_u32>(*kNodeGroupArray + kWord * index);
}
VDK_GUEST_FUNCTION(kFindNodeGroup, FindNodeGroup);

bool IsRegisteredNodeGroup(uint32_t group) {
  if (group == 0) return false;
  const uint32_t array = *kNodeGroupArray;
  if (array == 0) return false;
  const uint32_t length = RegistryWalkLength();
  for (uint32_t i = 0; i < length; ++i) {
    if (At<be_u32>(array + kWord * i) == group) return true;
  }
  return false;
}

void RemoveRegisteredRecord(uint32_t node) {
  vdk::guest::Enter<"RemoveRegisteredRecord">();
  const uint32_t length = RegistryWalkLength();
  const uint32_t index = FindGroupIndex(node);
  if (index >= length) return;
  const uint32_t array = *kNodeGroupArray;
  for (uint32_t i = index + 1; i < length; ++i) {
    At<be_u32>(array + kWord * (i - 1)) = uint32_t{At<be_u32>(array + kWord * i)};
  }
  At<be_u32>(array + kWord * (length - 1)) = 0;
  *kNodeGroupCount = length - 1;
}

uint32_t ContainsWord(int32_t count, uint32_t array, uint32_t value) {
  vdk::guest::Enter(kContainsWord);
  for (int32_t i = 0; i < count; ++i) {
    if (At<be_u32>(array + kWord * static_cast<uint32_t>(i)) == value) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kContainsWord, ContainsWord);

uint32_t FindNodeGroupItem(uint32_t group, uint32_t item) {
  vdk::guest::Enter(kFindNodeGroupItem);
  const NodeGroup& g = At<NodeGroup>(group);
  const uint32_t count = g.count;
  const uint32_t items = g.items;
  if (items == 0) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (At<be_u32>(items + kWord * i) == item) return i + 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindNodeGroupItem, FindNodeGroupItem);

// The four member arrays are allocated together; a group without them takes no member below its
// capacity (the slot would lie at address 0). Growing gives arrays of exactly count + 1 members,
// which becomes the capacity, so a later addition below the capacity stays inside them.
void AddNodeGroupItem(uint32_t group, uint32_t item, uint32_t kind, uint32_t transform,
                      uint32_t mode) {
  vdk::guest::Enter(kAddNodeGroupItem);
  if (FindNodeGroupItem(group, item) != 0) return;
  NodeGroup& g = At<NodeGroup>(group);
  const uint32_t count = g.count;
  if (mode == kAddBelowCapacity) {
    if (!(count < g.capacity)) return;
    if (g.items == 0 || g.kinds == 0 || g.saved_transforms == 0 || g.modes == 0) return;
  } else if (mode == kAddGrowing) {
    const uint32_t grown = count + 1;
    if (grown == 0) return;
    if (!GrowArray(g.items, count, grown, kWord) || !GrowArray(g.kinds, count, grown, kWord) ||
        !GrowArray(g.saved_transforms, count, grown, kTransformSize) ||
        !GrowArray(g.modes, count, grown, kWord)) {
      return;
    }
    g.capacity = grown;
  } else {
    return;
  }
  const uint32_t last = count;
  g.count = count + 1;
  At<be_u32>(g.items + kWord * last) = item;
  At<be_u32>(g.kinds + kWord * last) = kind;
  At<be_u32>(g.modes + kWord * last) = mode;
  vdk::crt::Memcpy(g.saved_transforms + kTransformSize * last, transform, kTransformSize);
}
VDK_GUEST_FUNCTION(kAddNodeGroupItem, AddNodeGroupItem);

// Member k (from 1) goes: the later members move down one place. A position past the count moves
// nothing and the last member goes; a group without members keeps its count of 0. A group whose
// count exceeds its capacity (its arrays hold capacity members) is left alone.
void RemoveNodeGroupMember(uint32_t group, uint32_t position) {
  vdk::guest::Enter(kRemoveNodeGroupMember);
  if (position == 0) return;
  NodeGroup& g = At<NodeGroup>(group);
  const uint32_t count = g.count;
  if (count == 0 || count > g.capacity) return;
  for (uint32_t i = position; i < count; ++i) {
    for (be_u32 NodeGroup::*array : {&NodeGroup::items, &NodeGroup::kinds, &NodeGroup::modes}) {
      const uint32_t base = g.*array;
      if (base != 0) At<be_u32>(base + kWord * (i - 1)) = uint32_t{At<be_u32>(base + kWord * i)};
    }
    const uint32_t transforms = g.saved_transforms;
    if (transforms != 0) {
      vdk::crt::Memcpy(transforms + kTransformSize * (i - 1), transforms + kTransformSize * i,
                       kTransformSize);
    }
  }
  g.count = count - 1;
}
VDK_GUEST_FUNCTION(kRemoveNodeGroupMember, RemoveNodeGroupMember);

// The header and the base transform copied; the arrays made for the source's capacity and its
// entries copied into them. A capacity whose arrays cannot be made (too large, or no memory)
// leaves the destination an empty table without arrays.
void CopyKeyedTransformTable(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CopyKeyedTransformTable">();
  NodeGroup& d = At<NodeGroup>(destination);
  const NodeGroup& s = At<NodeGroup>(source);
  d.node = uint32_t{s.node};
  vdk::crt::Memcpy(vdk::guest::AddressOf(&d.saved), vdk::guest::AddressOf(&s.saved), kTransformSize);
  const uint32_t capacity = s.capacity;
  const uint32_t entries = CopiedEntries(s);
  d.count = entries;
  d.capacity = capacity;
  for (const MemberArray& array : kMemberArrays) d.*array.cell = 0;
  if (capacity == 0) return;
  for (const MemberArray& array : kMemberArrays) {
    const uint64_t bytes = uint64_t{capacity} * array.size;
    const uint32_t block =
        bytes > 0x7FFFFFFF ? 0 : engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), kFirstChannel);
    if (block == 0) {
      for (const MemberArray& made : kMemberArrays) FreeCell(d.*made.cell);
      d.count = 0;
      d.capacity = 0;
      return;
    }
    d.*array.cell = block;
  }
  for (const MemberArray& array : kMemberArrays)
    vdk::crt::Memcpy(d.*array.cell, s.*array.cell, entries * array.size);
}

void DestroyKeyedTransformTable(uint32_t table) {
  vdk::guest::Enter<"DestroyKeyedTransformTable">();
  NodeGroup& t = At<NodeGroup>(table);
  for (const MemberArray& array : kMemberArrays) FreeCell(t.*array.cell);
  vdk::guest::StackLocal<be_u32> cell;
  *cell = table;
  engine::memory::kEngineFree(cell.ptr(), kFirstChannel);
}

}  // namespace tavo::motion::animation
