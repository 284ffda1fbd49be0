// The nearest-hit segment query: the first surface a segment meets below a node, kept by
// distance, the segment shortened after every accepted hit so that later tests only look nearer.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_internal.h"
#include "engine/scene/scene_queries_internal.h"
#include "engine/scene/scene_walks.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/vector_api.h"
#include "image_constants.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::scene {

namespace {

using render::collision::CollisionMesh;
using render::collision::ElementPart;
using render::collision::SphereElement;

// Steps 1 to 4 of a node: the skip tests, the volume and the mesh test. Returns whether the
// node's transform was pushed (a skipped node, or one the full stack refuses, pushes nothing and
// is not descended); descend tells whether its children are visited.
bool TestNode(Vec3Ptr start, Vec3Ptr direction, NodePtr node, NearestHitPtr result,
              vdk::GuestPtr<vdk::be_u16> count, bool& descend) {
  const vdk::GuestPtr<NearestHitScratch> scratch = kNearestHitScratch;
  const uint32_t flags = node->flags;
  descend = false;
  if (*kIncludeHiddenNodes == 0 && (flags & kNodeFlagNoHits) != 0) return false;
  const uint32_t owner_kind = node->owner_kind;
  scratch->owner_kind = owner_kind;
  if (owner_kind != kOwnerGameObject && (flags & scratch->exclusion_mask) != 0) return false;

  scratch->mesh = 0;
  scratch->box = 0;
  scratch->sphere = 0;
  // A full stack (a tree deeper than it holds) refuses the push: the node's hits could not be
  // measured through its transform, so it and its subtree are left out, and nothing is popped.
  if (kPushNodeTransform(node) == 0) return false;
  const bool box = (flags & kNodeFlagBoxVolumes) != 0;
  *kNearestBoxFlag = static_cast<uint8_t>(flags & kNodeFlagBoxVolumes);

  const uint32_t volume = node->collision_volume;
  if (box) {
    scratch->box = volume;
  } else {
    scratch->sphere = volume;
  }
  const bool hit = SegmentMeetsVolume(node, volume, box, start, direction,
                                      scratch.Field(&NearestHitScratch::box_min),
                                      scratch.Field(&NearestHitScratch::box_max));
  *kNearestVolumeHit = hit ? 1 : 0;

  if (hit) {
    const uint32_t mesh = NodeCollisionMesh(node, owner_kind, true);
    scratch->mesh = mesh;
    if (mesh != 0) {
      const Vec3Ptr node_start = scratch.Field(&NearestHitScratch::start);
      const Vec3Ptr node_direction = scratch.Field(&NearestHitScratch::direction);
      CarryIntoNodeSpace(node, flags, start, direction,
                         scratch.Field(&NearestHitScratch::inverse), node_start, node_direction);
      const vdk::GuestPtr<SegmentHitList> hits = scratch.Field(&NearestHitScratch::hits);
      if (kSegmentHitsMesh(node_start.address(), node_direction.address(), mesh, hits.address()) != 0) {
        const bool first = *count == 0;
        if (first || hits->hits[0].distance < result->hits.hits[0].distance) {
          if (first) *count = 1;
          result->hits = *hits;
          result->node = node;
          result->zero = 0;
          result->mesh = mesh;
          const transform::Vector3& p = result->hits.hits[0].point;
          direction->x = p.x - start->x;
          direction->y = p.y - start->y;
          direction->z = p.z - start->z;
        }
      }
    }
  }
  descend = *kNearestVolumeHit != 0 || (flags & kNodeFlagDescendHits) != 0;
  return true;
}

// The unit normal of a hit: away from the element's centre vertex for a sphere part, the face
// normal carried to world space for a triangle part. A part, element or vertex the mesh does not
// hold, a part without face normals, or a zero-length vector gives the zero vector.
void HitNormal(NodePtr node, uint32_t mesh_address, uint16_t part, uint16_t element,
               Vec3Ptr point, Vec3Ptr out) {
  const vdk::GuestPtr<CollisionMesh> mesh(mesh_address);
  const TransformPtr global = node->global.get();
  vdk::guest::StackLocal<transform::Vector3> v;
  v->x = 0.0f;
  v->y = 0.0f;
  v->z = 0.0f;
  const bool part_held = part < mesh->partCount && mesh->partKinds.get() && mesh->parts.get();
  const uint16_t kind = part_held ? static_cast<uint16_t>(mesh->partKinds.get()[part]) : 0;
  const uint32_t record = part_held ? static_cast<uint32_t>(mesh->parts.get()[part]) : 0;
  if (kind == render::collision::kPartSpheres && record != 0) {
    const vdk::GuestPtr<ElementPart> spheres(record);
    const uint32_t elements = spheres->elements;
    if (elements != 0 && element < spheres->elementCount) {
      const uint16_t vertex = vdk::GuestPtr<SphereElement>(elements)[element].center;
      if (vertex < mesh->vertexCount && mesh->vertices.get()) {
        transform::kTransformPoint(v.ptr(), global, mesh->vertices.get() + vertex);
        v->x = point->x - v->x;
        v->y = point->y - v->y;
        v->z = point->z - v->z;
      }
    }
  } else if (kind == render::collision::kPartTriangles && record != 0 &&
             element < vdk::GuestPtr<render::collision::TrianglePart>(record)->triangleCount &&
             vdk::GuestPtr<render::collision::TrianglePart>(record)->faceNormals.get()) {
    render::collision::kGetFaceNormal(mesh_address, static_cast<int16_t>(part),
                                      static_cast<int16_t>(element), v.address());
    transform::kTransformDirection(v.ptr(), global, v.ptr());
  }
  const float length = transform::VectorLength(v.ptr());
  if (!(length != 0.0f)) {  // zero (or NaN): no direction to give
    out->x = 0.0f;
    out->y = 0.0f;
    out->z = 0.0f;
    return;
  }
  const float scale = *image::kOne / length;
  out->x = v->x * scale;
  out->y = v->y * scale;
  out->z = v->z * scale;
}

}  // namespace

uint32_t FindNearestHitInSubtree(Vec3Ptr start, Vec3Ptr direction, NodePtr node,
                                 NearestHitPtr result, vdk::GuestPtr<vdk::be_u16> count) {
  vdk::guest::Enter(kFindNearestHitInSubtree);
  if (!node) return *count;
  WalkSubtree(
      "FindNearestHitInSubtree", node,
      [&](NodePtr n, const WalkFrame*, WalkFrame& frame) {
        bool descend = false;
        frame.pushed = TestNode(start, direction, n, result, count, descend);
        if (frame.pushed && !descend) {
          kPopTransformStack();
          return false;
        }
        return descend;
      },
      [](const WalkFrame& frame) {
        if (frame.pushed) kPopTransformStack();
      });
  return *count;
}
VDK_GUEST_FUNCTION(kFindNearestHitInSubtree, FindNearestHitInSubtree);

uint32_t FindNearestSegmentHit(Vec3Ptr start, Vec3Ptr direction, NodePtr root,
                               NearestHitPtr result) {
  vdk::guest::Enter(kFindNearestSegmentHit);
  vdk::guest::StackLocal<vdk::be_u16> count;
  *count = 0;
  kPushTransformStack();
  FindNearestHitInSubtree(start, direction, root, result, count.ptr());
  kPopTransformStack();
  return *count;
}
VDK_GUEST_FUNCTION(kFindNearestSegmentHit, FindNearestSegmentHit);

uint32_t TraceSceneSegment(Vec3Ptr start, Vec3Ptr direction, NodePtr root, Vec3Ptr point,
                           Vec3Ptr normal, vdk::GuestPtr<vdk::be_u32> node_out,
                           vdk::GuestPtr<vdk::be_u32> material) {
  vdk::guest::Enter(kTraceSceneSegment);
  vdk::guest::StackLocal<NearestHitResult> result;
  if (static_cast<int16_t>(FindNearestSegmentHit(start, direction, root, result.ptr())) <= 0)
    return 0;
  const NodePtr node = result->node.get();
  *node_out = node.address();
  const render::collision::CollisionHit& hit = result->hits.hits[0];
  *point = hit.point;
  const uint16_t part = hit.part;
  HitNormal(node, result->mesh, part, hit.element, point, normal);
  if (material) {
    const uint32_t mesh = result->mesh;
    if (part < vdk::GuestPtr<CollisionMesh>(mesh)->partCount) {
      vdk::guest::StackLocal<vdk::be_u32> elements;
      render::collision::kGetPartSurface(mesh, static_cast<int16_t>(part), elements.address());
      if (*elements != 0)
        *material = resource::shared::kGetMaterialOf(resource::shared::MaterialRefPtr(*elements));
    }
  }
  return 1;
}
VDK_GUEST_FUNCTION(kTraceSceneSegment, TraceSceneSegment);

}  // namespace tavo::engine::scene
