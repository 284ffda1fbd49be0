// The node bounding volumes of a level: the sector boxes, each node's visual and collision volume
// from its model or mesh, and the flags that make the queries and display walks descend past a
// volume a child does not fit in.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_blend_records.h"
#include "engine/scene/scene_queries_internal.h"
#include "engine/scene/scene_walks.h"
#include "frontend/ui/ui_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/spatial/spatial_api.h"
#include "script/parser/tables/entry_lists.h"

namespace tavo::engine::scene {

namespace {

namespace collision = render::collision;
using BoxPtr = vdk::GuestPtr<collision::BoundingBox>;
using SpherePtr = vdk::GuestPtr<collision::BoundingSphere>;

constexpr uint32_t kTrapAssertion = 22;
constexpr uint32_t kKindsWithBoxes = 0x60;       // 32, 64
constexpr uint32_t kKindsWithoutBoxes = 0x618;   // 8, 16, 512, 1024
constexpr uint32_t kOwnerMeshFirstWord = 0x80000;
// The union of the two groups above: 0x60 and 0x618 make 0x678. A kind outside it, such as
// 0x80000, gets no descend flags from its children.
constexpr uint32_t kKindsThatFit = 0x678;        // models and meshes test their children
constexpr uint32_t kOwnerKindModelMesh = 1024;   // a sector's mesh nodes

// Enters memory phase 2 for a node whose byte says so, and phase 1 again when it goes.
class NodePhase {
 public:
  // The byte is read once and remembered, so leaving matches entering even if the node's byte
  // changes in between.
  explicit NodePhase(NodePtr node) : on_(node->memory_phase != 0) {
    if (on_) game::kEnterMemoryPhase2();
  }
  void Leave() {
    if (on_) game::kEnterMemoryPhase1();
    // Cleared so that the destructor does nothing after an explicit Leave.
    on_ = false;
  }
  ~NodePhase() { Leave(); }

 private:
  bool on_;
};

// Entry 0 of a model's level table (the most detailed mesh), read into the walks' cells; 0 for
// none. The value cell is cleared first: an out-of-range read writes nothing.
uint32_t FirstLevelMesh(uint32_t model) {
  if (model == 0) return 0;
  *kLevelTableValue = 0;
  // The key and value cells are shared, so the value is read out at once, before another lookup
  // can overwrite it.
  render::context::kGetKeyedTableEntry(vdk::GuestPtr<render::context::KeyedTable>(vdk::GuestPtr<ModelRecord>(model)->levels).address(), 0,
                                       kLevelTableKey.address(), kLevelTableValue.address());
  return *kLevelTableValue;
}

uint32_t ModelCollisionMesh(uint32_t model) {
  if (model == 0) return 0;
  const uint32_t holder = frontend::ui::kReadSecondWord(model);
  if (holder == 0) return 0;
  return script::parser::kGetEntryWord3(vdk::GuestPtr<script::parser::EntryRecord>(holder));
}

// Guards the read for nodes without an owner; the 0 then passes through the mesh lookups as no
// mesh.
uint32_t FirstWord(uint32_t record) { return record == 0 ? 0 : kGetNodeOwnerFirstWord(record); }

// A volume slot's box, created when the slot holds none; null when the allocator has no room.
BoxPtr TakeBox(uint32_t slot) {
  // An existing box is reused, so a repeated build refills it in place and allocates nothing. A
  // new box is not stored in the node here; the caller does that.
  if (slot != 0) return BoxPtr(slot);
  vdk::guest::StackLocal<vdk::be_u32> cell;
  collision::kCreateBoundingBox(cell.address());
  return BoxPtr(*cell);
}

// Takes the maximum first, as the mesh bounding calls do. Swapped arguments would compile and turn
// the box inside out.
void SetBox(BoxPtr box, Vec3Ptr max, Vec3Ptr min) {
  collision::kSetBoxMax(box.address(), max.address());
  collision::kSetBoxMin(box.address(), min.address());
}

// Index 0, 1 and 2 stand for x, y and z, which relies on the three floats lying next to each other
// from x on.
float At(const transform::Vector3& v, int k) { return (&v.x)[k]; }
void Put(transform::Vector3& v, int k, float f) { (&v.x)[k] = f; }

// The bounds of a volume: a box's corners, a sphere's cube; the offset moves it.
struct Bounds {
  float min[3], max[3];
};
// Brings both shapes to corner form so that they can be compared axis by axis. The volume must not
// be 0, which VolumeEnclosesChildVolume checks beforehand.
Bounds BoundsOf(bool box, uint32_t volume, const float offset[3]) {
  Bounds b{};
  if (box) {
    const BoxPtr v(volume);
    for (int k = 0; k < 3; ++k) {
      b.min[k] = At(v->min, k) + offset[k];
      b.max[k] = At(v->max, k) + offset[k];
    }
  } else {
    const SpherePtr s(volume);
    // A sphere becomes the cube around it: centre x 1, radius 2 and offset 3 give 2 to 6. The
    // cube's corners reach past the sphere, so the fit test is stricter than the sphere itself.
    const float r = s->radius;
    for (int k = 0; k < 3; ++k) {
      const float c = At(s->center, k) + offset[k];
      b.min[k] = c - r;
      b.max[k] = c + r;
    }
  }
  return b;
}

// The node's own volumes (steps of the build before its children).
struct Built {
  // One record per node on the current path of the walk, kept from entering the node until its
  // children are done, because the fit tests need the parent's volumes after its children were
  // built.
  NodePtr node;
  uint32_t kind = 0;
  bool box = false;
  uint32_t visual = 0;     // the visual box or sphere the children are tested against
  uint32_t collision = 0;  // the collision box or sphere
  bool child_box = false;  // as recorded by the parent before building
  bool phase = false;      // memory phase 2 entered for the node
  float offset[3] = {0, 0, 0};
};

// Fills the node's volume slots and the record that its children are tested against. The kind is
// recorded before any early return, so a node of a fitting kind that gets no volume still takes
// part: any child with a volume then sets its descend flags.
void BuildOwnVolumes(Built& b) {
  const NodePtr node = b.node;
  const uint32_t kind = node->owner_kind;
  const uint32_t owner = node->owner;
  const uint32_t flags = node->flags;
  b.kind = kind;
  b.box = (flags & kNodeFlagBoxVolumes) != 0;
  if (b.box) {
    // These kinds are bounded by spheres, so a box flag on them is an assertion failure and their
    // slots stay as they were.
    if ((kind & kKindsWithoutBoxes) != 0) {
      vdk::guest::Trap(kTrapAssertion);
      return;
    }
    uint32_t mesh = 0;
    bool model_node = false;
    if ((kind & kKindsWithBoxes) != 0) {
      // Both kinds reach their model through the owner's first word and are bounded by the most
      // detailed mesh, while the kind below names a mesh there directly.
      mesh = FirstLevelMesh(FirstWord(owner));
      model_node = true;
    } else if (kind == kOwnerMeshFirstWord) {
      mesh = FirstWord(owner);
    } else {
      // Other kinds with the box flag keep the volumes they already have.
      return;
    }
    const BoxPtr visual = TakeBox(node->visual_volume);
    const BoxPtr coll = TakeBox(node->collision_volume);
    if (!visual || !coll) return;  // no room for the boxes: the node gets none
    b.visual = visual.address();
    b.collision = coll.address();
    const TransformPtr global = node->global.get();
    // Mode 1 is used only for a model node whose global transform is not the identity; the same
    // mode goes to both the visual and the collision bounds, so the two boxes agree in space.
    const uint32_t mode = model_node && global->kind != transform::kKindIdentity ? 1 : 0;
    vdk::guest::StackLocal<transform::Vector3> vmax, vmin, cmax, cmin;
    if (mesh != 0)
      render::spatial::kBoundMeshVertices(render::spatial::MeshPtr(mesh), global.address(),
                                          vmax.ptr(), vmin.ptr(), mode, 1);
    const uint32_t collision_mesh = model_node ? ModelCollisionMesh(FirstWord(owner)) : 0;
    if (collision_mesh != 0)
      collision::kComputeMeshVertexBox(collision_mesh, global.address(), cmax.address(),
                                       cmin.address(), mode, 1);
    SetBox(visual, vmax.ptr(), vmin.ptr());
    // Both slots first take the visual box, so a node without a collision mesh is still tested
    // against something. A collision mesh then replaces the collision slot below.
    node->visual_volume = visual.address();
    node->collision_volume = visual.address();
    if (collision_mesh != 0) {
      SetBox(coll, cmax.ptr(), cmin.ptr());
      node->collision_volume = coll.address();
      // A hidden node's visual slot takes the collision box as well, so its bounds follow what can
      // be hit and not the mesh that isn't shown.
      if ((flags & kNodeFlagHidden) != 0) node->visual_volume = coll.address();
    }
    return;
  }
  uint32_t visual = 0, coll = 0;
  // Nothing is created for models: the slots take the sphere addresses that the model supplies.
  // The owner is either the model itself or a record whose first word names it.
  if ((kind & (kOwnerModelKinds | kOwnerModelFirstKinds)) != 0) {
    const uint32_t model = (kind & kOwnerModelKinds) != 0 ? owner : FirstWord(owner);
    if (model != 0) {
      visual = frontend::ui::kGetModelVisualSphere(model);
      coll = frontend::ui::kGetModelCollisionSphere(model);
    }
  } else if ((kind & kOwnerMeshKinds) != 0 && owner != 0) {
    const render::spatial::MeshPtr mesh(owner);
    const vdk::GuestPtr<transform::Vector3> first = mesh->positions;
    // A mesh without positions has nothing to enclose and gets no sphere. Otherwise the search
    // starts from the first vertex with radius 0, a sphere that is already valid for that one
    // point.
    if (first) {
      vdk::guest::StackLocal<transform::Vector3> centre;
      vdk::guest::StackLocal<vdk::be_f32> radius;
      *centre = *first;
      *radius = 0.0f;
      render::spatial::kComputeEnclosingSphere(mesh, centre.ptr(), radius.ptr());
      vdk::guest::StackLocal<vdk::be_u32> cell;
      collision::kCreateBoundingSphere(cell.address());
      if (*cell != 0) {  // 0: no room, no sphere
        collision::kSetBoundingSphere(*cell, centre.address(), *radius);
        visual = *cell;
      }
    }
  }
  b.visual = visual;
  b.collision = coll;
  // A result of 0 leaves the slot's earlier volume in place instead of erasing it.
  if (visual != 0) node->visual_volume = visual;
  if (coll != 0) node->collision_volume = coll;
}

}  // namespace

// Only the child's translation is applied, not its rotation or scale. The child is checked for 0
// first, so two missing volumes count as a fit.
uint32_t VolumeEnclosesChildVolume(uint8_t parent_box, uint32_t parent, uint8_t child_box,
                                   uint32_t child, Vec3Ptr offset) {
  vdk::guest::Enter(kVolumeEnclosesChildVolume);
  if (child == 0) return 1;   // nothing to hold
  if (parent == 0) return 0;  // holds nothing
  const float o[3] = {offset->x, offset->y, offset->z};
  const float none[3] = {0, 0, 0};
  const Bounds p = BoundsOf(parent_box != 0, parent, none);
  const Bounds c = BoundsOf(child_box != 0, child, o);
  for (int k = 0; k < 3; ++k) {
    // The comparison is strict, so touching counts as inside. With a parent from -5 to 5 and a
    // child from -1 to 1, offset 4 gives 3 to 5 and fits, while offset 4.5 reaches 5.5 and fails.
    if (c.max[k] > p.max[k]) return 0;
    if (c.min[k] < p.min[k]) return 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kVolumeEnclosesChildVolume, VolumeEnclosesChildVolume);

// Volumes are built on the way down and fitted on the way up, so by the time a node is compared
// with its parent both have been built.
void ComputeNodeVolumes(NodePtr root) {
  vdk::guest::Enter(kComputeNodeVolumes);
  if (!root) return;
  // Mirrors the walk's path: each entered node is pushed and each left node popped, which makes
  // the last element the parent once the child is gone. An entry callback that skipped the push
  // would shift every later pairing.
  std::vector<Built> built;
  const auto record_child = [](NodePtr node, Built& b) {
    b.node = node;
    b.child_box = (node->flags & kNodeFlagBoxVolumes) != 0;
    const TransformPtr local = node->local.get();
    // Without a local transform the offset stays at zero and the child is tested where the parent
    // is.
    if (local) {
      const Vec3Ptr t(local.address() + offsetof(transform::Transform, matrix) + 48);
      b.offset[0] = t->x;
      b.offset[1] = t->y;
      b.offset[2] = t->z;
    }
  };
  WalkSubtree(
      "ComputeNodeVolumes", root,
      [&](NodePtr node, const WalkFrame*, WalkFrame&) {
        Built b;
        record_child(node, b);
        b.phase = node->memory_phase != 0;
        // The phase must be entered before the build, which may create boxes or a sphere for this
        // node.
        if (b.phase) game::kEnterMemoryPhase2();
        BuildOwnVolumes(b);
        built.push_back(b);
        return true;
      },
      [&](const WalkFrame&) {
        // Copied because the pop destroys the element, and the values are needed for the test
        // against the parent.
        const Built child = built.back();
        built.pop_back();
        if (child.phase) game::kEnterMemoryPhase1();
        // The root has no parent to fit into.
        if (built.empty()) return;
        Built& parent = built.back();
        if ((parent.kind & kKindsThatFit) == 0) return;
        vdk::guest::StackLocal<transform::Vector3> offset;
        offset->x = child.offset[0];
        offset->y = child.offset[1];
        offset->z = child.offset[2];
        const NodePtr c = child.node;
        // The parent side comes from its record and the child side from its slots as they now
        // stand. A misfit tells hit queries to descend even when the parent's volume is missed;
        // the view flag below does the same for display. The flags are only added here, so a
        // rebuild does not clear earlier ones.
        if (VolumeEnclosesChildVolume(parent.box, parent.collision, child.child_box,
                                      c->collision_volume, offset.ptr()) == 0)
          parent.node->flags = parent.node->flags | kNodeFlagDescendHits;
        if (VolumeEnclosesChildVolume(parent.box, parent.visual, child.child_box,
                                      c->visual_volume, offset.ptr()) == 0)
          parent.node->flags = parent.node->flags | kNodeFlagDescendView;
      });
}
VDK_GUEST_FUNCTION(kComputeNodeVolumes, ComputeNodeVolumes);

void AccumulateSubtreeMeshBoxes(NodePtr node, Vec3Ptr visual_max, Vec3Ptr visual_min,
                                Vec3Ptr collision_max, Vec3Ptr collision_min,
                                vdk::GuestPtr<vdk::be_u8> visual_first,
                                vdk::GuestPtr<vdk::be_u8> collision_first) {
  vdk::guest::Enter(kAccumulateSubtreeMeshBoxes);
  if (!node) return;
  WalkSubtree(
      "AccumulateSubtreeMeshBoxes", node,
      [&](NodePtr c, const WalkFrame* parent, WalkFrame&) {
        if (parent == nullptr) return true;  // the node's own meshes are not gathered
        const uint32_t kind = c->owner_kind;
        uint32_t visual = 0, coll = 0;
        if (kind == 8 || kind == 32 || kind == 64) {
          // Kind 8 owns its model directly, while 32 and 64 go through the owner's first word.
          // Kind 1024 owns a mesh and adds to the visual box alone.
          const uint32_t model = kind == 8 ? static_cast<uint32_t>(c->owner) : FirstWord(c->owner);
          visual = FirstLevelMesh(model);
          coll = ModelCollisionMesh(model);
        } else if (kind == kOwnerKindModelMesh) {
          visual = c->owner;
        }
        const uint32_t global = c->global.get().address();
        if (visual != 0) {
          // The first mesh is passed 1 and every later one 0, so all meshes feed one running box.
          // Visual and collision keep separate flags, since a node may bring one mesh without the
          // other.
          render::spatial::kBoundMeshVertices(render::spatial::MeshPtr(visual), global, visual_max,
                                              visual_min, 0, *visual_first);
          *visual_first = 0;
        }
        if (coll != 0) {
          collision::kComputeMeshVertexBox(coll, global, collision_max.address(),
                                           collision_min.address(), 0, *collision_first);
          *collision_first = 0;
        }
        return true;
      },
      [](const WalkFrame&) {});
}
VDK_GUEST_FUNCTION(kAccumulateSubtreeMeshBoxes, AccumulateSubtreeMeshBoxes);

void ComputeSectorBoxes(NodePtr sector) {
  vdk::guest::Enter(kComputeSectorBoxes);
  // Lasts until the function returns, so the boxes created below fall within the node's memory
  // phase.
  NodePhase phase(sector);
  struct Accumulators {
    transform::Vector3 vmax, vmin, cmax, cmin;
    vdk::be_u8 vfirst, cfirst;
  };
  vdk::guest::StackLocal<Accumulators> a;
  // A sector without meshes keeps these zeros, which then become its box unless the bounds further
  // down widen it.
  for (transform::Vector3* v : {&a->vmax, &a->vmin, &a->cmax, &a->cmin}) {
    v->x = 0.0f;
    v->y = 0.0f;
    v->z = 0.0f;
  }
  a->vfirst = 1;
  a->cfirst = 1;
  const BoxPtr visual = TakeBox(sector->visual_volume);
  const BoxPtr coll = TakeBox(sector->collision_volume);
  const auto field = [&](auto member) { return a.ptr().Field(member); };
  AccumulateSubtreeMeshBoxes(sector, field(&Accumulators::vmax), field(&Accumulators::vmin),
                             field(&Accumulators::cmax), field(&Accumulators::cmin),
                             field(&Accumulators::vfirst), field(&Accumulators::cfirst));
  vdk::guest::StackLocal<transform::Vector3> bmin, bmax;
  const uint32_t volume = sector->owner;
  render::scene_driver::kGetVolumeBoundsMin(volume, bmin.address());
  render::scene_driver::kGetVolumeBoundsMax(volume, bmax.address());
  const float empty_max = *image::kImageFloat93B8;
  const float empty_min = *image::kFarDistance;
  // Only x and y decide whether the volume's own bounds are used; z is then merged with them. Just
  // the visual box is widened, and the collision box stays with the meshes.
  if (bmax->x > empty_max && bmax->y > empty_max && bmin->x < empty_min && bmin->y < empty_min) {
    for (int k = 0; k < 3; ++k) {
      // Each corner only moves outwards: a minimum of -3 against a bound of -8 becomes -8, while a
      // bound of -1 changes nothing.
      if (At(*bmin, k) < At(a->vmin, k)) Put(a->vmin, k, At(*bmin, k));
      if (At(*bmax, k) > At(a->vmax, k)) Put(a->vmax, k, At(*bmax, k));
    }
  }
  // A box the allocator had no room for is left out.
  if (visual) {
    SetBox(visual, field(&Accumulators::vmax), field(&Accumulators::vmin));
    sector->visual_volume = visual.address();
  }
  if (coll) {
    SetBox(coll, field(&Accumulators::cmax), field(&Accumulators::cmin));
    sector->collision_volume = coll.address();
  }
}
VDK_GUEST_FUNCTION(kComputeSectorBoxes, ComputeSectorBoxes);

// Works on the root's direct children and leaves the root itself without a volume build.
void ComputeSceneVolumes(NodePtr root) {
  vdk::guest::Enter(kComputeSceneVolumes);
  if (!root) return;
  // Each child's build walks its whole subtree: a sibling list that comes back to a child it
  // already named ends there, or a loop would rebuild the same subtrees without end.
  std::unordered_set<uint32_t> seen;
  NodePtr child = root->first_child;
  for (; child && seen.size() < kMaxWalkVisits; child = child->next_sibling) {
    if (!seen.insert(child.address()).second) break;
    // Sector boxes are gathered from the descendants' meshes and not from their volumes, so they
    // can be made before the subtree is built.
    if (child->owner_kind == kOwnerSector) ComputeSectorBoxes(child);
    ComputeNodeVolumes(child);
  }
}
VDK_GUEST_FUNCTION(kComputeSceneVolumes, ComputeSceneVolumes);

}  // namespace tavo::engine::scene
