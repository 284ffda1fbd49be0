// Points carried through a matrix.
#include <vdk/ppc/fpu.h>

#include "render/resources/point_transforms_api.h"

namespace tavo::render::resources {

using engine::transform::Matrix4;
using engine::transform::MatrixIndex;
using engine::transform::Vector3;

namespace {

float Fmadd(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a, b, c));
}

float Component(const Matrix4& m, int column, float x, float y, float z) {
  const float sum = Fmadd(z, m.m[MatrixIndex(2, column)],
                          Fmadd(y, m.m[MatrixIndex(1, column)], x * m.m[MatrixIndex(0, column)]));
  return sum + m.m[MatrixIndex(3, column)];
}

}  // namespace

void TransformPointByMatrix(vdk::GuestPtr<Vector3> out, vdk::GuestPtr<Matrix4> matrix,
                            vdk::GuestPtr<Vector3> point) {
  vdk::guest::Enter<"TransformPointByMatrix">();
  const Vector3& p = *point;
  const float x = p.x, y = p.y, z = p.z;  // read first: out may be point
  const Matrix4& m = *matrix;
  const float ox = Component(m, 0, x, y, z);
  const float oy = Component(m, 1, x, y, z);
  const float oz = Component(m, 2, x, y, z);
  Vector3& o = *out;
  o.x = ox;
  o.y = oy;
  o.z = oz;
}

}  // namespace tavo::render::resources
