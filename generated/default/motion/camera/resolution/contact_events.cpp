// Contacts turned into events: the squeeze flag of a record caught between a floor and a ceiling,
// and the touch written into the status of the object whose surface a mover touched.
#include <cstdint>

#include "engine/objects/objects_component_api.h"
#include "motion/camera/resolution/resolution_api.h"
#include "motion/camera/resolution/resolution_internal.h"

namespace tavo::motion::camera {

using namespace resolution;

void DetectCrushContacts(uint32_t record, int32_t count, uint32_t first) {
  vdk::guest::Enter(kDetectCrushContacts);
  const RecordPtr m(record);
  m->state_flags &= ~kOptionSqueezed;
  ContactPtr floor;
  ContactPtr ceiling;
  const int32_t n = BoundedContactCount(count);
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(first, i);
    if (!IsLiveContact(*c)) continue;
    if (!floor && IsFloor(record, c)) floor = c;
    if (!ceiling && IsCeiling(record, c)) ceiling = c;
  }
  if (!floor || !ceiling) return;
  constexpr int32_t kContactFlagPenetrating = 0x2;
  auto squeezes = [](ContactPtr c) {
    return (c->flags & kContactFlagPenetrating) != 0 && kContactOwnerLacksFlag40(c.address()) != 0;
  };
  if (squeezes(floor) || squeezes(ceiling)) m->state_flags |= kOptionSqueezed;
}
VDK_GUEST_FUNCTION(kDetectCrushContacts, DetectCrushContacts);

void NotifyContactTarget(uint32_t mover, uint32_t contact) {
  vdk::guest::Enter(kNotifyContactTarget);
  const ContactPtr c(contact);
  if (c->owner == 0) return;  // static geometry
  const uint32_t owner = kFindOwnerNode(c->owner);
  if (owner == 0) return;  // no game object owns the touched node
  const uint32_t touched =
      engine::objects::kGetNodeMotionRecord(engine::objects::component::NodeRef(owner));
  // A record or status word that names nothing in guest memory is none.
  if (!vdk::guest::HoldsBytes(touched, kMotionBasicSize)) return;
  const RecordPtr r(touched);
  if ((r->state_flags & kOptionOwnsStatus) == 0) return;
  const uint32_t status = r->status;
  // A status pointer of 0 (or one into unmapped memory) is never written through.
  if (!vdk::guest::HoldsBytes(status, kMotionStatusSize)) return;
  const vdk::GuestPtr<MotionStatus> s(status);
  s->current_status |= kStatusMarkedByContact;
  // The touch, as the touched object sees it: the contact's normal turned toward the mover, its
  // point, its two elements swapped, and the mover.
  const ContactPtr touch(s.Field(&MotionStatus::object_contact).address());
  touch->fraction = *image::kZero;
  const vdk::GuestPtr<vdk::be_u32> from = c.Field(&ContactRecord::normal).As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u32> to = touch.Field(&ContactRecord::normal).As<vdk::be_u32>();
  for (int32_t k = 0; k < 3; ++k)
    to[k] = from[k] ^ 0x80000000u;
  touch->point = c->point;
  touch->element_a = c->element_b;
  touch->element_b = c->element_a;
  touch->owner = mover;
}
VDK_GUEST_FUNCTION(kNotifyContactTarget, NotifyContactTarget);

}  // namespace tavo::motion::camera
