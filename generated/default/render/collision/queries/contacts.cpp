// The contact list: hits filed in key order through a material filter, duplicates of sphere and
// box hits merged, and the contact segments that pair the running query with a contact's index.
//
// The list never grows past its room: the image's capacity, and no further than the fixed
// storage when the list lies in it. A count read above that room is taken as the room, a
// negative one as 0 (logged); a full list drops the record that sorts last, as on the console.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "render/collision/collision_api.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/queries/contacts_records.h"
#include "render/collision/queries/materials.h"

namespace tavo::render::collision {

namespace {

using engine::transform::Vector3;
using ContactPtr = vdk::GuestPtr<ContactRecord>;

constexpr uint32_t kFilterNeedsPartner = 8;  // surface A's material flag
constexpr uint32_t kFilterPartner = 4;       // surface B's material flag

// Whether the pair of surfaces may be filed: a surface A whose material asks for a partner
// (flag 8) needs a surface B whose material has flag 4.
bool PassesFilter(uint32_t surface_a, uint32_t surface_b) {
  if ((SurfaceMaterialFlags(surface_a) & kFilterNeedsPartner) == 0) return true;
  return (SurfaceMaterialFlags(surface_b) & kFilterPartner) != 0;
}

bool Within(const Vector3& a, const Vector3& b, float tolerance) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
         std::fabs(a.z - b.z) < tolerance;
}

// The room of the list at base: the image's capacity, bounded by the storage when the list
// starts in it.
int32_t RoomAt(uint32_t base) {
  int32_t room = *kContactCapacity;
  if (room < 0) room = 0;
  if (base >= kContactStorage && base < kContactStorageEnd) {
    const auto fits = static_cast<int32_t>((kContactStorageEnd - base) / sizeof(ContactRecord));
    if (room > fits) room = fits;
  }
  return room;
}

void CopyVector(Vector3& to, uint32_t from) {
  const Vector3& v = vdk::guest::At<Vector3>(from);
  to.x = v.x;
  to.y = v.y;
  to.z = v.z;
}

}  // namespace

void AddContact(float key, uint32_t vector_c, uint32_t position_b, uint32_t position_a,
                uint32_t surface_a, uint32_t surface_b, uint32_t code, uint32_t kind,
                uint32_t owner, uint32_t flags, uint32_t vector_d, float value, uint32_t vector_e) {
  vdk::guest::Enter(kAddContact);
  if (!PassesFilter(surface_a, surface_b)) return;

  const uint32_t base = *kContactListBase;
  const int32_t room = RoomAt(base);
  int32_t n = *kContactCount;
  if (n < 0 || n > room) {
    const int32_t taken = n < 0 ? 0 : room;
    VDK_LOG_WARN(CollisionLog(), "Contact count {} outside the list's room {}: taken as {}", n,
                 room, taken);
    n = taken;
  }
  const ContactPtr list(base);
  const auto kind16 = static_cast<uint16_t>(kind);
  const bool merges = kind16 == kContactKindSphere || kind16 == kContactKindBox;
  const Vector3& a = vdk::guest::At<Vector3>(position_a);
  const Vector3& b = vdk::guest::At<Vector3>(position_b);

  if (merges) {
    const float key_tolerance = *image::kImageFloat5DA0;
    const float position_tolerance = *image::kImageFloat93A0;
    for (int32_t i = 0; i < n; ++i) {
      ContactRecord& record = list[i];
      if (record.kind != kind16 || record.owner != owner) continue;
      if (!(std::fabs(record.fraction - key) < key_tolerance)) continue;
      if (!Within(record.point, b, position_tolerance)) continue;
      if (!Within(record.normal, a, position_tolerance)) continue;
      record.flags = record.flags | kContactMergedBit;
      return;
    }
  }

  const float order_tolerance = *image::kTransformTolerance;
  int32_t at = n;
  for (int32_t i = 0; i < n; ++i) {
    const ContactRecord& record = list[i];
    const bool after =
        std::fabs(key - record.fraction) < order_tolerance ? record.normal.x > a.x : record.fraction > key;
    if (after) {
      at = i;
      break;
    }
  }

  if (at < n) {
    int32_t moving = n - at;
    // A full list (or one that would reach the storage's end) loses its last record.
    if (n >= room ||
        base + static_cast<uint32_t>(n + 1) * sizeof(ContactRecord) == kContactStorageEnd)
      --moving;
    if (moving > 0) {
      for (int32_t k = at + moving - 1; k >= at; --k)
        list[k + 1] = list[k];
      ShiftContactSegmentIndices(at);
    }
  }
  if (at >= room) return;

  ContactRecord& record = list[at];
  record.fraction = key;
  CopyVector(record.normal, position_a);
  CopyVector(record.point, position_b);
  record.element_a = surface_a;
  record.element_b = surface_b;
  record.owner = owner;
  record.flags = static_cast<int16_t>(flags);
  record.code = static_cast<uint16_t>(code);
  record.kind = kind16;
  CopyVector(record.push_out, vector_c);
  CopyVector(record.edge_vector, vector_d);
  CopyVector(record.second_point, vector_e);
  record.value = value;

  if (n < room) {
    *kContactCount = n + 1;
    if (merges) AddContactSegment(at);
  }
}
VDK_GUEST_FUNCTION(kAddContact, AddContact);

uint32_t GetContactList(uint32_t cell) {
  vdk::guest::Enter(kGetContactList);
  vdk::guest::At<vdk::be_u32>(cell) = *kContactListBase;
  return *kContactCount != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kGetContactList, GetContactList);

int32_t AddContactSegment(int32_t contact_index) {
  vdk::guest::Enter(kAddContactSegment);
  const int32_t count = *kContactSegmentCount;
  if (count > kContactSegmentCapacity - 1) return 0;
  if (count < 0) {
    VDK_LOG_WARN(CollisionLog(), "Contact segment count {} is negative: no segment added", count);
    return 0;
  }
  const CollisionQuery& query = vdk::guest::At<CollisionQuery>(*kCurrentQuery);
  const Vector3& start = vdk::guest::At<Vector3>(query.start);
  ContactSegment& segment = kContactSegments[count];
  segment.start.x = start.x;
  segment.start.y = start.y;
  segment.start.z = start.z;
  segment.end.x = start.x + query.movement.x;
  segment.end.y = start.y + query.movement.y;
  segment.end.z = start.z + query.movement.z;
  segment.contactIndex = contact_index;
  *kContactSegmentCount = count + 1;
  return count;
}
VDK_GUEST_FUNCTION(kAddContactSegment, AddContactSegment);

void ShiftContactSegmentIndices(int32_t contact_index) {
  vdk::guest::Enter(kShiftContactSegmentIndices);
  int32_t count = *kContactSegmentCount;
  if (count > kContactSegmentCapacity) count = kContactSegmentCapacity;
  for (int32_t i = 0; i < count; ++i) {
    ContactSegment& segment = kContactSegments[i];
    if (segment.contactIndex >= contact_index) segment.contactIndex = segment.contactIndex + 1;
  }
}
VDK_GUEST_FUNCTION(kShiftContactSegmentIndices, ShiftContactSegmentIndices);

void ResetCollisionGlobalWord() {
  vdk::guest::Enter(kResetCollisionGlobalWord);
  *kContactSegmentCount = 0;
}
VDK_GUEST_FUNCTION(kResetCollisionGlobalWord, ResetCollisionGlobalWord);

int32_t GetContactSegmentCount() {
  vdk::guest::Enter(kGetContactSegmentCount);
  return *kContactSegmentCount;
}
VDK_GUEST_FUNCTION(kGetContactSegmentCount, GetContactSegmentCount);

void GetContactSegment(int32_t index, uint32_t out_start, uint32_t out_end, uint32_t out_index) {
  vdk::guest::Enter(kGetContactSegment);
  if (index < 0 || index >= kContactSegmentCapacity) {
    VDK_LOG_WARN(CollisionLog(), "Contact segment {} outside the {} segments: nothing copied",
                 index, kContactSegmentCapacity);
    return;
  }
  const ContactSegment& segment = kContactSegments[index];
  Vector3& start = vdk::guest::At<Vector3>(out_start);
  Vector3& end = vdk::guest::At<Vector3>(out_end);
  start.x = segment.start.x;
  start.y = segment.start.y;
  start.z = segment.start.z;
  end.x = segment.end.x;
  end.y = segment.end.y;
  end.z = segment.end.z;
  vdk::guest::At<vdk::be_s32>(out_index) = segment.contactIndex;
}
VDK_GUEST_FUNCTION(kGetContactSegment, GetContactSegment);

}  // namespace tavo::render::collision
