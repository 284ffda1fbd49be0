// Points carried through a matrix, and arrays of dot products with one vector.
#include <vdk/guest/array.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/word_swap.h>

#include "render/resources/points/point_math_internal.h"
#include "render/resources/point_transforms_api.h"

namespace tavo::render::resources {

using engine::transform::Matrix4;
using engine::transform::Transform;
using engine::transform::Vector3;

namespace {

using point_math::AffineColumns;
using point_math::CarryPoint;
using point_math::LoadColumns;
using point_math::Read;
using point_math::ReadWide;
using point_math::Xyz;
using vdk::ppc::Fmadd;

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
