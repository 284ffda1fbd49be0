// Scene node creation, owners and copies.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_internal.h"
#include "engine/transform/transform_api.h"

namespace tavo::engine::scene {

uint32_t NewTransform() {
  vdk::guest::Enter(kNewTransform);
  const uint32_t transform = memory::kEngineAlloc(sizeof(transform::Transform), 0);
  if (transform == 0) return 0;  // refused (reported by the allocator): nothing to initialise
  transform::SetTransformIdentity(TransformPtr(transform));
  return transform;
}
VDK_GUEST_FUNCTION(kNewTransform, NewTransform);

void SetNodeOwner(NodePtr node, uint32_t owner, uint32_t kind) {
  vdk::guest::Enter(kSetNodeOwner);
  node->owner = owner;
  node->owner_kind = owner != 0 ? kind : kOwnerNone;
}
VDK_GUEST_FUNCTION(kSetNodeOwner, SetNodeOwner);

namespace {

void FreeEngineBlock(uint32_t block) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = block;
  memory::kEngineFree(cell.ptr(), 0);
}

// A node whose global transform was refused is no node: the nodes initialised before it (their
// transforms) and the block go back to the allocator and the caller gets 0, as for a refused
// block.
NodePtr InitSceneNodesOrFree(NodePtr block, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (InitSceneNode(block + i)) continue;
    for (int32_t k = 0; k < i; ++k)
      FreeEngineBlock(TransformPtr((block + k)->global).address());
    FreeEngineBlock(block.address());
    return NodePtr();
  }
  return block;
}

}  // namespace

// The fields creation does not write keep the allocator's zeros (the local transform pointer
// among them). False, with nothing written after the transform pointer, when the transform was
// refused.
bool InitSceneNode(NodePtr node) {
  node->first_child = NodePtr();
  node->last_child = NodePtr();
  node->child_count = 0;
  node->next_sibling = NodePtr();
  node->prev_sibling = NodePtr();
  node->parent = NodePtr();
  SetNodeOwner(node, 0, 0);
  node->visual_volume = 0;
  node->collision_volume = 0;
  node->category_mask = 0xFFFFFFFFu;
  node->flags = 0;
  const TransformPtr global(NewTransform());
  node->global = global;
  if (!global) return false;
  transform::SetTransformIdentity(global);
  node->stamp = 0;
  InvalidateNodeStamp(node);
  node->offset.x = 0.0f;
  node->offset.y = 0.0f;
  node->offset.z = 0.0f;
  *node.Field(&SceneNode::opacity).As<vdk::be_u32>() = *image::kColourByteScale.As<vdk::be_u32>();
  SetNodeFlag20000(node, 0);
  node->marker_value = 0;
  node->draw_parameter = 0;
  node->lighting_mode = 0;
  for (transform::Vector3& v : node->lighting) {
    v.x = 0.0f;
    v.y = 0.0f;
    v.z = 0.0f;
  }
  node->view_slot = 0;
  node->spare_125 = 0;
  return true;
}

NodePtr NewSceneNode() {
  vdk::guest::Enter(kNewSceneNode);
  const NodePtr node(memory::kEngineAlloc(sizeof(SceneNode), 0));
  if (!node) return node;
  return InitSceneNodesOrFree(node, 1);
}
VDK_GUEST_FUNCTION(kNewSceneNode, NewSceneNode);

NodePtr CreateSceneNodes(int32_t count) {
  vdk::guest::Enter(kCreateSceneNodes);
  // A count whose block does not fit in 32 bits would initialise nodes past the block.
  if (count > 0 && static_cast<uint32_t>(count) > kMaxNodesPerBlock) return NodePtr();
  const NodePtr block(
      memory::kEngineAlloc(static_cast<uint32_t>(count) * uint32_t{sizeof(SceneNode)}, 0));
  if (!block) return block;
  return InitSceneNodesOrFree(block, count);
}
VDK_GUEST_FUNCTION(kCreateSceneNodes, CreateSceneNodes);

void CopyNodeContents(NodePtr destination, NodePtr source) {
  vdk::guest::Enter(kCopyNodeContents);
  SetNodeOwner(destination, source->owner, source->owner_kind);
  destination->category_mask = source->category_mask;
  destination->local = source->local;
  const TransformPtr to = destination->global;
  const TransformPtr from = source->global;
  *to = *from;  // the 84 bytes as they are
}
VDK_GUEST_FUNCTION(kCopyNodeContents, CopyNodeContents);

NodePtr CloneSceneNode(NodePtr source) {
  vdk::guest::Enter(kCloneSceneNode);
  const NodePtr node = NewSceneNode();
  if (!node) return node;  // refused: nothing to copy into
  CopyNodeContents(node, source);
  return node;
}
VDK_GUEST_FUNCTION(kCloneSceneNode, CloneSceneNode);

}  // namespace tavo::engine::scene
