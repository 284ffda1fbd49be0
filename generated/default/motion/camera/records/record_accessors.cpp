// One-line readers and tests of records, contacts and transforms that the image's tables reach.
#include <cmath>

#include <vdk/guest/guest.h>

#include "engine/helpers/object_contacts_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/records/records_api.h"
#include "motion/camera/records/records_internal.h"

namespace tavo::motion::camera {

namespace {
// The material bit that BothElementsHaveMaterialFlag4000 requires of both elements.
constexpr uint16_t kSupportMaterial = 0x4000;
// The contact flag word's bit 2.
constexpr uint32_t kContactFlagBit2 = 2;

// Reads a big-endian guest word and returns it in host order.
uint32_t Word(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }

// An element whose flags cannot be obtained counts as lacking the flag.
bool HasMaterialFlag(uint32_t element, uint16_t flag) {
  uint16_t flags = 0;
  return ElementMaterialFlags(element, flags) && (flags & flag) != 0;
}
}  // namespace

void ClearFirstWord(uint32_t address) {
  vdk::guest::Enter(kClearFirstWords);
  vdk::guest::At<vdk::be_u32>(address) = 0;
}
VDK_GUEST_FUNCTION(kClearFirstWords, ClearFirstWord);

// The 32 is a byte offset, not a width: this is the ninth word of the record.
uint32_t GetWord32(uint32_t address) {
  vdk::guest::Enter(kGetWord32);
  return Word(address + 32);
}
VDK_GUEST_FUNCTION(kGetWord32, GetWord32);

// The offset is in bytes too, so this is the second word.
uint32_t ReadWordAt4(uint32_t address) {
  vdk::guest::Enter<"ReadWordAt4">();
  return Word(address + 4);
}

uint32_t GetContactElementA(ContactRef contact) {
  vdk::guest::Enter(kGetContactElementA);
  return contact->element_a;
}
VDK_GUEST_FUNCTION(kGetContactElementA, GetContactElementA);

uint32_t GetContactTarget(ContactRef contact) {
  vdk::guest::Enter(kGetContactTargets);
  return contact->owner;
}
VDK_GUEST_FUNCTION(kGetContactTargets, GetContactTarget);

float GetContactPointZ(ContactRef contact) {
  vdk::guest::Enter(kGetContactPointZ);
  return contact->point.z;
}
VDK_GUEST_FUNCTION(kGetContactPointZ, GetContactPointZ);

// The byte is unsigned, so the result lies between 0 and 255.
uint32_t GetByte8(uint32_t address) {
  vdk::guest::Enter(kGetByte8);
  return vdk::guest::At<vdk::be_u8>(address + 8);
}
VDK_GUEST_FUNCTION(kGetByte8, GetByte8);

// The constant is a bit index, not a mask: flags of 6 give 1, flags of 3 give 0. The cast to
// unsigned makes the shift fill with zeros.
uint32_t GetContactFlagBit2(ContactRef contact) {
  vdk::guest::Enter(kGetContactFlagBit2);
  return (static_cast<uint32_t>(int32_t{contact->flags}) >> kContactFlagBit2) & 1;
}
VDK_GUEST_FUNCTION(kGetContactFlagBit2, GetContactFlagBit2);

// The kind is the sole mark of a discarded contact, so no other field is looked at.
uint32_t IsContactLive(ContactRef contact) {
  vdk::guest::Enter(kIsContactLive);
  return contact->kind != kContactDiscarded ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsContactLive, IsContactLive);

uint32_t IsContactCode7(ContactRef contact) {
  vdk::guest::Enter(kIsContactCode7);
  return contact->kind == render::collision::kContactKindSphere ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsContactCode7, IsContactCode7);

// Accepts either kind that IsContactCode7 and IsContactKind8 test for singly.
uint32_t IsContactCode7Or8(ContactRef contact) {
  vdk::guest::Enter(kIsContactCode7Or8);
  const uint16_t kind = contact->kind;
  return kind == render::collision::kContactKindSphere ||
                 kind == render::collision::kContactKindBox
             ? 1
             : 0;
}
VDK_GUEST_FUNCTION(kIsContactCode7Or8, IsContactCode7Or8);

uint32_t IsContactKind8(ContactRef contact) {
  vdk::guest::Enter<"IsContactKind8">();
  return contact->kind == render::collision::kContactKindBox ? 1 : 0;
}

// The comparison is strict, so a fraction of zero or NaN gives 0.
uint32_t IsContactFractionNegative(ContactRef contact) {
  vdk::guest::Enter(kIsContactFractionNegative);
  return *image::kZero > contact->fraction ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsContactFractionNegative, IsContactFractionNegative);

// Walks contact records laid end to end from the address first and stops at the first match. A
// zero or negative count gives 0.
uint32_t AnyLiveContactBehindStart(int32_t count, uint32_t first) {
  vdk::guest::Enter(kAnyLiveContactBehindStart);
  const float zero = *image::kZero;
  // The cap keeps the walk within the list's capacity when count is larger.
  const int32_t n = count < kContactListCapacity ? count : kContactListCapacity;
  for (int32_t k = 0; k < n; ++k) {
    const ContactRef contact(first + static_cast<uint32_t>(k) * sizeof(ContactRecord));
    // Discarded contacts keep their fraction, so the kind has to be tested as well.
    if (contact->kind != kContactDiscarded && zero > contact->fraction) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kAnyLiveContactBehindStart, AnyLiveContactBehindStart);

// A mask of 0 passes once the flags are obtained. The flags have 16 bits, so a mask with a higher
// bit, such as 0x10000, always gives 0.
uint32_t ElementMaterialHasAllFlags(uint32_t element, uint32_t mask) {
  vdk::guest::Enter(kElementMaterialHasAllFlags);
  uint16_t flags = 0;
  if (!ElementMaterialFlags(element, flags)) return 0;
  return (flags & mask) == mask ? 1 : 0;
}
VDK_GUEST_FUNCTION(kElementMaterialHasAllFlags, ElementMaterialHasAllFlags);

// Flags of 2 against a mask of 6 give 1 here but 0 in ElementMaterialHasAllFlags. A mask of 0
// gives 0.
uint32_t ElementMaterialHasAnyFlag(uint32_t element, uint32_t mask) {
  vdk::guest::Enter(kElementMaterialHasAnyFlag);
  uint16_t flags = 0;
  if (!ElementMaterialFlags(element, flags)) return 0;
  return (flags & mask) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kElementMaterialHasAnyFlag, ElementMaterialHasAnyFlag);

// element_b is tested first, and element_a only if that one has the flag.
uint32_t BothElementsHaveMaterialFlag4000(ContactRef contact) {
  vdk::guest::Enter(kBothElementsHaveMaterialFlag4000);
  if (!HasMaterialFlag(contact->element_b, kSupportMaterial)) return 0;
  return HasMaterialFlag(contact->element_a, kSupportMaterial) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kBothElementsHaveMaterialFlag4000, BothElementsHaveMaterialFlag4000);

// The query gets the same buffer that SweepMove uses, so finish with the contacts of an earlier
// query before calling this. A negative count is treated as no contacts.
uint32_t HasContactsOnMove(MotionRef motion, uint32_t node) {
  vdk::guest::Enter(kHasContactsOnMove);
  const int32_t n = engine::helpers::kCollectObjectContacts(
      *kContactBufferPointer, node, motion.Field(&MotionRecord::previous).address(),
      motion.Field(&MotionRecord::current).address());
  return n > 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasContactsOnMove, HasContactsOnMove);

void SetTransformTranslationX(TransformRef transform, float x) {
  vdk::guest::Enter(kSetTransformTranslationX);
  transform->matrix.m[12] = x;
  // An identity kind would no longer match the matrix once a translation is written, so it is
  // raised, even for an x of 0. Other kinds are kept.
  if (transform->kind == engine::transform::kKindIdentity) {
    transform->kind = engine::transform::kKindTranslation;
  }
}
VDK_GUEST_FUNCTION(kSetTransformTranslationX, SetTransformTranslationX);

// Raises the kind by the same rule as the X setter, so the two can be called in either order.
void SetTransformTranslationY(TransformRef transform, float y) {
  vdk::guest::Enter<"SetTransformTranslationY">();
  transform->matrix.m[13] = y;
  if (transform->kind == engine::transform::kKindIdentity) {
    transform->kind = engine::transform::kKindTranslation;
  }
}

float SignOf(float x) {
  vdk::guest::Enter<"SignOf">();
  // Catches both +0 and -0, which the sign bit would otherwise turn into 1 and -1. A NaN is not
  // equal to zero and gets 1 or -1 by its sign bit.
  if (x == 0.0f) return *image::kZero;
  return std::signbit(x) ? -1.0f : 1.0f;
}

// Gives the entries in kEmptyMotionHooks a callable body that changes no motion state.
void MotionNoOp() { vdk::guest::Enter(kEmptyMotionHooks); }
VDK_GUEST_FUNCTION(kEmptyMotionHooks, MotionNoOp);

}  // namespace tavo::motion::camera
