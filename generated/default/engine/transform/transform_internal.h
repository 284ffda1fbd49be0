// The transform library's building blocks inside the library: the arithmetic helpers and the
// operations on records by reference (in guest memory or in a temporary of the caller), which the
// guest functions of transform_api.h run after their trace hook.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include <vdk/guest/trap.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"

namespace tavo::engine::transform::detail {

// ---- Arithmetic --------------------------------------------------------------------------------

// a * b + c fused in double and rounded to single, as the console's fmadds.
inline float Fmadd(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a, b, c));
}
// a * b - c, as fmsubs.
inline float Fmsub(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplySubtractSingle(a, b, c));
}
// a0*b0 + a1*b1 + a2*b2: the first product, then two fused multiply-adds.
inline float Dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return Fmadd(a2, b2, Fmadd(a1, b1, a0 * b0));
}
// |d| < tolerance, strictly; a NaN fails.
inline bool WithinTolerance(float d) {
  return std::fabs(d) < kTransformTolerance;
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
inline void SetExtraOnes(Transform& t) {
  for (vdk::be_f32& e : t.extra)
    SetOne(e);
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

// ---- Operations by reference -------------------------------------------------------------------

// transform_basic.cpp
void SetIdentity(Transform& t);
void DirectionByMatrix(Vector3& out, const Matrix4& m, const Vector3& d);

// transform_compose.cpp
void Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
void MultiplyNoAlias(Matrix4& out, const Matrix4& a, const Matrix4& b);
void Vector4NoAlias(Vector4& out, const Matrix4& m, const Vector4& v);
bool UniformScale(const vdk::be_f32 s[3]);
// The counters of one composition operation, incremented without atomicity as on the console
// (a lost increment is harmless; each access is a relaxed atomic so that threads do not race).
struct KindStatsCounters {
  std::atomic<uint32_t> reductions{0};
  std::atomic<uint32_t> passes{0};
};
// The reduction pass on a composition result: a per-axis scale that came out uniform becomes the
// uniform kind, a uniform scale that came out one drops its scale.
void ReduceKind(Transform& result, KindStatsCounters& stats);
extern KindStatsCounters g_keep_translation_stats;

// transform_kind.cpp
void DeriveKind(Transform& t);

// matrix_invert.cpp
void NegateRow(Vector4& dst, const Vector4& src);
void Transpose(Matrix4& dst, const Matrix4& src);
void RotateRow(Vector4& dst, const Matrix4& m, const Vector4& v);
void ScaleRows(Matrix4& dst, float v0, float v1, float v2, const Matrix4& src);
void InvertAffine(Matrix4& dst, const Matrix4& src);
QuaternionValue QuaternionOfMatrix(const Matrix4& m);

// transform_invert.cpp
void Invert(Transform& out, const Transform& in, bool with_quaternion);
void InvertRigid(Transform& out, const Transform& in);

// quaternion_matrix.cpp
void RotationOfQuaternion(Matrix4& out, float x, float y, float z, float w);
void StripScale(Transform& out, const Transform& in);

}  // namespace tavo::engine::transform::detail
