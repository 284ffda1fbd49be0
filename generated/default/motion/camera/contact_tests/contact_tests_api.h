// The small tests every stage of the contact pipeline classifies contacts with: floor, wall and
// ceiling by the normal's vertical component against the record's floor limit, the response
// factors, and the tests of the game object that owns the touched geometry.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_records.h"
#include "render/collision/queries/contacts_records.h"
#include "resource/shared/shared_records.h"

namespace tavo::motion::camera {

using MotionRef = vdk::GuestPtr<MotionRecord>;
using ContactRef = vdk::GuestPtr<ContactRecord>;

// A discarded contact is skipped by every later stage.
inline bool IsDiscardedContact(const ContactRecord& c) {
  return c.kind == render::collision::kContactDiscarded;
}
inline bool IsLiveContact(const ContactRecord& c) {
  return !IsDiscardedContact(c);
}
// Sphere and box contacts touch an edge of the geometry.
inline bool IsEdgeKind(uint16_t kind) {
  return kind == render::collision::kContactKindSphere ||
         kind == render::collision::kContactKindBox;
}

// The flags of a contact's geometry element's material: false (nothing read) when the element
// is 0, its material word is 0 or -1 (no material), or the element's record or the material's
// number and flags do not lie whole in guest memory.
inline bool ElementMaterialFlags(uint32_t element, uint16_t& flags) {
  using resource::shared::MaterialRef;
  using resource::shared::SurfaceMaterial;
  if (!vdk::guest::Holds<MaterialRef>(element)) return false;
  const uint32_t material = vdk::guest::At<MaterialRef>(element).material;
  if (material == 0 || material == resource::shared::kNoMaterial ||
      !vdk::guest::HoldsBytes(material, offsetof(SurfaceMaterial, flags) + 2))
    return false;
  flags = vdk::guest::At<SurfaceMaterial>(material).flags;
  return true;
}

// 1 when the normal's z (normal + 8) is not below the record's floor limit (+24); an unordered
// comparison counts as a floor. Also IsFloorNormal.
inline constexpr vdk::guest::Entry<0x821B1E58, uint32_t(MotionRef motion, uint32_t normal)>
    kIsFloorContact;
inline constexpr auto kIsFloorNormal = kIsFloorContact;
// 1 when -limit < normal z < limit, both strict (0 when unordered). Also IsWallNormal.
inline constexpr vdk::guest::Entry<0x821B1E18, uint32_t(MotionRef motion, uint32_t normal)>
    kIsWallContact;
inline constexpr auto kIsWallNormal = kIsWallContact;
// 1 when the contact's normal z is strictly below -limit.
inline constexpr vdk::guest::Entry<0x821B1E78, uint32_t(MotionRef motion, ContactRef contact)>
    kIsCeilingContact;
// Bit 31 of the owner's class flags (the object's type flag word), as 0 or 1. Also
// HasObjectTypeTopFlag.
// The same body serves TestObjectTypeTopFlag at its second entry.
inline constexpr vdk::guest::Entry<0x821B1C88, uint32_t(uint32_t object)> kHasOwnerClassBit31;
inline constexpr auto kHasObjectTypeTopFlag = kHasOwnerClassBit31;
inline constexpr vdk::guest::Entry<0x821B1C60, uint32_t(uint32_t node)> kTestObjectTypeTopFlag;
inline constexpr vdk::guest::EntrySet<kHasOwnerClassBit31, kTestObjectTypeTopFlag>
    kOwnerClassBit31Readers;
// The first node of the chain node, parent (+28), ... whose type word is 2 (a game object's
// node); 0 when the chain ends first or runs past kOwnerChainLimit links. Also
// FindGameObjectAncestor.
inline constexpr vdk::guest::Entry<0x821B3518, uint32_t(uint32_t node)> kFindOwnerNode;
inline constexpr auto kFindGameObjectAncestor = kFindOwnerNode;
inline constexpr int kOwnerChainLimit = 256;

// The same tests on a contact record rather than its normal.
uint32_t IsWallContactRecord(MotionRef motion, ContactRef contact);
uint32_t IsFloorContactRecord(MotionRef motion, ContactRef contact);
// The record's rebound factor (+32) when the contact is not 0 and behaviourFlags has 0x80; the
// image's zero otherwise. Its twin for the slide factor (+28) is the ground factor reader
// (GetContactFactor, also GetSlideFactor).
float GetReboundFactor(MotionRef motion, uint32_t contact);
// 0 for static geometry (owner 0) or an owner chain without a game object; else 1 when the owning
// game object's class flags lack 0x40.
inline constexpr vdk::guest::Entry<0x821B3A08, uint32_t(uint32_t contact)>
    kContactOwnerLacksFlag40;
// The bits of x with the sign bit cleared.
uint32_t FloatMagnitudeBits(float x);
// Writes the record's saved position (+416) as the transform's translation: kind 1 becomes 2 and
// the homogeneous element 1.0. Reads the part of records of 468 bytes and more: nothing happens
// for a smaller record.
void PlaceTransformAtPosition(MotionRef motion, vdk::GuestPtr<Transform> transform);

}  // namespace tavo::motion::camera
