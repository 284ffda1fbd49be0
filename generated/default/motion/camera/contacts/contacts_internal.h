// Helpers the contact pipeline's routines share: bounded contact walks and the material flags of
// a contact's geometry elements.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/contacts/contacts_records.h"
#include "motion/camera/host_vector.h"
#include "resource/shared/shared_records.h"

namespace tavo::motion::camera::contacts_detail {

inline ContactPtr ContactAt(uint32_t first, int32_t index) {
  return ContactPtr(first + kContactStride * static_cast<uint32_t>(index));
}

// The material flags of a geometry element: 0 when the element is 0, when its material word is
// -1 or 0 (no material), or when either names no record in guest memory. So a flag is "had" only
// through a real element with a real material.
inline uint16_t ElementMaterialFlags(uint32_t element) {
  uint16_t flags = 0;
  return camera::ElementMaterialFlags(element, flags) ? flags : 0;
}
inline bool Has(uint16_t flags, uint16_t bits) {
  return (flags & bits) == bits;
}

// The material flags of the elements one routine call meets, each looked up once: a list's
// contacts share a handful of surfaces, and nothing a routine calls changes a material.
class MaterialFlagsMemo {
 public:
  uint16_t Of(uint32_t element) {
    if (element == 0) return 0;
    for (uint32_t k = 0; k < kSize; ++k)
      if (elements_[k] == element) return flags_[k];
    const uint16_t flags = ElementMaterialFlags(element);
    elements_[next_] = element;
    flags_[next_] = flags;
    next_ = (next_ + 1) % kSize;
    return flags;
  }

 private:
  static constexpr uint32_t kSize = 4;
  uint32_t elements_[kSize] = {};
  uint16_t flags_[kSize] = {};
  uint32_t next_ = 0;
};

// Whether both geometry elements carry the marked-surface flag (element B read first).
inline bool BothMarked(const ContactRecord& contact, MaterialFlagsMemo& memo) {
  return Has(memo.Of(contact.element_b), kMaterialMarked) &&
         Has(memo.Of(contact.element_a), kMaterialMarked);
}

inline uint32_t NormalAddress(ContactPtr contact) {
  return contact.address() + offsetof(ContactRecord, normal);
}

// a . b as a product and two fused multiply-adds, x first.
inline float FusedDot(const HostVec& a, const HostVec& b) {
  float d = a.x * b.x;
  d = vdk::ppc::Fmadd(a.y, b.y, d);
  return vdk::ppc::Fmadd(a.z, b.z, d);
}
// a . b with every product and sum rounded on its own.
inline float Dot(const HostVec& a, const HostVec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float Length(const HostVec& v) {
  return std::sqrt(Dot(v, v));
}

// Touched edge k of the current query, as the collision code copies it out.
render::collision::ContactSegment FetchContactEdge(int32_t k);

}  // namespace tavo::motion::camera::contacts_detail

namespace tavo::motion::camera {

// The registered routines, for the direct calls between them.
void ClassifyContacts(uint32_t motion, uint32_t node, int32_t count, uint32_t first,
                      int32_t index_limit);
uint32_t FilterBodyContacts(uint32_t motion, int32_t count, uint32_t first);
void FilterStepContacts(int32_t count, uint32_t first, uint32_t motion);
void FilterSlideContacts(int32_t count, uint32_t first, uint32_t motion);
void DiscardFlaggedFloorContacts(int32_t count, uint32_t first, uint32_t motion);

}  // namespace tavo::motion::camera
