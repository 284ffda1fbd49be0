// What the scene tree's own files share.
#pragma once

#include <cstdint>

#include "engine/scene/scene_api.h"

namespace tavo::engine::scene {

uint32_t NewTransform();
bool InitSceneNode(NodePtr node);
void SetNodeOwner(NodePtr node, uint32_t owner, uint32_t kind);
void SetNodeFlag20000(NodePtr node, uint8_t on);

void UnlinkNode(NodePtr node);
void LinkNodeAsFirstChild(NodePtr parent, NodePtr node);
void LinkNodeAsLastChild(NodePtr parent, NodePtr node);
void DeriveLocalTransform(NodePtr node);

void InvalidateNodeStamp(NodePtr node);
uint32_t IsNodeTransformCurrent(NodePtr node);
// Current: the global stamp, or pinned.
inline bool IsStampCurrent(int32_t stamp, int32_t global_stamp) {
  return stamp == global_stamp || stamp == kPinnedStamp;
}
// The stamp just before the global stamp in its sequence (never the global stamp, never -1).
int32_t StaleStamp();

// The top of the world stack: slot depth - 1, or the published word when the stack is empty.
TransformPtr TransformStackTop();

uint32_t PushViewTransform(TransformPtr transform);

}  // namespace tavo::engine::scene
