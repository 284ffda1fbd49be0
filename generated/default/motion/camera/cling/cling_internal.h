// What the clinging steps, slides and filters share: dot products of host vectors, the contact
// buffer's records and their bound, surface material tests and transform placement.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/host_vector.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera::cling {

using engine::transform::Transform;
using engine::transform::Vector3;
using render::collision::ContactRecord;
using render::collision::kContactDiscarded;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// The number of records a walk of the list visits: the count bounded by the capacity, none when
// the list does not lie whole in guest memory (a count of 0 or less stays as it is).
inline int32_t RecordsHeld(uint32_t first, int32_t count) {
  if (count <= 0) return count;
  const int32_t n = BoundedContactCount(count);
  return vdk::guest::HoldsBytes(first, static_cast<uint32_t>(n) * sizeof(render::collision::ContactRecord)) ? n : 0;
}

// Material flags the clinging steps test.
inline constexpr uint16_t kCeilingClingSurface = 0x0020;
inline constexpr uint16_t kWallClingSurface = 0x0040;
inline constexpr uint16_t kExemptSurface = 0x4000;
inline constexpr uint16_t kClingExcluded = 0x8000;
// stateFlags bits the steps read or set.
inline constexpr uint32_t kClingAligned = 0x10;
inline constexpr uint32_t kClingGaveUp = 0x10000;
// previousStatus bit: the body stood on a floor.
inline constexpr uint32_t kStatusWasOnFloor = 0x1;

// x products first, then the fused y and z terms.
inline float DotXyz(HostVec a, HostVec b) {
  return Fmadd(a.z, b.z, Fmadd(a.y, b.y, a.x * b.x));
}
// y products first, then the fused x and z terms.
inline float DotYxz(HostVec a, HostVec b) {
  return Fmadd(a.z, b.z, Fmadd(a.x, b.x, a.y * b.y));
}
// Every product and sum rounded on its own.
inline float DotPlain(HostVec a, HostVec b) {
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
inline float LengthFused(HostVec a) {
  return std::sqrt(Fmadd(a.z, a.z, Fmadd(a.y, a.y, a.x * a.x)));
}
inline bool HasNaN(HostVec v) {
  return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
// Every component a number and not infinite (a move that is not reaches no place).
inline bool IsFinite(HostVec v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline vdk::GuestPtr<ContactRecord> ContactAt(uint32_t first, int32_t index) {
  return vdk::GuestPtr<ContactRecord>(first + static_cast<uint32_t>(index) * sizeof(ContactRecord));
}
inline uint32_t NormalOf(vdk::GuestPtr<ContactRecord> c) {
  return c.address() + offsetof(ContactRecord, normal);
}

// The element has a material carrying every bit of `set` and none of `clear`.
inline bool HasMaterial(uint32_t element, uint16_t set, uint16_t clear = 0) {
  uint16_t flags = 0;
  return ElementMaterialFlags(element, flags) && (flags & set) == set && (flags & clear) == 0;
}
inline bool IsWallClingContact(const ContactRecord& c) {
  return HasMaterial(c.element_b, kWallClingSurface, kClingExcluded);
}
inline bool IsCeilingClingContact(const ContactRecord& c) {
  return HasMaterial(c.element_b, kCeilingClingSurface, kClingExcluded);
}


// A transform's translation written: kind 1 becomes 2, the homogeneous element the image's 1.0.
inline void RaiseIdentity(Transform& t) {
  if (t.kind == engine::transform::kKindIdentity) t.kind = engine::transform::kKindTranslation;
}
inline void PlaceAt(Transform& t, HostVec p) {
  RaiseIdentity(t);
  t.matrix.m[12] = p.x;
  t.matrix.m[13] = p.y;
  t.matrix.m[14] = p.z;
  t.matrix.m[15] = *image::kOne;
}
// The same with the words of another transform's translation moved as they are.
inline void PlaceAtTranslationOf(Transform& t, const Transform& source) {
  RaiseIdentity(t);
  t.matrix.m[12] = source.matrix.m[12];
  t.matrix.m[13] = source.matrix.m[13];
  t.matrix.m[14] = source.matrix.m[14];
  t.matrix.m[15] = *image::kOne;
}
// The velocity set to the image's zero word.
inline void ZeroVelocity(MotionRecord& r) {
  r.velocity.x = *image::kZero;
  r.velocity.y = *image::kZero;
  r.velocity.z = *image::kZero;
}
// The status's current word back to the previous one, when the record has a status.
inline void RestoreStatus(const MotionRecord& r) {
  if (const uint32_t status = StatusOf(r); status != 0) {
    auto& s = vdk::guest::At<MotionStatus>(status);
    s.current_status = s.previous_status;
  }
}

}  // namespace tavo::motion::camera::cling
