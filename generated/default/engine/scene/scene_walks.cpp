// The scene tree's log and the guard that keeps a link from closing a loop.
#include "engine/scene/scene_walks.h"

#include <atomic>
#include <cstdint>

#include <vdkruntime/logging.h>

namespace tavo::engine::scene {

namespace {

// The category is registered on the first call and the id kept for later ones. C++ makes the
// initialisation of a local static run once even when threads race to it.
vdk::LogCategoryId SceneLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("scene");
  return id;
}

}  // namespace

void LogWalkCut(const char* walk, NodePtr start, WalkCut cut) {
  // Anything but kDepth is reported as too many nodes, kNone included, so call this only for a
  // real cut, as WalkSubtree does.
  if (cut == WalkCut::kDepth) {
    VDK_LOG_ERROR(SceneLog(), "{} from node {:08X} cut short: the tree is deeper than {} levels",
                  walk, start.address(), kMaxWalkDepth);
  } else {
    VDK_LOG_ERROR(SceneLog(), "{} from node {:08X} cut short: more than {} nodes", walk,
                  start.address(), kMaxWalkVisits);
  }
}

// RecursiveWalkBudget keeps a single cut flag for its three limits, so the line has to name them
// all. The start is the node of the outermost step, whose destructor logs.
void LogRecursiveWalkCut(const char* walk, uint32_t start) {
  VDK_LOG_ERROR(SceneLog(),
                "{} from node {:08X} cut short: deeper than {}, more than {} nodes or more than {} "
                "units of work",
                walk, start, kMaxRecursiveWalkDepth, kMaxWalkVisits, kMaxRecursiveWalkWork);
}

void LogSiblingChainCut(const char* walk, NodePtr first, bool loop) {
  // One counter serves all walks and chains, so the count in a line is not that of its own chain.
  static std::atomic<uint64_t> cuts{0};
  const uint64_t count = cuts.fetch_add(1, std::memory_order_relaxed) + 1;
  // True only for powers of two: 8 & 7 is 0 and is logged, 6 & 5 is 4 and returns.
  if ((count & (count - 1)) != 0) return;
  if (loop) {
    VDK_LOG_ERROR(SceneLog(),
                  "{} of the siblings from node {:08X} cut short: the chain loops ({} chains cut)",
                  walk, first.address(), count);
  } else {
    VDK_LOG_ERROR(SceneLog(),
                  "{} of the siblings from node {:08X} cut short: more than {} nodes ({} chains "
                  "cut)",
                  walk, first.address(), kMaxWalkVisits, count);
  }
}

void LogNthChildPastCount(NodePtr node, int32_t n) {
  VDK_LOG_ERROR(SceneLog(),
                "GetNthChild of node {:08X}: n {} is past the walk's 16-bit count; no child",
                node.address(), n);
}

bool RefuseLinkUnderOwnSubtree(const char* operation, NodePtr parent, NodePtr node) {
  // Tested before the climb, because a node of 0 would never match there and the link would pass
  // as allowed.
  if (!parent || !node) {
    VDK_LOG_ERROR(SceneLog(), "{} of node {:08X} under {:08X} refused: no node or no parent",
                  operation, node.address(), parent.address());
    return true;
  }
  // Starting at the parent itself also catches a node linked under itself.
  NodePtr above = parent;
  for (uint32_t level = 0; above; ++level, above = above->parent) {
    // Checked before the comparison, so levels 0 to 4095 are compared and a 4097th node refuses
    // the link. This also ends the climb when the parents already form a loop without the node.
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
