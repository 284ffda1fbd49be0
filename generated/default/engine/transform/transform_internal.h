// The transform library's building blocks inside the library: the arithmetic helpers and the
// operations on records by reference (in guest memory or in a temporary of the caller), which the
// guest functions of transform_api.h run after their trace hook.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

#include <vdk/guest/trap.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"

namespace tavo::engine::transform::detail {

// ---- Arithmetic --------------------------------------------------------------------------------

// The fused single-precision forms (fmadds, fmsubs).
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
// a0*b0 + a1*b1 + a2*b2: the first product, then two fused multiply-adds.
inline float Dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return Fmadd(a2, b2, Fmadd(a1, b1, a0 * b0));
}
// The transform tolerance, read from the image (once per operation by the callers that test
// several values).
inline float Tolerance() {
  return *image::kTransformTolerance;
}
// |d| < tolerance, strictly, the absolute value by clearing the sign bit; a NaN fails.
inline bool WithinTolerance(float d, float tolerance) {
  return std::fabs(d) < tolerance;
}

// The engine assertion: logs and returns.
inline void RaiseAssertion() {
  vdk::guest::Trap(vdk::trap::kDebugBreak);
}

// ---- Raw words ---------------------------------------------------------------------------------
// Floats the library only moves go as their bytes (a NaN payload survives).

inline void CopyWord(vdk::be_f32& dst, const vdk::be_f32& src) {
  dst = src;
}
// dst = src with the sign bit flipped (the sign is the first byte's top bit in guest order).
inline void NegateWord(vdk::be_f32& dst, const vdk::be_f32& src) {
  dst = src;
  reinterpret_cast<unsigned char*>(&dst)[0] ^= 0x80;
}
inline void SetOne(vdk::be_f32& dst) {
  dst = *image::kOne;
}
inline void SetZero(vdk::be_f32& dst) {
  dst = *image::kZero;
}

inline void CopyRecord(Transform& dst, const Transform& src) {
  if (&dst != &src) dst = src;
}
inline Vector4& Row(Matrix4& m, int row) {
  return *reinterpret_cast<Vector4*>(&m.m[4 * row]);
}
inline const Vector4& Row(const Matrix4& m, int row) {
  return *reinterpret_cast<const Vector4*>(&m.m[4 * row]);
}

// ---- Whole rows in host byte order -------------------------------------------------------------
// Four floats moved between guest and host order with one 16-byte load or store and one byte
// shuffle; only bytes move, so every word keeps its bits.

struct HostRow {
  float v[4];
};
struct HostMatrix {
  float m[16];
};

inline __m128i SwapWordBytes(__m128i words) {
  const __m128i order = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  return _mm_shuffle_epi8(words, order);
}
inline HostRow LoadRow(const Vector4& row) {
  HostRow h;
  const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&row));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.v), SwapWordBytes(words));
  return h;
}
// The four values are gathered in a register (not reloaded as one 16-byte block from where they
// were written one by one, which would stall the load).
inline void StoreRowValues(vdk::be_f32* row, float x, float y, float z, float w) {
  const __m128i words = _mm_castps_si128(_mm_setr_ps(x, y, z, w));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row), SwapWordBytes(words));
}
inline void StoreRow(Vector4& row, const HostRow& h) {
  StoreRowValues(&row.x, h.v[0], h.v[1], h.v[2], h.v[3]);
}
inline HostMatrix LoadMatrix(const Matrix4& m) {
  HostMatrix h;
  for (int r = 0; r < 4; ++r) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m.m[4 * r]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&h.m[4 * r]), SwapWordBytes(words));
  }
  return h;
}
inline void StoreMatrix(Matrix4& m, const HostMatrix& h) {
  for (int r = 0; r < 4; ++r)
    StoreRowValues(&m.m[4 * r], h.m[4 * r], h.m[4 * r + 1], h.m[4 * r + 2], h.m[4 * r + 3]);
}
// Rows 0 to 2 of the identity, column 3 included (the image's 1.0 and 0.0 words).
inline void SetIdentityRows(Matrix4& m) {
  const float one = *image::kOne;
  const float zero = *image::kZero;
  StoreRowValues(&m.m[0], one, zero, zero, zero);
  StoreRowValues(&m.m[4], zero, one, zero, zero);
  StoreRowValues(&m.m[8], zero, zero, one, zero);
}
// The four trailing floats 1.0 (the image's word).
inline void SetExtraOnes(Transform& t) {
  const float one = *image::kOne;
  StoreRowValues(t.extra, one, one, one, one);
}

// ---- Operations by reference -------------------------------------------------------------------

// transform_basic.cpp
void SetIdentity(Transform& t);
void DirectionByMatrix(Vector3& out, const Matrix4& m, const Vector3& d);

// transform_compose.cpp
void Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
void MultiplyNoAlias(Matrix4& out, const Matrix4& a, const Matrix4& b);
void Vector4NoAlias(Vector4& out, const Matrix4& m, const Vector4& v);
bool UniformScale(const vdk::be_f32 s[3], float tolerance);
// The counters of one composition operation, incremented without atomicity as on the console
// (a lost increment is harmless; each access is a relaxed atomic so that threads do not race).
struct KindStatsCounters {
  std::atomic<uint32_t> reductions{0};
  std::atomic<uint32_t> passes{0};
};
// The reduction pass on a composition result: a per-axis scale that came out uniform becomes the
// uniform kind, a uniform scale that came out one drops its scale.
void ReduceKind(Transform& result, KindStatsCounters& stats);
// Where the four trailing floats of a composition result come from.
enum class ExtraSource : uint8_t {
  kOuter,    // copied from outer
  kInner,    // copied from inner
  kProduct,  // outer_i * inner_i for i = 0 to 2 (multiplied like scales), then 1.0
  kKept,     // left as the result already holds them
};
void SetCompositionExtra(Transform& result, const Transform& outer, const Transform& inner,
                         ExtraSource source);
extern KindStatsCounters g_keep_translation_stats;

// transform_kind.cpp
void DeriveKind(Transform& t);

// matrix_invert.cpp, on host values (callers load the inputs first, so any output may be an
// input).
// (-x, -y, -z, 1.0) by sign flips; the engine assertion when w is not exactly 1.0. The helpers on
// host values take the image's 1.0 and 0.0 as read once by their caller.
inline HostRow NegatedTranslation(const HostRow& src, float one) {
  if (!(src.v[3] == one)) RaiseAssertion();
  return {{-src.v[0], -src.v[1], -src.v[2], one}};  // sign flips: a NaN keeps its payload
}

// The 3x3 part transposed; column 3 of rows 0 to 2 and row 3 as they are.
inline HostMatrix Transposed(const HostMatrix& src) {
  HostMatrix dst = src;  // column 3 of rows 0 to 2 and row 3 as they are
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      dst.m[MatrixIndex(r, c)] = src.m[MatrixIndex(c, r)];
  }
  return dst;
}

// (v.xyz x the 3x3 part of m, 1.0).
inline HostRow Rotated(const HostMatrix& m, const HostRow& v, float one) {
  const float x = v.v[0], y = v.v[1], z = v.v[2];
  HostRow out;
  for (int c = 0; c < 3; ++c) {
    out.v[c] =
        Dot3(x, m.m[MatrixIndex(0, c)], y, m.m[MatrixIndex(1, c)], z, m.m[MatrixIndex(2, c)]);
  }
  out.v[3] = one;
  return out;
}

// Row i of the 3x3 part times v_i, column 3 of rows 0 to 2 zero, row 3 as it is.
inline HostMatrix ScaledRows(const HostMatrix& src, float v0, float v1, float v2, float zero) {
  const float v[3] = {v0, v1, v2};
  HostMatrix dst = src;  // row 3 as it is
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      dst.m[MatrixIndex(r, c)] = src.m[MatrixIndex(r, c)] * v[r];
    dst.m[MatrixIndex(r, 3)] = zero;
  }
  return dst;
}

// The cofactor inverse with the translation -t x inverse; asserts when m33 is not 1.0.
HostMatrix AffineInverse(const HostMatrix& src);
QuaternionValue QuaternionOf(const HostMatrix& m);

// transform_invert.cpp
void Invert(Transform& out, const Transform& in, bool with_quaternion);
void InvertRigid(Transform& out, const Transform& in);

// quaternion_matrix.cpp
// The rotation matrix of (x, y, z, w) taken as unit length, written whole (row 3 and column 3
// first); RotationOfQuaternion normalises the quaternion first.
void RotationOfUnitQuaternion(Matrix4& out, float x, float y, float z, float w);
void RotationOfQuaternion(Matrix4& out, float x, float y, float z, float w);
void StripScale(Transform& out, const Transform& in);

}  // namespace tavo::engine::transform::detail
