// The one bound of the tree walks (tree_internal.h).
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/tree/tree_internal.h"

namespace tavo::render::collision {

namespace {

// The single record of the running walk, shared by the guards below: starting a walk refills it,
// and levels count against it. Depth falls as levels return, but visits only grow, so a cyclic
// tree cannot branch on endlessly within the depth limit.
struct WalkBound {
  bool active = false;
  bool reported = false;
  int32_t depth = 0;
  int64_t visits = 0;
  int64_t most_visits = 0;
};
WalkBound walk;

void StartWalk(int64_t most_visits) {
  walk = WalkBound{true, false, 0, 0, most_visits};
}

}  // namespace

TreeWalk::TreeWalk(uint32_t tree) {
  const int32_t items =
      tree == 0 ? 0 : CountOf(vdk::GuestPtr<CollisionTree>(tree)->itemCount.get());
  // 100 items give the floor, 4097 visits; 1000 items give 16001.
  StartWalk(MostTreeNodes(items));
}

TreeWalk::~TreeWalk() {
  walk.active = false;
}

// Read before StartWalk sets active, so only the level that started a walk ends it.
TreeWalkLevel::TreeWalkLevel(uint32_t node) : outer_(!walk.active) {
  if (outer_) StartWalk(MostTreeNodes(kMaxTreeItems));
  // Tested before counting: with depth 23 a node enters as the 24th level, and its children are
  // refused.
  entered_ = node != 0 && walk.depth < kTreeDepthLimit && walk.visits < walk.most_visits;
  if (entered_) {
    ++walk.depth;
    ++walk.visits;
  } else if (node != 0 && !walk.reported) {
    walk.reported = true;
    VDK_LOG_WARN(CollisionLog(),
                 "collision tree node {:08X}: past the walk's bound ({} levels, {} nodes), passed "
                 "over",
                 node, kTreeDepthLimit, walk.most_visits);
  }
}

TreeWalkLevel::~TreeWalkLevel() {
  // A refused level never raised the depth, so it must not lower it.
  if (entered_) --walk.depth;
  if (outer_) walk.active = false;
}

}  // namespace tavo::render::collision
