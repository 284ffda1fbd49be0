// The active-volume list (volume nodes linked through their volumes), the two state setters, the
// level-load flag, the seam smoothing of every child volume and the plain node accessors the
// image's tables reach.
#include <vdk/guest/guest.h>

#include "render/scene_driver/volumes/volumes_api.h"
#include "render/scene_driver/volumes/volumes_internal.h"

namespace tavo::render::scene_driver {

namespace {

// The owner word is taken as the address of the node's Volume with no test for 0, so the functions
// below need a node that carries a volume.
VolumePtr VolumeOf(SceneNodePtr node) {
  return VolumePtr(node->owner);
}
VolumePtr VolumeOf(uint32_t node) {
  return VolumeOf(SceneNodePtr(node));
}

// The node flag bit (+48) that asks for the volume to be handed to the display walk always.
constexpr uint32_t kForcedDrawFlag = 0x800;

}  // namespace

// Appends the node at the tail. The list words hold node addresses, not volume addresses, so each
// hop goes back through VolumeOf. Listing A and then B on an empty list gives head A, tail B, A's
// active_next = B, B's active_prev = A and a count of 2.
void ListActiveVolume(SceneNodePtr node) {
  vdk::guest::Enter<"ListActiveVolume">();
  const VolumePtr v = VolumeOf(node);
  // Keeps a node from being listed twice: relisting the tail would make it its own active_prev and
  // count it again.
  if (v->in_active_list != 0) return;
  const uint32_t tail = *kActiveVolumeTail;
  if (tail != 0) {
    VolumeOf(tail)->active_next = node.address();
    v->active_prev = tail;
  } else {
    *kActiveVolumeHead = node.address();
    v->active_prev = 0;
  }
  *kActiveVolumeTail = node.address();
  v->active_next = 0;
  v->in_active_list = 1;
  *kActiveVolumeCount = static_cast<uint16_t>(*kActiveVolumeCount + 1);
}

// Joins the two neighbours and takes the node out. With A, B, C listed, removing B sets A's
// active_next to C and C's active_prev to A; removing the sole node takes both else branches and
// leaves head and tail 0.
void UnlistActiveVolume(SceneNodePtr node) {
  vdk::guest::Enter<"UnlistActiveVolume">();
  const VolumePtr v = VolumeOf(node);
  if (v->in_active_list == 0) return;
  const uint32_t prev = v->active_prev;
  const uint32_t next = v->active_next;
  if (prev != 0) {
    VolumeOf(prev)->active_next = next;
  } else {
    *kActiveVolumeHead = next;
    if (next != 0) VolumeOf(next)->active_prev = 0;
  }
  if (next != 0) {
    VolumeOf(next)->active_prev = prev;
  } else {
    *kActiveVolumeTail = prev;
    if (prev != 0) VolumeOf(prev)->active_next = 0;
  }
  // Once these are cleared, GetNextActiveVolume gives 0 for this node, so a walk that unlists as
  // it goes must fetch the next node first.
  v->active_prev = 0;
  v->active_next = 0;
  v->in_active_list = 0;
  *kActiveVolumeCount = static_cast<uint16_t>(*kActiveVolumeCount - 1);
}

// Changes the state word alone; list membership and the requested state stay as they were.
void SetVolumeStateActive(SceneNodePtr node) {
  vdk::guest::Enter<"SetVolumeStateActive">();
  const VolumePtr v = VolumeOf(node);
  if (v->state != kVolumeActive) v->state = kVolumeActive;
}

void SetVolumeStateInactive(SceneNodePtr node) {
  vdk::guest::Enter<"SetVolumeStateInactive">();
  const VolumePtr v = VolumeOf(node);
  if (v->state != kVolumeInactive) v->state = kVolumeInactive;
}

SceneNodePtr GetFirstActiveVolume() {
  vdk::guest::Enter(kGetFirstActiveVolume);
  return SceneNodePtr(*kActiveVolumeHead);
}
VDK_GUEST_FUNCTION(kGetFirstActiveVolume, GetFirstActiveVolume);

// The walk ends at 0, which listing and unlisting keep in the tail's active_next.
SceneNodePtr GetNextActiveVolume(SceneNodePtr node) {
  vdk::guest::Enter(kGetNextActiveVolume);
  return SceneNodePtr(VolumeOf(node)->active_next);
}
VDK_GUEST_FUNCTION(kGetNextActiveVolume, GetNextActiveVolume);

uint32_t GetActiveVolumeCount() {
  vdk::guest::Enter<"GetActiveVolumeCount">();
  return *kActiveVolumeCount;
}

// The count goes with the list, so that it stays the number listed.
void ClearActiveVolumeList() {
  // No volume is touched here: one that was listed keeps in_active_list set, and ListActiveVolume
  // returns early for it until that mark is cleared.
  vdk::guest::Enter(kClearActiveVolumeList);
  *kActiveVolumeHead = 0;
  *kActiveVolumeTail = 0;
  *kActiveVolumeCount = 0;
}
VDK_GUEST_FUNCTION(kClearActiveVolumeList, ClearActiveVolumeList);

void SetSurfaceLevelFlag() {
  vdk::guest::Enter(kSetSurfaceLevelFlag);
  *kSurfaceLevelFlag = 1;
}
VDK_GUEST_FUNCTION(kSetSurfaceLevelFlag, SetSurfaceLevelFlag);

void SmoothChildVolumeSeams(SceneNodePtr node) {
  vdk::guest::Enter<"SmoothChildVolumeSeams">();
  // Children are handled in turn, and each pass may also write normals and positions of the linked
  // volumes' meshes, so a later child works on what earlier ones left. A child without a volume is
  // skipped inside SmoothVolumeSeams.
  detail::ForEachChild(node, [](SceneNodePtr child) { SmoothVolumeSeams(child); });
}

uint32_t GetNodeFirstChild(SceneNodePtr node) {
  vdk::guest::Enter<"GetNodeFirstChild">();
  return node->first_child.get().address();
}

uint32_t GetNodeLocalTransform(SceneNodePtr node) {
  vdk::guest::Enter<"GetNodeLocalTransform">();
  return node->local.get().address();
}

// The draw flags are the category_mask word, separate from the flags word that
// GetNodeForcedDrawBit reads.
uint32_t GetNodeDrawFlags(SceneNodePtr node) {
  vdk::guest::Enter<"GetNodeDrawFlags">();
  return node->category_mask;
}

void SetNodeDrawFlags(SceneNodePtr node, uint32_t flags) {
  vdk::guest::Enter<"SetNodeDrawFlags">();
  node->category_mask = flags;
}

uint32_t GetNodeBounds(SceneNodePtr node) {
  vdk::guest::Enter<"GetNodeBounds">();
  return node->visual_volume;
}

uint32_t GetNodeForcedDrawBit(SceneNodePtr node) {
  vdk::guest::Enter<"GetNodeForcedDrawBit">();
  // The mask becomes 0x800 >> 10 = 2, so a set bit yields 2 and not 1: flags 0xC00 shift to 3, and
  // the mask leaves 2.
  return (node->flags >> 10) & (kForcedDrawFlag >> 10);
}

uint32_t GetVolumeFirstSeamLink(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeFirstSeamLink">();
  return VolumeOf(node)->seam_links.get().address();
}

uint32_t GetVolumeSeamLinkWord(SceneNodePtr node) {
  vdk::guest::Enter<"GetVolumeSeamLinkWord">();
  return VolumeOf(node)->seam_link_count;
}

}  // namespace tavo::render::scene_driver
