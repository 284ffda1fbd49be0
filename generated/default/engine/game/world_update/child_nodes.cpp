// Moving a scene node under a new parent, as its last child (append) or its first (prepend). The
// node is detached from its old parent and siblings first, by the scene tree's own move, so that
// these and the scene's link operations keep one list discipline whatever order they come in.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::game {
namespace {

using scene::NodePtr;

// A move refused (a 0 node or parent, or a parent in the node's subtree) changes nothing and
// gives the parent's count as it is, 0 without a parent.
uint32_t MoveChild(const char* operation, NodePtr parent, NodePtr node, bool first) {
  scene::MoveNodeUnderParent(operation, parent, node, first);
  return parent ? static_cast<uint32_t>(int32_t{parent->child_count}) : 0;
}

}  // namespace

uint32_t AppendChildNode(uint32_t parent, uint32_t node) {
  vdk::guest::Enter(kAppendChildNodes);
  return MoveChild("AppendChildNode", NodePtr(parent), NodePtr(node), false);
}
VDK_GUEST_FUNCTION(kAppendChildNodes, AppendChildNode);

uint32_t PrependChildNode(uint32_t parent, uint32_t node) {
  vdk::guest::Enter(kPrependChildNodes);
  return MoveChild("PrependChildNode", NodePtr(parent), NodePtr(node), true);
}
VDK_GUEST_FUNCTION(kPrependChildNodes, PrependChildNode);

}  // namespace tavo::engine::game
