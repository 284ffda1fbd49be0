// The one-word accessors of a node's owner, transforms, flags and volume slots that sit with the
// volume builders (the image reaches them through its tables).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_queries_api.h"

namespace tavo::engine::scene {

namespace {

// Each entry ties a guest address to a signature. The bindings at the end of the namespace attach
// the functions to them, so signature and function must change together.
inline constexpr Entry<0x822FACA0, uint32_t(NodePtr node)> kGetNodeOwnerKindWord;
inline constexpr Entry<0x822FACA8, uint32_t(NodePtr node)> kGetNodeOwnerWord;
inline constexpr Entry<0x822FACB0, uint32_t(NodePtr node)> kGetNodeGlobalTransformWord;
inline constexpr Entry<0x822FACB8, uint32_t(NodePtr node)> kGetNodeLocalTransformWord;
inline constexpr Entry<0x822FACC0, void(NodePtr node, uint32_t value)> kSetNodeFlagWord;
inline constexpr Entry<0x822FACC8, uint32_t(NodePtr node)> kGetNodeFlagWord;
inline constexpr Entry<0x822FACD0, uint32_t(NodePtr node)> kGetNodeBoxVolumeBit;
inline constexpr Entry<0x822FACE0, uint32_t(NodePtr node)> kGetNodeVisualVolume;
inline constexpr Entry<0x822FACE8, void(NodePtr node, uint32_t value)> kSetNodeVisualVolume;
inline constexpr Entry<0x822FACF0, uint32_t(NodePtr node)> kGetNodeCollisionVolume;
inline constexpr Entry<0x822FACF8, void(NodePtr node, uint32_t value)> kSetNodeCollisionVolume;

uint32_t GetNodeOwnerKindWord(NodePtr node) {
  vdk::guest::Enter(kGetNodeOwnerKindWord);
  return node->owner_kind;
}
uint32_t GetNodeOwnerWord(NodePtr node) {
  vdk::guest::Enter(kGetNodeOwnerWord);
  return node->owner;
}
// Gives the address of the node's own transform, not a copy. Writing through it changes the node
// without touching its update stamp.
uint32_t GetNodeGlobalTransformWord(NodePtr node) {
  vdk::guest::Enter(kGetNodeGlobalTransformWord);
  return node->global.get().address();
}
// After a change through this address the global transform still holds the old result until it is
// recomputed, so the node's stamp has to be made stale by other means.
uint32_t GetNodeLocalTransformWord(NodePtr node) {
  vdk::guest::Enter(kGetNodeLocalTransformWord);
  return node->local.get().address();
}
// Replaces the whole word. To change one bit, read the word first and write it back combined, or
// the hidden, box and descend bits are lost.
void SetNodeFlagWord(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetNodeFlagWord);
  node->flags = value;
}
uint32_t GetNodeFlagWord(NodePtr node) {
  vdk::guest::Enter(kGetNodeFlagWord);
  return node->flags;
}
// Returns the bit in its place in the word and not 0 or 1, so compare it with zero. It says
// whether the volume slots are read as boxes or as spheres.
uint32_t GetNodeBoxVolumeBit(NodePtr node) {
  vdk::guest::Enter(kGetNodeBoxVolumeBit);
  return node->flags & kNodeFlagBoxVolumes;
}
// Zero means the node has no volume; the address alone does not tell a box from a sphere.
uint32_t GetNodeVisualVolume(NodePtr node) {
  vdk::guest::Enter(kGetNodeVisualVolume);
  return node->visual_volume;
}
// Only the word is stored: the volume it replaces is not released, and the new one must have the
// shape the box flag announces.
void SetNodeVisualVolume(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetNodeVisualVolume);
  node->visual_volume = value;
}
// For a box node this can be the same address as the visual volume, because ComputeNodeVolumes
// shares one box when there is no collision mesh.
uint32_t GetNodeCollisionVolume(NodePtr node) {
  vdk::guest::Enter(kGetNodeCollisionVolume);
  return node->collision_volume;
}
void SetNodeCollisionVolume(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetNodeCollisionVolume);
  node->collision_volume = value;
}

}  // namespace

// Binding happens out here because the macro needs both the entry and the function declared.
VDK_GUEST_FUNCTION(kGetNodeOwnerKindWord, GetNodeOwnerKindWord);
VDK_GUEST_FUNCTION(kGetNodeOwnerWord, GetNodeOwnerWord);
VDK_GUEST_FUNCTION(kGetNodeGlobalTransformWord, GetNodeGlobalTransformWord);
VDK_GUEST_FUNCTION(kGetNodeLocalTransformWord, GetNodeLocalTransformWord);
VDK_GUEST_FUNCTION(kSetNodeFlagWord, SetNodeFlagWord);
VDK_GUEST_FUNCTION(kGetNodeFlagWord, GetNodeFlagWord);
VDK_GUEST_FUNCTION(kGetNodeBoxVolumeBit, GetNodeBoxVolumeBit);
VDK_GUEST_FUNCTION(kGetNodeVisualVolume, GetNodeVisualVolume);
VDK_GUEST_FUNCTION(kSetNodeVisualVolume, SetNodeVisualVolume);
VDK_GUEST_FUNCTION(kGetNodeCollisionVolume, GetNodeCollisionVolume);
VDK_GUEST_FUNCTION(kSetNodeCollisionVolume, SetNodeCollisionVolume);

}  // namespace tavo::engine::scene
