// The folding of the contacts' push-out vectors into one correction of the object's position.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/contacts/contacts_internal.h"
#include "motion/camera/camera_api.h"

namespace tavo::motion::camera {

using namespace contacts_detail;

namespace {

float FusedLength(const HostVec& v) {
  return std::sqrt(FusedDot(v, v));
}

// v - n * d, component by component.
HostVec WithoutAlong(const HostVec& v, const HostVec& n, float d) {
  return {v.x - n.x * d, v.y - n.y * d, v.z - n.z * d};
}

// Whether every node the owner search visits from node on (its +0 type word and +28 parent link,
// up to the game object's node, a zero link or the search's link limit) lies in guest memory.
bool OwnerChainReadable(uint32_t node) {
  constexpr uint32_t kGameObjectNodeType = 2;
  for (int links = 0; node != 0 && links <= kOwnerChainLimit; ++links) {
    if (!vdk::guest::HoldsBytes(node, 32)) return false;
    if (vdk::guest::At<vdk::be_u32>(node) == kGameObjectNodeType) return true;
    node = vdk::guest::At<vdk::be_u32>(node + 28);
  }
  return true;
}

// Whether a second-pass contact's touched object is missing or has the top type flag. An owner
// chain that runs into memory outside the guest's has no object.
bool TouchesTopObject(const ContactRecord& contact) {
  const uint32_t owner = contact.owner;
  const uint32_t object = owner != 0 && OwnerChainReadable(owner) ? kFindOwnerNode(owner) : 0;
  return object == 0 || kHasOwnerClassBit31(object) != 0;
}

}  // namespace

uint32_t CombineContactMotion(uint32_t result, uint32_t, int32_t count, uint32_t first,
                              int32_t index_limit) {
  vdk::guest::Enter(kCombineContactMotion);
  engine::transform::Vector3& out = vdk::guest::At<engine::transform::Vector3>(result);
  const float zero = *image::kZero, one = *image::kOne, weight = *image::kImageFloat9D68;
  HostVec r{zero, zero, zero};
  Store(out, r);
  bool taken = false, opposed = false;
  const int32_t n = BoundedContactCount(count);

  // Whether each record lies on two marked surfaces, looked up once (-1: not yet known).
  MaterialFlagsMemo materials;
  int8_t on_two_marked[kContactListCapacity];
  std::memset(on_two_marked, -1, sizeof(on_two_marked));
  const auto on_marked = [&](int32_t i, const ContactRecord& contact) {
    if (on_two_marked[i] < 0) on_two_marked[i] = BothMarked(contact, materials) ? 1 : 0;
    return on_two_marked[i] == 1;
  };
  int32_t marked = -1;
  for (int32_t i = 0; i < n; ++i) {
    const ContactRecord& contact = *ContactAt(first, i);
    if (IsDiscardedContact(contact)) continue;
    if (on_marked(i, contact)) {
      marked = i;
      break;
    }
  }

  for (uint32_t pass = 1; pass <= 2; ++pass) {
    for (int32_t i = 0; i < n; ++i) {
      const ContactRecord& contact = *ContactAt(first, i);
      if ((static_cast<uint32_t>(contact.flags) & pass) != pass) continue;
      if (pass == 2 && *kStopAtTopTypeContact != 0 && TouchesTopObject(contact)) break;
      if (i > index_limit && !(zero > contact.fraction)) continue;
      if (IsDiscardedContact(contact) || on_marked(i, contact)) continue;
      const HostVec c = Load(contact.push_out) * weight;
      if (!taken) {
        r = c;
        taken = true;
        continue;
      }
      Store(out, r);
      const float length = FusedLength(r);
      const HostVec direction = kIsNearZeroVector(result) != 0 ? r : (r * (one / length));
      const float d = FusedDot(direction, c);
      if (d > zero) {
        r = length <= d ? c : (r + WithoutAlong(c, direction, d));
      } else {
        opposed = true;
        if (pass == 1) r = r + WithoutAlong(c, direction, d);
      }
    }
  }

  if (marked >= 0) {
    const ContactRecord& contact = *ContactAt(first, marked);
    const HostVec normal = Load(contact.normal);
    const HostVec m = normal * (one / FusedLength(normal));
    const float k = FusedDot(r, m) - *image::kImageFloat92EC;
    r = WithoutAlong(r, m, k) + Load(contact.push_out);
  }
  Store(out, r);
  return opposed ? 0 : 1;
}
VDK_GUEST_FUNCTION(kCombineContactMotion, CombineContactMotion);

}  // namespace tavo::motion::camera
