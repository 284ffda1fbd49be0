// The scene tree's log and the guard that keeps a link from closing a loop.
#include "engine/scene/scene_walks.h"

#include <cstdint>

#include <vdkruntime/logging.h>

namespace tavo::engine::scene {

namespace {

vdk::LogCategoryId SceneLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("scene");
  return id;
}

}  // namespace

void LogWalkCut(const char* walk, NodePtr start, WalkCut cut) {
  if (cut == WalkCut::kDepth) {
    VDK_LOG_ERROR(SceneLog(), "{} from node {:08X} cut short: the tree is deeper than {} levels",
                  walk, start.address(), kMaxWalkDepth);
  } else {
    VDK_LOG_ERROR(SceneLog(), "{} from node {:08X} cut short: more than {} nodes", walk,
                  start.address(), kMaxWalkVisits);
  }
}

void LogRecursiveWalkCut(const char* walk, uint32_t start) {
  VDK_LOG_ERROR(SceneLog(),
                "{} from node {:08X} cut short: deeper than {}, more than {} nodes or more than {} "
                "units of work",
                walk, start, kMaxRecursiveWalkDepth, kMaxWalkVisits, kMaxRecursiveWalkWork);
}

void LogNthChildPastCount(NodePtr node, int32_t n) {
  VDK_LOG_ERROR(SceneLog(),
                "GetNthChild of node {:08X}: n {} is past the walk's 16-bit count; no child",
                node.address(), n);
}

bool RefuseLinkUnderOwnSubtree(const char* operation, NodePtr parent, NodePtr node) {
  NodePtr above = parent;
  for (uint32_t level = 0; above; ++level, above = above->parent) {
    if (level == kMaxWalkDepth) {
      VDK_LOG_ERROR(SceneLog(),
                    "{} of node {:08X} under {:08X} refused: the parent's chain of parents is "
                    "longer than {} nodes",
                    operation, node.address(), parent.address(), kMaxWalkDepth);
      return true;
    }
    if (above == node) {
      VDK_LOG_ERROR(SceneLog(),
                    "{} of node {:08X} under {:08X} refused: the parent lies in the node's own "
                    "subtree",
                    operation, node.address(), parent.address());
      return true;
    }
  }
  return false;
}

}  // namespace tavo::engine::scene
