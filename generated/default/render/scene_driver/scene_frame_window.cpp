// A window surface's view: the viewer carried through the window's panel to its destination.
#include <vdkruntime/crt/sort.h>

#include <cmath>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/scene_driver/scene_frame_window.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver::frame {

namespace {

namespace transform = engine::transform;
using transform::Transform;
using transform::Vector3;

// The panel's marked vertices, sorted by height.
struct WindowPoints {
  Vector3 points[kWindowVertexLimit];
};
VDK_RECORD_SIZE(WindowPoints, 12 * kWindowVertexLimit);

Placement RowsAndTranslation(const Transform& t) {
  Placement p;
  p.position = {t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]};
  for (int r = 0; r < 3; ++r) p.rows[r] = {t.matrix.m[4 * r], t.matrix.m[4 * r + 1], t.matrix.m[4 * r + 2]};
  return p;
}

float Dot(const Vector3& a, const Vector3& b) {
  float s = a.x * b.x;
  s = s + a.y * b.y;
  s = s + a.z * b.z;
  return s;
}

void Normalise(vdk::GuestPtr<Vector3> v) {
  const float length = std::sqrt(Dot(*v, *v));
  v->x = v->x / length;
  v->y = v->y / length;
  v->z = v->z / length;
}

}  // namespace

Placement PlacementOf(TransformPtr t) { return RowsAndTranslation(*t); }

void SurfaceNormal(spatial::MeshPtr mesh, Vec3Ptr out) {
  // The stored normal of part 0's first triangle when part 0 holds triangles, else zero.
  if (mesh->partSlotCount > 0 && mesh->kinds.get()[0] == 1) {
    spatial::GetMeshFaceNormal(mesh, 0, 0, out);
  } else {
    out->x = 0.0f;
    out->y = 0.0f;
    out->z = 0.0f;
  }
}

std::optional<Placement> CarryThroughWindow(spatial::MeshPtr mesh, TransformPtr viewer,
                                            const Vector3& viewer_position, SceneNodePtr dest) {
  // The vertices part 0's triangles use, among the first twelve: a panel that references a
  // vertex past them (or past its own vertices) has those corners left out.
  bool marked[kWindowVertexLimit] = {};
  const int16_t vertices = mesh->vertexCount;
  if (mesh->partSlotCount > 0 && mesh->kinds.get()[0] == 1) {
    const uint16_t triangles = spatial::GetMeshPartCount(mesh, 0);
    for (uint16_t t = 0; t < triangles; ++t) {
      vdk::guest::StackLocal<vdk::be_u16> a, b, c;
      spatial::GetMeshTriangle(mesh, 0, static_cast<int16_t>(t), a.ptr(), b.ptr(),
                               c.ptr());
      for (const uint16_t index : {a->get(), b->get(), c->get()})
        if (index < kWindowVertexLimit) marked[index] = true;
    }
  }
  vdk::guest::StackLocal<WindowPoints> list;
  uint32_t count = 0;
  for (uint32_t j = 0; j < kWindowVertexLimit; ++j) {
    if (!marked[j] || static_cast<int32_t>(j) >= vertices) continue;
    spatial::kGetMeshVertex(mesh, list.ptr().Field(&WindowPoints::points).As<Vector3>() + count,
                            static_cast<int16_t>(j));
    ++count;
  }
  // A panel of fewer than two corners has no edge to carry the viewer across.
  if (count < 2) return std::nullopt;
  vdk::crt::QsortHost(list.address(), count, sizeof(Vector3), [](uint32_t a, uint32_t b) {
    return CompareVertexHeight(Vec3Ptr(a), Vec3Ptr(b));
  });
  const Vector3 p0 = list->points[0];
  const Vector3 p1 = list->points[1];

  // The panel's top edge, pointing along the viewer's first axis, as the window frame's first
  // axis; the panel's normal as its second.
  vdk::guest::StackLocal<Vector3> edge;
  const Vector3 x_axis{viewer->matrix.m[0], viewer->matrix.m[1], viewer->matrix.m[2]};
  edge->x = p1.x - p0.x;
  edge->y = p1.y - p0.y;
  edge->z = p1.z - p0.z;
  const float t = Dot(*edge, x_axis);
  if (!(t < 0.0f)) {
    edge->x = p0.x - p1.x;
    edge->y = p0.y - p1.y;
    edge->z = p0.z - p1.z;
  }
  Normalise(edge.ptr());
  vdk::guest::StackLocal<Vector3> normal;
  SurfaceNormal(mesh, normal.ptr());
  vdk::guest::StackLocal<Vector3> third;
  third->x = edge->y * normal->z - edge->z * normal->y;
  third->y = edge->z * normal->x - edge->x * normal->z;
  third->z = edge->x * normal->y - edge->y * normal->x;
  Normalise(third.ptr());

  vdk::guest::StackLocal<Transform> frame;
  transform::kSetTransformIdentity(frame.ptr());
  transform::kSetTransformAxes(frame.ptr(), edge.ptr(), normal.ptr(), third.ptr());
  if (frame->kind == transform::kKindIdentity) frame->kind = transform::kKindTranslation;
  const Vector3& corner = t < 0.0f ? p0 : p1;
  frame->matrix.m[12] = corner.x;
  frame->matrix.m[13] = corner.y;
  frame->matrix.m[14] = corner.z;
  frame->matrix.m[15].set(image::kOne->get());

  vdk::guest::StackLocal<Transform> destination;
  *destination = *dest->global.get();
  vdk::guest::StackLocal<Transform> inverse;
  transform::kInvertTransform(inverse.ptr(), frame.ptr());
  vdk::guest::StackLocal<Vector3> position;
  *position = viewer_position;
  transform::kTransformPoint(position.ptr(), inverse.ptr(), position.ptr());
  transform::kTransformPoint(position.ptr(), destination.ptr(), position.ptr());
  vdk::guest::StackLocal<Transform> through;
  transform::kMultiplyTransforms(through.ptr(), frame.ptr(), viewer);
  transform::kMultiplyTransforms(destination.ptr(), destination.ptr(), through.ptr());
  Placement placed = RowsAndTranslation(*destination);
  placed.position = *position;
  return placed;
}

}  // namespace tavo::render::scene_driver::frame
