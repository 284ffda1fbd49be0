// The counterparts of the level load that have no other home: applying the saved object
// transforms, the slot-4 release, moving a scene node under a new parent, the loaded-file slot
// queries, the loader's record accessors and its callback runner.
#include <algorithm>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"

namespace tavo::resource::level {

namespace {

using engine::scene::SceneNode;

inline constexpr uint32_t kTransformBytes = 84;
// Where an object's record holds its transform, and the object's second copy of it.
inline constexpr uint32_t kRecordTransform = 24;
inline constexpr uint32_t kObjectTransformCopy = 36;

uint32_t Load32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The loaded-file slot holding the address; -1 when none does.
int64_t SlotHolding(uint32_t address) {
  const engine::helpers::LoadedBlock block = engine::helpers::FindLoadedBlock(address);
  return block.found ? int64_t{block.slot} : -1;
}

// Copies the entry's transform to dst when the 84 bytes there are the game's memory.
void CopyTransform(uint32_t entry, uint32_t dst) {
  if (!Followable(dst, kTransformBytes)) return;
  vdk::crt::Memmove(dst, entry + offsetof(SavedTransformEntry, transform), kTransformBytes);
}

}  // namespace

void RestoreLevelTransforms() {
  vdk::guest::Enter(kRestoreLevelTransforms);
  for (uint32_t i = 0; i < *kSavedTransformCount && i < kSavedTransformSlots; ++i) {
    const uint32_t entry = (kSavedTransformTable + static_cast<int32_t>(i)).address();
    const uint32_t object = kSavedTransformTable[static_cast<int32_t>(i)].object;
    if (!Followable(object, kObjectTransformCopy + 4)) continue;
    const uint32_t record = Load32(object + 4);
    if (Followable(record, 4)) CopyTransform(entry, Load32(record) + kRecordTransform);
    CopyTransform(entry, Load32(object + kObjectTransformCopy));
  }
}
VDK_GUEST_FUNCTION(kRestoreLevelTransforms, RestoreLevelTransforms);

void ReleaseSlot4Data() {
  vdk::guest::Enter<"ReleaseSlot4Data">();
  engine::helpers::ReleaseBlockSlot(4);
  engine::memory::kEngineFree(kLevelTableBlock.Field(&LevelTableBlock::slot4_block), 1);
}

// The scene tree's own move (a node taken out while a sibling walk moves on keeps a next link
// that must not be followed back into its old list).
uint32_t AppendChildNode(vdk::GuestPtr<SceneNode> parent, vdk::GuestPtr<SceneNode> node) {
  vdk::guest::Enter<"AppendChildNode">();
  engine::scene::MoveNodeUnderParent("AppendChildNode", parent, node, false);
  return parent ? static_cast<uint32_t>(int32_t{parent->child_count}) : 0;
}

uint32_t IsInSnapshotSlot(uint32_t address) {
  vdk::guest::Enter<"IsInSnapshotSlot">();
  return SlotHolding(address) == 1 ? 1 : 0;
}

uint32_t GetLevelBufferIndex(uint32_t address) {
  vdk::guest::Enter<"GetLevelBufferIndex">();
  const int64_t slot = SlotHolding(address);
  return slot == 2 ? 1 : slot == 3 ? 2 : 0;
}

uint32_t ReadWordAt0(uint32_t record) {
  vdk::guest::Enter<"ReadWordAt0">();
  return Load32(record);
}

uint32_t ReadWordAt4(uint32_t record) {
  vdk::guest::Enter<"ReadWordAt4">();
  return Load32(record + 4);
}

void WriteFloatAt72(uint32_t record, float value) {
  vdk::guest::Enter<"WriteFloatAt72">();
  vdk::guest::At<vdk::be_f32>(record + 72) = value;
}

void LevelLoaderNoOp() {
  vdk::guest::Enter<"LevelLoaderNoOp">();
}

void RunLoaderCallback() {
  vdk::guest::Enter<"RunLoaderCallback">();
  // With its first guard word 0 the runner would enter itself without end; and a routine that
  // runs the runner again would too. Both return at once.
  thread_local bool running = false;
  if (running || kLoaderCallback->first_guard == 0) return;
  if (kLoaderCallback->second_guard != 0 || kLoaderCallback->routine == 0) return;
  running = true;
  vdk::guest::Call<void()>(kLoaderCallback->routine);
  running = false;
}

std::vector<uint32_t> FlaggedLevelResources() {
  const LevelResourceTable& table = *kLevelResourceTable;
  const uint32_t count = std::min<uint32_t>(table.count, kLevelResourceTableLimit);
  std::vector<uint32_t> flagged;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pointer = table.resources + 4 * i, flag = table.flags + i;
    if (!Followable(pointer, 4) || !Followable(flag, 1)) break;
    const uint32_t resource = Load32(pointer);
    if (vdk::guest::At<vdk::be_u8>(flag) != 0 && resource != 0) flagged.push_back(resource);
  }
  return flagged;
}

}  // namespace tavo::resource::level
