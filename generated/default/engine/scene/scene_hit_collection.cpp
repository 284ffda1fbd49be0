// Segment hit collection and the first-hit test: which collision meshes a segment touches below
// a node (collect mode, at most 50, in visiting order), or the first one it touches. Unlike the
// nearest-hit query it prunes with the visual volumes, keeps no transforms on the stack, never
// shortens the segment and leaves out game-object children.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_queries_internal.h"
#include "engine/scene/scene_walks.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::scene {

namespace {

enum : uint32_t { kNoHit = 0, kMeshHit = 1, kPartsHit = 2, kCollected = 3 };

constexpr uint32_t kLeftOutFlags = kNodeFlagNoHits | kNodeFlagHidden;

// Steps 1 to 4 of a node. Returns kMeshHit or kPartsHit for a first-hit answer of the node's own
// mesh (first-hit mode), else kNoHit; appends hit meshes to collected in collect mode. descend
// tells whether the children are visited.
uint32_t TestNode(Vec3Ptr start, Vec3Ptr direction, NodePtr node, bool collect,
                  vdk::GuestPtr<SegmentHitList> hits, std::vector<uint32_t>& collected,
                  uint32_t& hit_mesh, bool& descend) {
  const vdk::GuestPtr<HitCollectScratch> scratch = kHitCollectScratch;
  scratch->mesh = 0;
  scratch->word_148 = 0;
  scratch->box = 0;
  scratch->sphere = 0;
  const uint32_t flags = node->flags;
  descend = false;
  const bool box = (flags & kNodeFlagBoxVolumes) != 0;
  scratch->box_flag = static_cast<uint8_t>(flags & kNodeFlagBoxVolumes);
  scratch->translation = GlobalTranslation(node).address();
  const uint32_t volume = node->visual_volume;
  if (box) {
    scratch->box = volume;
  } else {
    scratch->sphere = volume;
  }
  const bool hit = SegmentMeetsVolume(node, volume, box, start, direction,
                                      scratch.Field(&HitCollectScratch::box_min),
                                      scratch.Field(&HitCollectScratch::box_max));
  scratch->volume_hit = hit ? 1 : 0;
  if (hit) {
    const uint32_t owner_kind = node->owner_kind;
    scratch->owner_kind = owner_kind;
    const uint32_t mesh = NodeCollisionMesh(node, owner_kind, false);
    scratch->mesh = mesh;
    if (mesh != 0) {
      const Vec3Ptr node_start = scratch.Field(&HitCollectScratch::start);
      const Vec3Ptr node_direction = scratch.Field(&HitCollectScratch::direction);
      CarryIntoNodeSpace(node, flags, start, direction, scratch.Field(&HitCollectScratch::inverse),
                         node_start, node_direction);
      if (kSegmentHitsMesh(node_start.address(), node_direction.address(), mesh, hits.address()) != 0) {
        if (!collect) {
          hit_mesh = mesh;
          return kMeshHit;
        }
        if (collected.size() < kSegmentHitCapacity) collected.push_back(mesh);
      }
      const uint32_t parts = render::collision::kSegmentHitsCollisionMesh(
          node_start.address(), node_direction.address(), mesh);
      if ((parts & 0xFF) != 0 && !collect) {
        hit_mesh = mesh;
        return kPartsHit;
      }
    }
  }
  descend = hit || (flags & kNodeFlagDescendHits) != 0;
  return kNoHit;
}

}  // namespace

uint32_t CollectSegmentHitsInSubtree(Vec3Ptr start, Vec3Ptr direction, NodePtr node, uint8_t mode,
                                     vdk::GuestPtr<vdk::be_u32> out,
                                     vdk::GuestPtr<vdk::be_u16> count) {
  vdk::guest::Enter(kCollectSegmentHitsInSubtree);
  *count = 0;
  if (!node || (node->flags & kLeftOutFlags) == kLeftOutFlags) return kNoHit;
  const bool collect = mode != 0;
  // One hit list serves every level: the mesh test's hits are not read.
  vdk::guest::StackLocal<SegmentHitList> hits;
  std::vector<uint32_t> collected;
  uint32_t answer = kNoHit;
  uint32_t hit_mesh = 0;
  bool at_root = true;
  WalkSubtree(
      "CollectSegmentHitsInSubtree", node,
      [&](NodePtr n, const WalkFrame*, WalkFrame&) {
        if (answer != kNoHit) return false;  // first-hit mode: the answer is found
        if (!at_root) {
          if (n->owner_kind == kOwnerGameObject) return false;
          if ((n->flags & kLeftOutFlags) == kLeftOutFlags) return false;
        }
        const bool root = at_root;
        at_root = false;
        bool descend = false;
        answer = TestNode(start, direction, n, collect, hits.ptr(), collected, hit_mesh, descend);
        if (answer != kNoHit) {
          out[0] = hit_mesh;
          if (root) *count = 1;  // a hit below the root leaves the root's count at 0
          return false;
        }
        return descend;
      },
      [](const WalkFrame&) {});
  if (collect) {
    for (size_t k = 0; k < collected.size(); ++k) out[k] = collected[k];
    *count = static_cast<uint16_t>(collected.size());
    return kCollected;
  }
  if (answer != kNoHit) return answer;
  out[0] = 0;
  *count = 0;
  return kNoHit;
}
VDK_GUEST_FUNCTION(kCollectSegmentHitsInSubtree, CollectSegmentHitsInSubtree);

uint32_t SegmentHitsScene(Vec3Ptr start, Vec3Ptr direction, NodePtr node) {
  vdk::guest::Enter(kSegmentHitsScene);
  vdk::guest::StackLocal<vdk::be_u32> out;
  vdk::guest::StackLocal<vdk::be_u16> count;
  return CollectSegmentHitsInSubtree(start, direction, node, 0, out.ptr(), count.ptr()) != 0 ? 1
                                                                                              : 0;
}
VDK_GUEST_FUNCTION(kSegmentHitsScene, SegmentHitsScene);

}  // namespace tavo::engine::scene
