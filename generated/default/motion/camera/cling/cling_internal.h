// What the clinging steps, slides and filters share: host vectors read from and written to guest
// vectors, the contact buffer's records and their bound, surface material tests and transform
// placement.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "render/collision/queries/contacts_records.h"

namespace tavo::motion::camera::cling {

using engine::transform::Transform;
using engine::transform::Vector3;
using render::collision::ContactRecord;
using render::collision::kContactDiscarded;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// No walk goes past the contact list's capacity, whatever the count says.
inline constexpr int32_t Bounded(int32_t count) {
  return count > kContactListCapacity ? kContactListCapacity : count;
}
// True when the record lies whole in guest memory.
inline bool Holds(uint32_t address, uint32_t size) {
  return address != 0 && vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, size);
}
// The number of records a walk of the list visits: the count bounded by the capacity, none when
// the list does not lie whole in guest memory (a count of 0 or less stays as it is).
inline int32_t RecordsHeld(uint32_t first, int32_t count) {
  const int32_t n = Bounded(count);
  if (n <= 0) return n;
  return Holds(first, static_cast<uint32_t>(n) * sizeof(render::collision::ContactRecord)) ? n : 0;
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

struct V3 {
  float x, y, z;
};

inline V3 Load(const Vector3& v) {
  return {v.x, v.y, v.z};
}
inline V3 LoadAt(uint32_t address) {
  return Load(vdk::guest::At<Vector3>(address));
}
inline void Store(Vector3& out, V3 v) {
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}
inline V3 Add(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 Sub(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 Scale(V3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
// x products first, then the fused y and z terms.
inline float DotXyz(V3 a, V3 b) {
  return Fmadd(a.z, b.z, Fmadd(a.y, b.y, a.x * b.x));
}
// y products first, then the fused x and z terms.
inline float DotYxz(V3 a, V3 b) {
  return Fmadd(a.z, b.z, Fmadd(a.x, b.x, a.y * b.y));
}
// Every product and sum rounded on its own.
inline float DotPlain(V3 a, V3 b) {
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
inline float LengthFused(V3 a) {
  return std::sqrt(Fmadd(a.z, a.z, Fmadd(a.y, a.y, a.x * a.x)));
}
inline bool HasNaN(V3 v) {
  return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
inline bool AllBelow(V3 v, float limit) {
  return std::fabs(v.x) < limit && std::fabs(v.y) < limit && std::fabs(v.z) < limit;
}

inline vdk::GuestPtr<ContactRecord> ContactAt(uint32_t first, int32_t index) {
  return vdk::GuestPtr<ContactRecord>(first + static_cast<uint32_t>(index) * sizeof(ContactRecord));
}
inline bool IsLive(const ContactRecord& c) {
  return c.kind != kContactDiscarded;
}
inline bool IsEdgeKind(const ContactRecord& c) {
  return c.kind == render::collision::kContactKindSphere ||
         c.kind == render::collision::kContactKindBox;
}
inline uint32_t NormalOf(vdk::GuestPtr<ContactRecord> c) {
  return c.address() + offsetof(ContactRecord, normal);
}

// The flags of a geometry element's material: only through a non-zero element whose material word
// is neither -1 (no material) nor 0, both lying in guest memory; false when there is none.
inline bool MaterialFlags(uint32_t element, uint16_t& flags) {
  if (element == 0 || !Holds(element + 4, 4)) return false;
  const uint32_t material = vdk::guest::At<vdk::be_u32>(element + 4);
  if (material == 0xFFFFFFFFu || material == 0 || !Holds(material + 2, 2)) return false;
  flags = vdk::guest::At<vdk::be_u16>(material + 2);
  return true;
}
// The element has a material carrying every bit of `set` and none of `clear`.
inline bool HasMaterial(uint32_t element, uint16_t set, uint16_t clear = 0) {
  uint16_t flags = 0;
  return MaterialFlags(element, flags) && (flags & set) == set && (flags & clear) == 0;
}
inline bool IsWallClingContact(const ContactRecord& c) {
  return HasMaterial(c.element_b, kWallClingSurface, kClingExcluded);
}
inline bool IsCeilingClingContact(const ContactRecord& c) {
  return HasMaterial(c.element_b, kCeilingClingSurface, kClingExcluded);
}

// The record's size variant has the part from +332 (468- and 808-byte records).
inline bool HasExtendedPart(const MotionRecord& r) {
  return (r.state_flags & (kMotionExtended | kMotionFull)) != 0;
}
// The record's MotionStatus, 0 when it has none (no 0x4000, or a pointer that is 0 or does not
// hold a whole status in guest memory).
inline uint32_t StatusOf(const MotionRecord& r) {
  if ((r.state_flags & kMotionHasStatus) == 0) return 0u;
  const uint32_t status = r.status;
  return Holds(status, sizeof(MotionStatus)) ? status : 0u;
}

// A transform's translation written: kind 1 becomes 2, the homogeneous element the image's 1.0.
inline void RaiseIdentity(Transform& t) {
  if (t.kind == engine::transform::kKindIdentity) t.kind = engine::transform::kKindTranslation;
}
inline V3 TranslationOf(const Transform& t) {
  return {t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]};
}
inline void PlaceAt(Transform& t, V3 p) {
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

// IsNearZeroVector of a host vector, through a guest copy.
inline bool NearZero(V3 v) {
  vdk::guest::StackLocal<Vector3> local;
  Store(*local, v);
  return kIsNearZeroVector(local.address()) != 0;
}

}  // namespace tavo::motion::camera::cling
