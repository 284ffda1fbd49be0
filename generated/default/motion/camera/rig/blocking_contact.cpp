// The contact that blocks a node's straight move: the level's contacts of the sweep from start
// to end, the first one in front of the start point that faces the move, or else the last one
// the start point already penetrates.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/object_contacts_api.h"
#include "engine/transform/transform_records.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/rig/rig_api.h"
#include "motion/camera/rig/rig_internal.h"
#include "motion/camera/rig/rig_records.h"
#include "render/collision/queries/contacts_records.h"
#include "resource/shared/shared_api.h"

namespace tavo::motion::camera {

namespace {

using render::collision::ContactRecord;

// The contact buffer holds at most this many records, whatever count the query gives.
inline constexpr int32_t kMostContacts = 75;
// Materials with these flags never block.
inline constexpr uint16_t kNonBlockingMaterialFlags = 0xC000;

// True when the contact's second element has a material whose flags let the move through. A
// material word of 0, and a surface or material word naming nothing in memory, name no material:
// no flags are read through them, and the contact may block.
bool PassesThrough(const ContactRecord& contact) {
  const uint32_t surface = contact.element_b;
  if (resource::shared::kIsPointerSet(surface) == 0 || !vdk::guest::HoldsBytes(surface, 8)) return false;
  const uint32_t material =
      resource::shared::kGetMaterialOf(resource::shared::MaterialRefPtr(surface));
  if (material == resource::shared::kNoMaterial || !vdk::guest::HoldsBytes(material, 4)) return false;
  const uint16_t flags =
      resource::shared::kGetMaterialFlags(resource::shared::MaterialPtr(material));
  return (flags & kNonBlockingMaterialFlags) != 0;
}

void CopyContact(uint32_t out, uint32_t contact) {
  for (uint32_t k = 0; k < sizeof(ContactRecord); k += 4) {
    vdk::guest::At<vdk::be_u32>(out + k) = uint32_t{vdk::guest::At<vdk::be_u32>(contact + k)};
  }
}

}  // namespace

uint32_t FindBlockingContact(uint32_t out, uint32_t node, uint32_t start, uint32_t end) {
  vdk::guest::Enter(kFindBlockingContact);
  int32_t count = engine::helpers::kCollectObjectContacts(*kContactBufferPointer, node, start, end);
  if (count <= 0) return 0;
  if (count > kMostContacts) count = kMostContacts;
  const engine::transform::Transform& from = vdk::guest::At<engine::transform::Transform>(start);
  const HostVec p{from.matrix.m[12], from.matrix.m[13], from.matrix.m[14]};
  const float zero = *image::kZero;
  uint32_t fallback = 0;
  bool have_fallback = false;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t address =
        *kContactBufferPointer + static_cast<uint32_t>(i) * sizeof(ContactRecord);
    if (!vdk::guest::HoldsBytes(address, sizeof(ContactRecord))) break;  // the buffer ends in memory here
    const ContactRecord& contact = vdk::guest::At<ContactRecord>(address);
    if (PassesThrough(contact)) continue;
    const HostVec normal = Load(contact.normal);
    if (rig::Dot(normal, Load(contact.point) - p) > zero) continue;  // p behind the plane
    if (contact.fraction < zero) {
      fallback = address;
      have_fallback = true;
      continue;
    }
    if (rig::Dot(Load(contact.edge_vector), normal) >
        static_cast<float>(*kBlockingDirectionLimit)) {
      continue;
    }
    CopyContact(out, address);
    return 1;
  }
  if (!have_fallback) return 0;
  CopyContact(out, fallback);
  return 1;
}
VDK_GUEST_FUNCTION(kFindBlockingContact, FindBlockingContact);

}  // namespace tavo::motion::camera
