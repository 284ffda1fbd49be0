// Points carried through a matrix, and arrays of dot products with one vector.
#include <vdk/guest/array.h>
#include <vdk/ppc/fpu.h>

#include "render/resources/point_transforms_api.h"

namespace tavo::render::resources {

using engine::transform::Matrix4;
using engine::transform::MatrixIndex;
using engine::transform::Transform;
using engine::transform::Vector3;

namespace {

[[gnu::always_inline]] inline float Fmadd(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a, b, c));
}

// The first three columns of rows 0 to 3, in host order.
struct AffineColumns {
  float m[4][3];
};

AffineColumns LoadColumns(const Matrix4& matrix) {
  AffineColumns a;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c)
      a.m[r][c] = matrix.m[MatrixIndex(r, c)];
  }
  return a;
}

[[gnu::always_inline]] inline float Component(const AffineColumns& a, int c, float x, float y,
                                              float z) {
  return Fmadd(z, a.m[2][c], Fmadd(y, a.m[1][c], x * a.m[0][c])) + a.m[3][c];
}

// The point is read whole before anything is written, so out may be point.
template <typename Out>
[[gnu::always_inline]] inline void CarryPoint(Out& out, const AffineColumns& a,
                                              const Vector3& point) {
  const float x = point.x, y = point.y, z = point.z;
  const float ox = Component(a, 0, x, y, z);
  const float oy = Component(a, 1, x, y, z);
  const float oz = Component(a, 2, x, y, z);
  out.x = ox;
  out.y = oy;
  out.z = oz;
}

[[gnu::always_inline]] inline float Dot(float x, float y, float z, float vx, float vy, float vz) {
  return Fmadd(z, vz, Fmadd(y, vy, x * vx));
}

template <typename Element>
void DotProducts(int32_t count, vdk::GuestPtr<Element> vectors, vdk::GuestPtr<vdk::be_f32> out,
                 vdk::GuestPtr<Vector3> v) {
  if (count <= 0) return;
  const float vx = v->x, vy = v->y, vz = v->z;
  const vdk::guest::GuestArray<Element> in(vectors, static_cast<uint32_t>(count));
  const vdk::guest::GuestArray<vdk::be_f32> dots(out, static_cast<uint32_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const Element& a = in[i];
    dots[i] = Dot(a.x, a.y, a.z, vx, vy, vz);
  }
}

// True when [a, a + a_size) and [b, b + b_size) share a byte (guest addresses, no wrap).
bool Overlaps(uint32_t a, uint64_t a_size, uint32_t b, uint64_t b_size) {
  return a < uint64_t{b} + b_size && b < uint64_t{a} + a_size;
}

}  // namespace

void TransformPointByMatrix(vdk::GuestPtr<Vector3> out, vdk::GuestPtr<Matrix4> matrix,
                            vdk::GuestPtr<Vector3> point) {
  vdk::guest::Enter<"TransformPointByMatrix">();
  CarryPoint(*out, LoadColumns(*matrix), *point);
}

void TransformPointIgnoringKind(vdk::GuestPtr<Vector3> out, vdk::GuestPtr<Transform> transform,
                                vdk::GuestPtr<Vector3> point) {
  vdk::guest::Enter<"TransformPointIgnoringKind">();
  TransformPointByMatrix(out, engine::transform::MatrixOf(transform), point);
}

void TransformPointArray(int32_t count, vdk::GuestPtr<Vector3> points,
                         vdk::GuestPtr<PaddedPoint> out, vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"TransformPointArray">();
  const uint32_t start = out.address();
  const uint32_t end = start + static_cast<uint32_t>(count) * sizeof(PaddedPoint);
  if (!(start < end)) return;
  const vdk::GuestPtr<Matrix4> matrix = engine::transform::MatrixOf(transform);
  // Each point goes through the matrix as it is then; an output run that overwrites the matrix
  // makes the later points read the new values.
  const bool rereads = Overlaps(start, uint64_t{end} - start, matrix.address(), sizeof(Matrix4));
  AffineColumns columns = LoadColumns(*matrix);
  const uint32_t n = (end - start) / sizeof(PaddedPoint);
  const vdk::guest::GuestArray<Vector3> in(points, n);
  const vdk::guest::GuestArray<PaddedPoint> outputs(out, n);
  for (uint32_t i = 0; i < n; ++i) {
    if (rereads) columns = LoadColumns(*matrix);
    CarryPoint(outputs[static_cast<int32_t>(i)], columns, in[static_cast<int32_t>(i)]);
  }
}

void DotProductArray12(int32_t count, vdk::GuestPtr<Vector3> vectors,
                       vdk::GuestPtr<vdk::be_f32> out, vdk::GuestPtr<Vector3> v) {
  vdk::guest::Enter<"DotProductArray12">();
  DotProducts(count, vectors, out, v);
}

void DotProductArray16(int32_t count, vdk::GuestPtr<PaddedPoint> vectors,
                       vdk::GuestPtr<vdk::be_f32> out, vdk::GuestPtr<Vector3> v) {
  vdk::guest::Enter<"DotProductArray16">();
  DotProducts(count, vectors, out, v);
}

}  // namespace tavo::render::resources
