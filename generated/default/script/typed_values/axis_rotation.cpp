// The rotation of a rotation code: about the first, second or third axis, or about an axis
// vector, as a Transform.

#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "script/typed_values/node_transform_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;

// Builds a rotation from a code and an angle, where the code's group picks one of three fixed axes
// or the supplied axis vector. BuildAxisRotation fills a Rows record on the guest stack through
// SetRow, and InstallRows resets a transform to identity and writes those rows as its axes. A
// general axis goes through a change of basis that needs further temporary transforms. A code
// outside the range leaves the output untouched.
struct Rows {
  Vector3 r[3];
};

void SetRow(Vector3& row, float x, float y, float z) {
  row.x = x;
  row.y = y;
  row.z = z;
}

// Identity, then the three rows as the transform's axes.
void InstallRows(vdk::GuestPtr<Transform> out, vdk::GuestPtr<Rows> rows) {
  engine::transform::kSetTransformIdentity(out);
  const vdk::GuestPtr<Vector3> row0(rows.address());
  engine::transform::kSetTransformAxes(out, row0, row0 + 1, row0 + 2);
}

}  // namespace

void BuildAxisRotation(uint32_t code, uint32_t /*unused*/, vdk::GuestPtr<Vector3> axis,
                       vdk::GuestPtr<Transform> out, float angle) {
  vdk::guest::Enter(kBuildAxisRotation);
  const uint32_t group_code = code - kFirstRotationCode;
  // The subtraction is unsigned, so a code below the first one wraps to a large value and fails
  // this same test.
  if (group_code >= kRotationCodeCount) return;
  const float one = *image::kOne;
  const float zero = *image::kZero;
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  vdk::guest::StackLocal<Rows> rows;
  Vector3* r = rows->r;
  // Five consecutive codes share an axis: offset 7 gives 7 / 5 = 1, the second axis, and offsets
  // from 15 up use the axis vector.
  switch (group_code / 5) {
    case 0:
      SetRow(r[0], one, zero, zero), SetRow(r[1], zero, c, s), SetRow(r[2], zero, -s, c);
      break;
    case 1:
      SetRow(r[0], c, zero, -s), SetRow(r[1], zero, one, zero), SetRow(r[2], s, zero, c);
      break;
    case 2:
      SetRow(r[0], c, s, zero), SetRow(r[1], -s, c, zero), SetRow(r[2], zero, zero, one);
      break;
    default: {
      const float x = axis->x, y = axis->y, z = axis->z;
      const float threshold = *image::kImageFloat5DA0;
      // Near the third axis the cross product below would shrink to almost nothing, so the
      // rotation is written directly, reversed unless z is positive.
      if (std::fabs(x) < threshold && std::fabs(y) < threshold) {
        if (z > zero) {
          SetRow(r[0], c, s, zero), SetRow(r[1], -s, c, zero);
        } else {
          SetRow(r[0], c, -s, zero), SetRow(r[1], s, c, zero);
        }
        SetRow(r[2], zero, zero, one);
        break;
      }
      // Rz carried into the frame whose third axis is the given one: B Rz B^-1.
      vdk::guest::StackLocal<Transform> basis;
      vdk::guest::StackLocal<Transform> inverse;
      vdk::guest::StackLocal<Transform> about_z;
      // Row 0 is the axis crossed with (0, 0, 1) and row 1 the axis crossed with row 0. Axis (1,
      // 0, 0) gives (0, -1, 0) and (0, 0, -1).
      SetRow(r[0], y, -x, zero);
      SetRow(r[1], x * z, y * z, -vdk::ppc::MultiplyAddSingle(y, y, x * x));
      SetRow(r[2], x, y, z);
      InstallRows(basis.ptr(), rows.ptr());
      engine::transform::kOrthonormalizeTransform(basis.ptr());
      engine::transform::kSetTransformIdentity(inverse.ptr());
      engine::transform::kInvertTransform(inverse.ptr(), basis.ptr());
      SetRow(r[0], c, s, zero), SetRow(r[1], -s, c, zero), SetRow(r[2], zero, zero, one);
      InstallRows(about_z.ptr(), rows.ptr());
      engine::transform::kSetTransformIdentity(out);
      engine::transform::kMultiplyTransforms(out, about_z.ptr(), inverse.ptr());
      engine::transform::kMultiplyTransforms(out, basis.ptr(), out);
      engine::transform::kOrthonormalizeTransform(out);
      // Returns past the shared InstallRows, because rows now holds only the plain third-axis
      // rotation and would overwrite the result.
      return;
    }
  }
  InstallRows(out, rows.ptr());
}
VDK_GUEST_FUNCTION(kBuildAxisRotation, BuildAxisRotation);

}  // namespace tavo::script::typed_values
