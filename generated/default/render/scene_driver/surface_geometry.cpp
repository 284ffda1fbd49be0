// The view surfaces' geometry: the view transform reflected in a mirror's plane, the viewer's
// node placed at a world position, and the height order of a window mesh's vertices.
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/scene_driver/scene_frame_api.h"

namespace tavo::render::scene_driver {

namespace {

namespace transform = engine::transform;
using transform::Transform;
using transform::Vector3;

// Matrix words of a transform: the axis rows start at 0, 4 and 8, the translation at 12.
constexpr int kTranslation = 12;
constexpr int kTranslationW = 15;

void SetVector(vdk::GuestPtr<Vector3> v, float x, float y, float z) {
  v->x = x;
  v->y = y;
  v->z = z;
}

// Kind 1 becomes translation-only; the translation row becomes (x, y, z, 1).
void PlaceTranslation(TransformPtr t, float x, float y, float z) {
  // Only the identity kind is replaced, because it cannot describe a transform that has a
  // translation. A kind already set by kSetTransformAxes or by an earlier placement is kept.
  if (t->kind == transform::kKindIdentity) t->kind = transform::kKindTranslation;
  t->matrix.m[kTranslation] = x;
  t->matrix.m[kTranslation + 1] = y;
  t->matrix.m[kTranslation + 2] = z;
  t->matrix.m[kTranslationW].set(image::kOne->get());
}

}  // namespace

void ReflectViewTransform(TransformPtr source, TransformPtr result, Vec3Ptr reflected_position,
                          Vec3Ptr normal, Vec3Ptr point) {
  vdk::guest::Enter<"ReflectViewTransform">();
  vdk::guest::StackLocal<Transform> camera;  // the camera's world placement
  // The source maps world to view, so the camera's world position can only be read from the
  // translation row of its inverse.
  transform::kInvertTransform(camera.ptr(), source);
  const float px = camera->matrix.m[kTranslation];
  const float py = camera->matrix.m[kTranslation + 1];
  const float pz = camera->matrix.m[kTranslation + 2];

  const float two = *image::kTwo;
  const float minus_two = -two;
  const float nx = normal->x, ny = normal->y, nz = normal->z;
  vdk::guest::StackLocal<Transform> reflection;
  transform::kSetTransformIdentity(reflection.ptr());
  vdk::guest::StackLocal<Vector3> rows[3];
  // The rows are the identity minus twice the product of the normal with itself, which is a
  // reflection only for a normal of unit length; it is used as given. A normal of (0, 0, 1) gives
  // (1, 0, 0), (0, 1, 0) and (0, 0, -1).
  SetVector(rows[0].ptr(), *image::kOne - two * nx * nx, minus_two * nx * ny,
            minus_two * nx * nz);
  SetVector(rows[1].ptr(), minus_two * nx * ny, *image::kOne - two * ny * ny,
            minus_two * ny * nz);
  SetVector(rows[2].ptr(), minus_two * nx * nz, minus_two * ny * nz,
            *image::kOne - two * nz * nz);
  transform::kSetTransformAxes(reflection.ptr(), rows[0].ptr(), rows[1].ptr(),
                               rows[2].ptr());

  // d is the camera's signed distance from the plane, and moving by -2d along the normal lands on
  // the mirrored point. With normal (0, 0, 1), point z 2 and camera z 5, d is 3, k is -6 and rz is
  // -1.
  float d = nx * (px - point->x);
  d = d + ny * (py - point->y);
  d = d + nz * (pz - point->z);
  const float k = minus_two * d;
  const float rx = px + k * nx, ry = py + k * ny, rz = pz + k * nz;

  vdk::guest::StackLocal<Transform> camera_copy;
  *camera_copy = *camera;
  vdk::guest::StackLocal<Transform> reflected;
  transform::kMultiplyTransforms(reflected.ptr(), reflection.ptr(), camera_copy.ptr());
  // The reflection rows describe a plane through the origin, so the product supplies only the
  // axes; its translation is overwritten with the point mirrored in the actual plane.
  PlaceTranslation(reflected.ptr(), rx, ry, rz);
  SetVector(reflected_position, rx, ry, rz);
  transform::kInvertTransform(result, reflected.ptr());
}

void SetNodePosition(SceneNodePtr node, float x, float y, float z) {
  vdk::guest::Enter<"SetNodePosition">();
  // The attach must come first, since the parent read below supplies the transform that the node's
  // global one is built from.
  engine::game::kAttachObjectNodeToRoot(node.address());
  const TransformPtr local = node->local.get();
  PlaceTranslation(local, x, y, z);
  transform::kMultiplyTransforms(node->global.get(), node->parent->global.get(), local);
}

int32_t CompareVertexHeight(Vec3Ptr a, Vec3Ptr b) {
  vdk::guest::Enter<"CompareVertexHeight">();
  // A positive result sorts b first, so the highest vertex leads: heights 3 and 8 give 5.
  // Truncation makes heights less than one unit apart compare as equal.
  return vdk::ppc::ConvertToInt32TowardZero(b->z - a->z);
}

}  // namespace tavo::render::scene_driver
