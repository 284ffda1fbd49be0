// The segment queries' shared steps: a node's collision mesh, the segment in node space, the
// volume test and the segment against a node's sphere.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_queries_internal.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "frontend/ui/ui_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "script/parser/tables/entry_lists.h"

namespace tavo::engine::scene {

namespace {

// The collision mesh of a model: word +12 of its collision holder; none without a holder.
uint32_t ModelCollisionMesh(uint32_t model) {
  // A zero model and a model whose second word is zero both end in 0, so NodeCollisionMesh can
  // hand back the result as it is, with 0 meaning no mesh.
  if (model == 0) return 0;
  const uint32_t holder = frontend::ui::kReadSecondWord(model);
  if (holder == 0) return 0;
  return script::parser::kGetEntryWord3(vdk::GuestPtr<script::parser::EntryRecord>(holder));
}

}  // namespace

// The result points into the node's global transform and is not a copy, so it follows later
// recomputes. The 48 bytes skip twelve 4-byte floats of the matrix and land on the translation.
Vec3Ptr GlobalTranslation(NodePtr node) {
  const uint32_t global = node->global.get().address();
  return Vec3Ptr(global + offsetof(transform::Transform, matrix) + 48);
}

// The tests run in order and the first match decides. Mesh kinds give 0 even when models is set,
// and models gates just the kinds whose owner is the model itself.
uint32_t NodeCollisionMesh(NodePtr node, uint32_t owner_kind, bool models) {
  if ((owner_kind & kOwnerMeshKinds) != 0) return 0;
  if ((owner_kind & kOwnerModelKinds) != 0) return models ? ModelCollisionMesh(node->owner) : 0;
  // Here the owner is a record whose first word names the model, hence one more read and its own
  // zero check. The models switch has no effect on these kinds.
  if ((owner_kind & kOwnerModelFirstKinds) != 0) {
    const uint32_t owner = node->owner;
    return owner == 0 ? 0 : ModelCollisionMesh(kGetNodeOwnerFirstWord(owner));
  }
  if (owner_kind == kOwnerGameObject)
    return objects::kGetObjectCollisionMesh(kCollisionChannel, node.address());
  return 0;
}

// Takes a segment given in the space of the node's global transform into the node's own space. The
// caller supplies inverse as scratch room: it is filled on the general path and left unwritten on
// the translation-only path, so it can't be relied on afterwards.
void CarryIntoNodeSpace(NodePtr node, uint32_t flags, Vec3Ptr start, Vec3Ptr direction,
                        TransformPtr inverse, Vec3Ptr start_out, Vec3Ptr direction_out) {
  if ((flags & kNodeFlagTranslationOnly) != 0) {
    // Without rotation or scale the inverse is a subtraction: start x 10 under a translation of 4
    // becomes 6. A direction has no position, so it stays the same.
    const Vec3Ptr t = GlobalTranslation(node);
    start_out->x = start->x - t->x;
    start_out->y = start->y - t->y;
    start_out->z = start->z - t->z;
    *direction_out = *direction;  // moved as words
    return;
  }
  // The inverse has to be ready before the two calls below, which both read it. The start goes
  // through as a point and the direction as a direction, so only the start takes up the
  // translation.
  transform::kInvertTransform(inverse, node->global.get());
  transform::kTransformPoint(start_out, inverse, start);
  transform::kTransformDirection(direction_out, inverse, direction);
}

bool SegmentMeetsVolume(NodePtr node, uint32_t volume, bool box, Vec3Ptr start, Vec3Ptr direction,
                        Vec3Ptr min_out, Vec3Ptr max_out) {
  // A node without a volume counts as met, so it is not ruled out for lack of one.
  if (volume == 0) return true;
  if (box) {
    // The stored box is relative to the node's translation, and only that is added: box x -1 to 1
    // at translation 5 is tested as 4 to 6. The out corners are written on this path alone.
    const vdk::GuestPtr<render::collision::BoundingBox> b(volume);
    const Vec3Ptr t = GlobalTranslation(node);
    min_out->x = b->min.x + t->x;
    min_out->y = b->min.y + t->y;
    min_out->z = b->min.z + t->z;
    max_out->x = b->max.x + t->x;
    max_out->y = b->max.y + t->y;
    max_out->z = b->max.z + t->z;
    return render::collision::kIntersectSegmentBox(start.address(), direction.address(),
                                                   min_out.address(), max_out.address(), 0) != 0;
  }
  return SegmentHitsNodeSphere(node->global.get(), start, direction, volume) != 0;
}

// Tests in the space of the segment by carrying the sphere out of node space, where
// SegmentMeetsVolume moves a box instead. The transform must therefore be current when this is
// called.
uint32_t SegmentHitsNodeSphere(TransformPtr transform, Vec3Ptr start, Vec3Ptr direction,
                               uint32_t sphere) {
  vdk::guest::Enter(kSegmentHitsNodeSphere);
  const vdk::GuestPtr<render::collision::BoundingSphere> s(sphere);
  vdk::guest::StackLocal<transform::Vector3> centre;
  // The sphere's address is read as a vector, which relies on the centre being the record's first
  // field.
  transform::kTransformPoint(centre.ptr(), transform, Vec3Ptr(sphere));
  // The largest axis scale keeps the sphere big enough under uneven scaling: radius 2 with scales
  // 1, 1 and 3 is tested as 6.
  const float radius = s->radius * transform::kGetTransformMaxScale(transform);
  return render::collision::kSegmentHitsSphere(start.address(), direction.address(),
                                               centre.address(), radius);
}
VDK_GUEST_FUNCTION(kSegmentHitsNodeSphere, SegmentHitsNodeSphere);

}  // namespace tavo::engine::scene
