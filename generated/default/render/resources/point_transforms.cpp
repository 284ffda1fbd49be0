// Points carried through a matrix, and arrays of dot products with one vector.
#include <vdk/guest/array.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/word_swap.h>

#include "render/resources/point_transforms_api.h"

namespace tavo::render::resources {

using engine::transform::Matrix4;
using engine::transform::MatrixIndex;
using engine::transform::Transform;
using engine::transform::Vector3;

namespace {

using vdk::ppc::Fmadd;

// The first three columns of rows 0 to 3, in host order.
struct AffineColumns {
  float m[4][3];
};

AffineColumns LoadColumns(const Matrix4& matrix) {
  AffineColumns a;
  for (int r = 0; r < 4; ++r) {
    float row[4];
    _mm_storeu_ps(row, vdk::ppc::LoadGuestFloats4(&matrix.m[MatrixIndex(r, 0)]));
    for (int c = 0; c < 3; ++c)
      a.m[r][c] = row[c];
  }
  return a;
}

// x' = (m00*x + (m20*z + m10*y)) + m30, and for c = 1, 2: (m1c*y + (m2c*z + m0c*x)) + m3c: the
// first product rounded alone, the other two fused on in that order, the translation added last.
[[gnu::always_inline]] inline float ComponentX(const AffineColumns& a, float x, float y,
                                               float z) {
  return Fmadd(a.m[0][0], x, Fmadd(a.m[2][0], z, a.m[1][0] * y)) + a.m[3][0];
}
[[gnu::always_inline]] inline float ComponentYZ(const AffineColumns& a, int c, float x, float y,
                                                float z) {
  return Fmadd(a.m[1][c], y, Fmadd(a.m[2][c], z, a.m[0][c] * x)) + a.m[3][c];
}

// The three floats of a point in host order.
struct Xyz {
  float x, y, z;
};
template <typename Point>
inline Xyz Read(const Point& p) {
  return {p.x, p.y, p.z};
}
// The same from 16 guest bytes at once: the point and the four bytes after it, which must lie in
// the run being read (the next element of an array, or a padded point's fourth word).
[[gnu::always_inline]] inline Xyz ReadWide(const void* p) {
  const __m128 v = vdk::ppc::LoadGuestFloats4(p);
  return {_mm_cvtss_f32(v), _mm_cvtss_f32(_mm_movehdup_ps(v)), _mm_cvtss_f32(_mm_movehl_ps(v, v))};
}

// The point is read whole before anything is written, so out may be point.
template <typename Out>
[[gnu::always_inline]] inline void CarryPoint(Out& out, const AffineColumns& a, const Xyz& p) {
  const float x = p.x, y = p.y, z = p.z;
  const float ox = ComponentX(a, x, y, z);
  const float oy = ComponentYZ(a, 1, x, y, z);
  const float oz = ComponentYZ(a, 2, x, y, z);
  out.x = ox;
  out.y = oy;
  out.z = oz;
}

[[gnu::always_inline]] inline float Dot(float x, float y, float z, float vx, float vy, float vz) {
  return Fmadd(z, vz, Fmadd(y, vy, x * vx));
}

// body(i, input i, output i, wide) for i from 0 to n - 1, in order: over host addresses when both
// runs are contiguous (wide: the bytes after an input up to the run's end may be read with it),
// else element by element.
template <typename In, typename Out, typename Body>
[[gnu::always_inline]] inline void ForEachPair(const vdk::guest::GuestArray<In>& in,
                                               const vdk::guest::GuestArray<Out>& out, uint32_t n,
                                               Body body) {
  In* const a = in.host();
  Out* const b = out.host();
  if (a != nullptr && b != nullptr) {
    for (uint32_t i = 0; i < n; ++i)
      body(i, a[i], b[i], true);
    return;
  }
  for (uint32_t i = 0; i < n; ++i)
    body(i, in[static_cast<int32_t>(i)], out[static_cast<int32_t>(i)], false);
}

template <typename Element>
void DotProducts(int32_t count, vdk::GuestPtr<Element> vectors, vdk::GuestPtr<vdk::be_f32> out,
                 vdk::GuestPtr<Vector3> v) {
  if (count <= 0) return;
  const float vx = v->x, vy = v->y, vz = v->z;
  const auto n = static_cast<uint32_t>(count);
  ForEachPair(vdk::guest::GuestArray<Element>(vectors, n),
              vdk::guest::GuestArray<vdk::be_f32>(out, n), n,
              [&](uint32_t i, const Element& e, vdk::be_f32& dot, bool contiguous) {
                // A padded point's 16 bytes are its own; a packed one's next 4 are the next's.
                const bool wide = sizeof(Element) == 16 || (contiguous && i + 1 < n);
                const Xyz a = wide ? ReadWide(&e) : Read(e);
                dot = Dot(a.x, a.y, a.z, vx, vy, vz);
              });
}

// True when [a, a + a_size) and [b, b + b_size) share a byte (guest addresses, no wrap).
bool Overlaps(uint32_t a, uint64_t a_size, uint32_t b, uint64_t b_size) {
  return a < uint64_t{b} + b_size && b < uint64_t{a} + a_size;
}

}  // namespace

void TransformPointByMatrix(vdk::GuestPtr<Vector3> out, vdk::GuestPtr<Matrix4> matrix,
                            vdk::GuestPtr<Vector3> point) {
  vdk::guest::Enter<"TransformPointByMatrix">();
  CarryPoint(*out, LoadColumns(*matrix), Read(*point));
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
  const uint32_t n = (end - start) / sizeof(PaddedPoint);
  const vdk::guest::GuestArray<Vector3> in(points, n);
  const vdk::guest::GuestArray<PaddedPoint> outputs(out, n);
  if (rereads) {
    ForEachPair(in, outputs, n, [&](uint32_t, const Vector3& p, PaddedPoint& o, bool) {
      CarryPoint(o, LoadColumns(*matrix), Read(p));
    });
    return;
  }
  const AffineColumns columns = LoadColumns(*matrix);
  ForEachPair(in, outputs, n,
              [columns, n](uint32_t i, const Vector3& p, PaddedPoint& o, bool contiguous) {
                CarryPoint(o, columns, contiguous && i + 1 < n ? ReadWide(&p) : Read(p));
              });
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
