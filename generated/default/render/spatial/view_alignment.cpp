// Mesh view alignment: a billboard mesh's transform turned toward the camera as its mode asks,
// about its own Z axis (mode 2), its own Y axis (mode 3) or fully (any other mode), keeping the
// translation and, through the transform library, each axis's length.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/context/context_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::spatial {

namespace {

using context::Camera;
using engine::transform::Transform;
using engine::transform::Vector3;

// Turns a transform so its X axis points at the camera, either fully or as far as a turn about one
// kept axis allows. The camera's inverse transform supplies the eye position and up direction, and
// cross products with the unit direction to the eye build the new rows. They pass to the transform
// library only when all three exist, so every early return leaves the transform as it was.
constexpr uint32_t kAlignKeepZ = 2;
constexpr uint32_t kAlignKeepY = 3;

struct Vec {
  float x, y, z;
};

using vdk::ppc::Fmadd;

// p - q*r with the first product rounded and the second fused into the difference.
float ProductDifference(float p, float q, float r) {
  return static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(q, r, p));
}
// Operand order matters twice: it sets the sign, and since only the first product is rounded,
// swapped operands need not give the exact negative.
Vec CrossProduct(const Vec& a, const Vec& b) {
  return {ProductDifference(a.y * b.z, a.z, b.y), ProductDifference(a.z * b.x, a.x, b.z),
          ProductDifference(a.x * b.y, a.y, b.x)};
}
float Length(const Vec& v) {
  return std::sqrt(Fmadd(v.z, v.z, Fmadd(v.y, v.y, v.x * v.x)));
}
Vec Scaled(const Vec& v, float s) {
  return {v.x * s, v.y * s, v.z * s};
}
// Rows are four floats apart and the fourth is dropped; row 3 is the translation, m[12] to m[14].
Vec Row(const Transform& t, int row) {
  return {t.matrix.m[4 * row], t.matrix.m[4 * row + 1], t.matrix.m[4 * row + 2]};
}
void Put(Vector3& to, const Vec& v) {
  to.x = v.x;
  to.y = v.y;
  to.z = v.z;
}

}  // namespace

uint32_t GetMeshAlignMode(MeshPtr mesh) {
  vdk::guest::Enter<"GetMeshAlignMode">();
  return mesh->alignMode & 0xFF;
}

void AlignTransformToView(MeshPtr mesh, ViewPtr view, vdk::GuestPtr<Camera> camera,
                          TransformPtr transform) {
  vdk::guest::Enter<"AlignTransformToView">();
  // A null camera means the view's current one, read through its cell.
  if (!camera) {
    const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view->camera_cell;
    camera = *cell;
  }
  vdk::guest::StackLocal<Transform> world;
  // The camera's transform leads from world to camera space, so its inverse holds the eye in row 3
  // and the camera's up in row 1.
  engine::transform::kInvertRigidTransform(
      world.ptr(), TransformPtr(camera.address() + offsetof(Camera, transform)));
  const Vec eye = Row(*world, 3), at = Row(*transform, 3);
  const Vec d{eye.x - at.x, eye.y - at.y, eye.z - at.z};
  // With the eye exactly at the mesh origin there is no direction to face, and the division below
  // would be by zero.
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return;
  const float unit = *image::kOne;
  const Vec n = Scaled(d, unit / Length(d));

  Vec rows[3];
  const auto unit_or_none = [&](const Vec& v, Vec& out) {
    const float length = Length(v);
    // Written as a negation so that a NaN length is refused along with zero; out is then left
    // unset and the caller gives up.
    if (!(length > *image::kZero)) return false;
    out = Scaled(v, unit / length);
    return true;
  };
  const uint32_t mode = mesh->alignMode;
  if (mode == kAlignKeepY) {
    const Vec y = Row(*transform, 1);
    Vec z;
    if (!unit_or_none(CrossProduct(n, y), z)) return;
    // y x (n x y) is the part of n at right angles to y, so X faces the camera as nearly as Y
    // permits. With y = (0,1,0) and n = (0.6,0.8,0), z becomes (0,0,1) and x becomes (1,0,0).
    rows[0] = CrossProduct(y, z);
    rows[1] = y;
    rows[2] = z;
  } else if (mode == kAlignKeepZ) {
    const Vec z = Row(*transform, 2);
    Vec y;
    if (!unit_or_none(CrossProduct(z, n), y)) return;
    rows[0] = CrossProduct(y, z);
    rows[1] = y;
    rows[2] = z;
  } else {
    // The camera's up fixes the roll about n. With u = (0,0,1) and n = (1,0,0), y is (0,1,0) and z
    // is (0,0,1); an up parallel to n leaves the roll undefined.
    const Vec up = Row(*world, 1);
    const Vec u = Scaled(up, unit / Length(up));
    Vec y;
    if (!unit_or_none(CrossProduct(u, n), y)) return;
    rows[0] = n;
    rows[1] = y;
    rows[2] = CrossProduct(n, y);
  }
  vdk::guest::StackLocal<Vector3> x_axis, y_axis, z_axis;
  Put(*x_axis, rows[0]);
  Put(*y_axis, rows[1]);
  Put(*z_axis, rows[2]);
  engine::transform::kSetTransformAxes(transform, x_axis.ptr(), y_axis.ptr(), z_axis.ptr());
}

}  // namespace tavo::render::spatial
