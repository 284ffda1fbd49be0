// The volume record's construction and the accessors of volumes and volume nodes that the image's
// class and built-in tables reach.
#include <cstddef>
#include <cstring>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "script/errors/errors_api.h"

namespace tavo::render::scene_driver {

namespace {

// The object-handle type word whose pointer has the subrecord.
constexpr uint32_t kHandleWithSubrecord = 4;
// A byte offset added to the handle's pointer word: a pointer of 0x1000 gives 0x1085.
constexpr uint32_t kHandleSubrecordOffset = 133;
constexpr int8_t kInitialPriority = 64;

VolumePtr VolumeOf(SceneNodePtr node) {
  return VolumePtr(node->owner);
}

void CopyCorner(engine::transform::Vector3& to, const engine::transform::Vector3& from) {
  to.x = from.x;
  to.y = from.y;
  to.z = from.z;
}

}  // namespace

// Category and priority are set before the block is cleared, which works because the clear stops
// at min_corner and both fields lie outside that range. Moving either field ahead of the corners
// would wipe its value. active_prev is not set here; ListActiveVolume writes it before
// UnlistActiveVolume reads it.
VolumePtr CreateVolume() {
  vdk::guest::Enter<"CreateVolume">();
  const VolumePtr volume(engine::memory::kEngineAlloc(sizeof(Volume), 0));
  SetVolumePrimary(volume);
  SetVolumePriority(volume, static_cast<uint8_t>(kInitialPriority));
  // The lists, the seam-link words and the six spare words (+0..+95).
  std::memset(&*volume, 0, offsetof(Volume, min_corner));
  engine::transform::Vector3 corner;
  // The unset values serve both as marks and as starting points. FitVolumeBounds replaces a corner
  // if any component still equals its mark, and the fit lowers a minimum or raises a maximum only
  // past the current value, so the unset minimum has to lie above real coordinates and the unset
  // maximum below them.
  corner.x = corner.y = corner.z = *kUnsetMinimum;
  CopyCorner(volume->min_corner, corner);
  corner.x = corner.y = corner.z = *kUnsetMaximum;
  CopyCorner(volume->max_corner, corner);
  volume->user_byte = 0;
  volume->unused_126 = 0;
  volume->active_next = 0;
  volume->state = kVolumeUndetermined;
  volume->requested_state = kNoStateRequest;
  volume->view_cull_value = 0.0f;
  volume->in_active_list = 0;
  volume->word_408 = -1;
  return volume;
}

void SetVolumePrimary(VolumePtr volume) {
  vdk::guest::Enter<"SetVolumePrimary">();
  volume->category = 0;
}

// The point search prefers any primary volume that holds the point, whatever the priorities.
// UpdateVolumeOfPoint also looks for a new volume on each call while the current one is secondary,
// even if the point is still inside it.
void SetVolumeSecondary(VolumePtr volume) {
  vdk::guest::Enter<"SetVolumeSecondary">();
  volume->category = 1;
}

void SetVolumePriority(VolumePtr volume, uint32_t value) {
  vdk::guest::Enter<"SetVolumePriority">();
  // The byte is kept as signed, so 200 becomes -56. ChooseVolume starts its candidates at priority
  // 0, so a volume below 0 is never picked for holding the point and can only come back as the
  // last child.
  volume->priority = static_cast<int8_t>(value & 0xFF);
}

uint32_t GetVolumePriority(VolumePtr volume) {
  vdk::guest::Enter<"GetVolumePriority">();
  // The cast through uint8_t stops sign extension: a stored -1 reads as 255, not 0xFFFFFFFF.
  return static_cast<uint8_t>(volume->priority);
}

// Copies the three components, so the caller may reuse its corner afterwards. The order of minimum
// and maximum is not checked.
void SetVolumeBoundsMin(VolumePtr volume, Vec3Ptr corner) {
  vdk::guest::Enter<"SetVolumeBoundsMin">();
  CopyCorner(volume->min_corner, *corner);
}

void SetVolumeBoundsMax(VolumePtr volume, Vec3Ptr corner) {
  vdk::guest::Enter<"SetVolumeBoundsMax">();
  CopyCorner(volume->max_corner, *corner);
}

void GetVolumeBoundsMin(uint32_t volume, uint32_t out) {
  vdk::guest::Enter(kGetVolumeBoundsMin);
  CopyCorner(*Vec3Ptr(out), VolumePtr(volume)->min_corner);
}
VDK_GUEST_FUNCTION(kGetVolumeBoundsMin, GetVolumeBoundsMin);

void GetVolumeBoundsMax(uint32_t volume, uint32_t out) {
  vdk::guest::Enter(kGetVolumeBoundsMax);
  CopyCorner(*Vec3Ptr(out), VolumePtr(volume)->max_corner);
}
VDK_GUEST_FUNCTION(kGetVolumeBoundsMax, GetVolumeBoundsMax);

// Gives the address of the corner inside the volume, so a write through it changes the box itself,
// unlike the copy GetVolumeBoundsMin makes.
Vec3Ptr GetVolumeMinCornerAddress(VolumePtr volume) {
  vdk::guest::Enter<"GetVolumeMinCornerAddress">();
  return volume.Field(&Volume::min_corner);
}

Vec3Ptr GetVolumeMaxCornerAddress(VolumePtr volume) {
  vdk::guest::Enter<"GetVolumeMaxCornerAddress">();
  return volume.Field(&Volume::max_corner);
}

uint32_t GetVolumeNodeType(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeNodeType">();
  return node->owner_kind;
}

// Also serves as GetNodePayload, so the owner word need not be a Volume; the type word from
// GetVolumeNodeType tells what it points to.
VolumePtr GetVolumeNodeVolume(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeNodeVolume">();
  return VolumeOf(node);
}

SceneNodePtr GetVolumeNodeParent(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeNodeParent">();
  return node->parent.get();
}

// A result of 0 means the node has no global transform; FitVolumeBounds skips such a child.
uint32_t GetVolumeNodeTransform(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeNodeTransform">();
  return node->global.get().address();
}

uint32_t IsLastSibling(SceneNodePtr node) {
  vdk::guest::Enter<"IsLastSibling">();
  return engine::scene::kGetNextSiblingNode(node).address() == 0 ? 1 : 0;
}

// UpdateVolumeOfPoint relies on this list running from high to low priority: from a primary volume
// that still holds the point, it stops at the first neighbour whose priority is not above the
// current one.
uint32_t GetVolumeNeighbourHead(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeNeighbourHead">();
  return VolumeOf(node)->neighbours.head.get().address();
}

uint32_t GetVolumeNeighbourCount(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeNeighbourCount">();
  return VolumeOf(node)->neighbours.count;
}

uint32_t GetVolumeCategory(SceneNodePtr node) {
  vdk::guest::Enter(kGetVolumeCategory);
  return VolumeOf(node)->category;
}
VDK_GUEST_FUNCTION(kGetVolumeCategory, GetVolumeCategory);

uint32_t GetVolumeUserByte(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeUserByte">();
  return VolumeOf(node)->user_byte;
}

void SetVolumeUserByte(SceneNodePtr node, uint32_t value) {
  vdk::guest::Enter<"SetVolumeUserByte">();
  VolumeOf(node)->user_byte = static_cast<uint8_t>(value & 0xFF);
}

float GetVolumeViewCullValue(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeViewCullValue">();
  return VolumeOf(node)->view_cull_value;
}

void SetVolumeViewCullValue(SceneNodePtr node, float value) {
  vdk::guest::Enter<"SetVolumeViewCullValue">();
  VolumeOf(node)->view_cull_value = value;
}

uint32_t GetHandleSubrecord(uint32_t handle) {
  vdk::guest::Enter<"GetHandleSubrecord">();
  // A handle has the layout of a scene node's first two words: the type word, the pointer.
  const SceneNodePtr h(handle);
  if (h->owner_kind != kHandleWithSubrecord) return 0;
  return h->owner + kHandleSubrecordOffset;
}

// Two results: the table's address goes into out and its entry count is the return value.
uint32_t GetFixedTable(vdk::GuestPtr<vdk::be_u32> out) {
  vdk::guest::Enter<"GetFixedTable">();
  *out = kFixedTable;
  return *kFixedTableCount;
}

void EmptyVolumeHook() {
  vdk::guest::Enter<"EmptyVolumeHook">();
}

void VolumeNoOp() {
  vdk::guest::Enter<"VolumeNoOp">();
}

void InitVolumeModuleNumber() {
  vdk::guest::Enter(kInitVolumeModuleNumber);
  // Keeps a number already given, so repeated calls do not register the module again.
  if (*kVolumeModuleNumber != script::errors::kUnregisteredModule) return;
  *kVolumeModuleNumber = script::errors::kInitErrorRecords();
}
VDK_GUEST_FUNCTION(kInitVolumeModuleNumber, InitVolumeModuleNumber);

}  // namespace tavo::render::scene_driver
