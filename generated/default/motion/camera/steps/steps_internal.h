// Helpers the motion steps share: the component-wise product and fused dot product of host
// vectors, the translation of the two transforms, the size-variant tests and the start frame's
// inverse made on first need.
#pragma once

#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_api.h"
#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/host_vector.h"

namespace tavo::motion::camera::step_math {

inline HostVec Multiply(HostVec a, HostVec b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// True when every component is +0 or -0 (the bits without the sign).
inline bool IsZeroBits(HostVec v) {
  constexpr uint32_t kNoSign = 0x7FFFFFFFu;
  return ((std::bit_cast<uint32_t>(v.x) | std::bit_cast<uint32_t>(v.y) |
           std::bit_cast<uint32_t>(v.z)) &
          kNoSign) == 0;
}

// a.x * b.x, then the y and z products added by fused multiply-adds.
inline float Dot(HostVec a, HostVec b) {
  const float xx = a.x * b.x;
  const float xy = static_cast<float>(vdk::ppc::MultiplyAddSingle(a.y, b.y, xx));
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a.z, b.z, xy));
}

// The translation row of a transform.
inline Vector3& TranslationOf(Transform& t) {
  return vdk::guest::At<Vector3>(vdk::guest::AddressOf(&t.matrix.m[12]));
}
inline HostVec TranslationValue(Transform& t) {
  return Load(TranslationOf(t));
}

// Writes p as the translation: an identity transform becomes translation-only and the
// homogeneous element takes the image's 1.0.
inline void PlaceTranslation(Transform& t, HostVec p) {
  if (t.kind == engine::transform::kKindIdentity) t.kind = engine::transform::kKindTranslation;
  Store(TranslationOf(t), p);
  t.matrix.m[15] = *image::kOne;
}

// The same with the three words copied as they are (a value the guest only moves).
inline void PlaceTranslationRaw(Transform& t, const Vector3& p) {
  if (t.kind == engine::transform::kKindIdentity) t.kind = engine::transform::kKindTranslation;
  TranslationOf(t) = p;
  t.matrix.m[15] = *image::kOne;
}

inline Vector3& VectorAt(uint32_t address) {
  return vdk::guest::At<Vector3>(address);
}
inline HostVec Zero() {
  const float zero = *image::kZero;
  return {zero, zero, zero};
}

inline MotionRecord& RecordAt(uint32_t address) {
  return vdk::guest::At<MotionRecord>(address);
}
inline uint32_t AddressOf(Transform& t) {
  return vdk::guest::AddressOf(&t);
}
inline uint32_t AddressOf(MotionRecord& r) {
  return vdk::guest::AddressOf(&r);
}

// The size variant: HasExtendedPart (+332 .. +467) and HasFullPart (+468 .. +807) of
// camera_records.h.
using camera::HasExtendedPart;
using camera::HasFullPart;

// The step displacement: current translation minus previous translation.
inline HostVec StepDisplacement(MotionRecord& r) {
  return TranslationValue(r.current) - TranslationValue(r.previous);
}
// The current translation becomes previous + d.
inline void PlaceStep(MotionRecord& r, HostVec d) {
  PlaceTranslation(r.current, TranslationValue(r.previous) + d);
}

// The inverse of the start frame at inverse, computed now when it is still stale (stateFlags
// 0x800, which it then clears).
inline void EnsureInverse(MotionRecord& r, uint32_t inverse, uint32_t frame) {
  effects::classes::kRefreshInverseTransform(AddressOf(r), inverse, frame);
}

// v turned by the rotation part of the transform at t (no scale, no translation).
inline HostVec Rotate(uint32_t t, HostVec v) {
  vdk::guest::StackLocal<Vector3> local;
  Store(*local.ptr(), v);
  engine::transform::kRotateDirection(local.ptr(), engine::transform::TransformPtr(t), local.ptr());
  return Load(*local.ptr());
}

}  // namespace tavo::motion::camera::step_math
