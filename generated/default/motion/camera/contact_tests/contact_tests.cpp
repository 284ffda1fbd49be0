// Contact classification by the normal's vertical component, the response factors and the tests
// of a contact's owning game object.
#include <bit>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_records.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/records/records_internal.h"

namespace tavo::motion::camera {

namespace {
// behaviourFlags: the record has its own slide and rebound factors.
constexpr uint32_t kOwnFactors = 0x80;
constexpr uint32_t kGameObjectNode = 2;
constexpr uint32_t kOwnerFlag40 = 0x40;

float NormalZ(uint32_t normal) {
  return vdk::guest::At<vdk::be_f32>(normal + 8);
}
// A node's type word (+0) and parent link (+28) lie in guest memory.
bool NodeReadable(uint32_t node) {
  return vdk::guest::HoldsBytes(node, offsetof(engine::scene::SceneNode, parent) + 4);
}
// The class flags a node or handle leads to (its +4 the game object, the object's descriptor,
// the descriptor's flag word) can be read: every word on the way names committed memory.
bool ClassFlagsReadable(uint32_t object) {
  namespace objects = engine::objects;
  if (!vdk::guest::HoldsBytes(object, offsetof(engine::scene::SceneNode, owner) + 4)) return false;
  const uint32_t game_object = vdk::GuestPtr<engine::scene::SceneNode>(object)->owner;
  if (!vdk::guest::HoldsBytes(game_object, offsetof(objects::GameObject, descriptor) + 4)) {
    return false;
  }
  const uint32_t descriptor = vdk::GuestPtr<objects::GameObject>(game_object)->descriptor;
  return vdk::guest::HoldsBytes(descriptor, offsetof(objects::DescriptorComponent, behaviour_flags) +
                                             4);
}
uint32_t ClassFlags(uint32_t object) {
  return engine::objects::kGetNodeBehaviourFlags(
      engine::objects::component::NodeRef(object));
}
}  // namespace

uint32_t IsFloorContact(MotionRef motion, uint32_t normal) {
  vdk::guest::Enter(kIsFloorContact);
  const float limit = motion->floor_limit;
  return NormalZ(normal) < limit ? 0 : 1;
}
VDK_GUEST_FUNCTION(kIsFloorContact, IsFloorContact);

uint32_t IsWallContact(MotionRef motion, uint32_t normal) {
  vdk::guest::Enter(kIsWallContact);
  const float limit = motion->floor_limit;
  const float z = NormalZ(normal);
  return -limit < z && z < limit ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsWallContact, IsWallContact);

uint32_t IsCeilingContact(MotionRef motion, ContactRef contact) {
  vdk::guest::Enter(kIsCeilingContact);
  const float limit = motion->floor_limit;
  return contact->normal.z < -limit ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsCeilingContact, IsCeilingContact);

uint32_t IsWallContactRecord(MotionRef motion, ContactRef contact) {
  vdk::guest::Enter<"IsWallContactRecord">();
  return IsWallContact(motion, contact.address() + offsetof(ContactRecord, normal));
}

uint32_t IsFloorContactRecord(MotionRef motion, ContactRef contact) {
  vdk::guest::Enter<"IsFloorContactRecord">();
  return IsFloorContact(motion, contact.address() + offsetof(ContactRecord, normal));
}

float GetReboundFactor(MotionRef motion, uint32_t contact) {
  vdk::guest::Enter<"GetReboundFactor">();
  if (contact != 0 && (motion->behaviour_flags & kOwnFactors) != 0) return motion->rebound_factor;
  return *image::kZero;
}

uint32_t HasOwnerClassBit31(uint32_t object) {
  vdk::guest::Enter(kOwnerClassBit31Readers);
  // No object, or words that lead outside guest memory: no class flags to read.
  if (!ClassFlagsReadable(object)) return 0;
  return ClassFlags(object) >> 31;
}
VDK_GUEST_FUNCTION(kOwnerClassBit31Readers, HasOwnerClassBit31);

uint32_t FindOwnerNode(uint32_t node) {
  vdk::guest::Enter(kFindOwnerNode);
  // Bounded: a parent chain that loops gives up rather than hanging, and a node or parent word
  // outside committed guest memory ends the chain.
  for (int links = 0; NodeReadable(node) && links <= kOwnerChainLimit; ++links) {
    const vdk::GuestPtr<engine::scene::SceneNode> n(node);
    if (n->owner_kind == kGameObjectNode) return node;
    const vdk::GuestPtr<engine::scene::SceneNode> parent = n->parent;
    node = parent.address();
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindOwnerNode, FindOwnerNode);

uint32_t ContactOwnerLacksFlag40(uint32_t contact) {
  vdk::guest::Enter(kContactOwnerLacksFlag40);
  const uint32_t owner = ContactRef(contact)->owner;
  if (owner == 0) return 0;
  const uint32_t node = FindOwnerNode(owner);
  // No game object up the chain, or one whose class flags cannot be read: static geometry.
  if (node == 0 || !ClassFlagsReadable(node)) return 0;
  return (ClassFlags(node) & kOwnerFlag40) == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kContactOwnerLacksFlag40, ContactOwnerLacksFlag40);

uint32_t FloatMagnitudeBits(float x) {
  vdk::guest::Enter<"FloatMagnitudeBits">();
  return std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu;
}

void PlaceTransformAtPosition(MotionRef motion, vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"PlaceTransformAtPosition">();
  if (MotionRecordSize(motion->state_flags) < kMotionExtendedSize) return;
  const Vector3& p = motion->saved_position;
  PlaceTransform(*transform, p.x, p.y, p.z);
}

}  // namespace tavo::motion::camera
