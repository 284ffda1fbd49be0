// Setting up, copying and resetting motion records, installing motion descriptors, the requested
// move, and the one-line accessors of records, contacts and transforms that the image's tables
// reach.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::motion::camera {

using MotionRef = vdk::GuestPtr<MotionRecord>;
using ContactRef = vdk::GuestPtr<ContactRecord>;
using TransformRef = vdk::GuestPtr<Transform>;

// ---- Set-up, copies and resets

// A new zero-filled descriptor of kind 0 (16 bytes) or 1 (60 bytes) from the first memory
// channel; 0 for another kind or when the allocation fails.
inline constexpr vdk::guest::Entry<0x821B04A0, uint32_t(uint32_t kind)> kNewMotionDescriptor;
// ResetMotionRecord under a second entry.
inline constexpr vdk::guest::Entry<0x821AE088, void(uint32_t record)> kForwardResetMotionRecord;
// At a level change: the node's motion record takes the node's global transform as its previous
// and current (and, full, last-frame) transforms, with zero velocity. Also SnapCameraToObject.
inline constexpr vdk::guest::Entry<0x821AD998, void(uint32_t node)> kResetMotionToNode;
inline constexpr auto kSnapCameraToObject = kResetMotionToNode;
// The transform's x translation; kind 1 becomes 2, element +64 untouched.
inline constexpr vdk::guest::Entry<0x821B0560, void(TransformRef transform, float x)>
    kSetTransformTranslationX;
// Copies a kind-1 descriptor's settings into the record's flag words and tuning fields. Also
// PrepareModeKind1.
inline constexpr vdk::guest::Entry<0x821AE090,
                                   void(MotionRef motion, vdk::GuestPtr<MotionSettings> settings)>
    kApplyMotionSettings;
inline constexpr auto kPrepareModeKind1 = kApplyMotionSettings;

// Zero-fills the status's 364 bytes; returns the status.
uint32_t ClearMotionStatus(uint32_t status);
// floor_limit = sqrt(1 / (t * t + 1)) of the slope tangent t (+20): the cosine of arctan(t).
void UpdateSlopeCosine(MotionRef motion);
// 1 when the record has a descriptor and its kind is 1.
uint32_t IsMotionModeKind1(MotionRef motion);
// UnlinkMotionNode (AttachObjectToSupport) with the same arguments, then the support lock bit.
void DetachMotionRecord(MotionRef motion, uint32_t node, uint32_t carrier);

// ---- Accessors the image's tables reach

inline constexpr vdk::guest::Entry<0x821ADF60, void(uint32_t address)> kClearFirstWord;
inline constexpr vdk::guest::EntrySet<kClearFirstWord, 0x821BA6C8> kClearFirstWords;
// The word at +0, at a second entry of GetDescriptorKind's body.
inline constexpr vdk::guest::Entry<0x821B1CB8, uint32_t(uint32_t address)> kGetFirstWord;
// Readers of other subsystems that the motion code's tables also reach: the word at +0 is the
// object layer's reader set (its member 0x8226B640), the word at +36 the script's.
inline constexpr vdk::guest::Entry<0x8226B640, uint32_t(uint32_t record)> kReadWordAt0;
inline constexpr auto kReadWordAt36 = script::typed_values::kReadWordAt36;
inline constexpr vdk::guest::Entry<0x821AE4F0, uint32_t(uint32_t address)> kGetWord32;
// Contact words: element A (+28), the touched object (+36, three entries), point z (+24).
inline constexpr vdk::guest::Entry<0x821B1CB0, uint32_t(ContactRef contact)> kGetContactElementA;
inline constexpr vdk::guest::Entry<0x821B1CC0, uint32_t(ContactRef contact)> kGetContactTarget;
inline constexpr vdk::guest::EntrySet<kGetContactTarget, 0x821BA7B0, 0x821BAED8>
    kGetContactTargets;
inline constexpr vdk::guest::Entry<0x821B1CC8, float(ContactRef contact)> kGetContactPointZ;
inline constexpr vdk::guest::Entry<0x821BAF58, uint32_t(uint32_t address)> kGetByte8;
// Bit 2 of the contact's flag word (+40).
inline constexpr vdk::guest::Entry<0x821B1DE0, uint32_t(ContactRef contact)> kGetContactFlagBit2;
// Tests of the contact's kind (+46): not discarded, 7, 7 or 8.
inline constexpr vdk::guest::Entry<0x821B1E00, uint32_t(ContactRef contact)> kIsContactLive;
inline constexpr vdk::guest::Entry<0x821BAF28, uint32_t(ContactRef contact)> kIsContactCode7;
inline constexpr vdk::guest::Entry<0x821B1D20, uint32_t(ContactRef contact)> kIsContactCode7Or8;
// 1 when zero is greater than the contact's fraction.
inline constexpr vdk::guest::Entry<0x821B1DC0, uint32_t(ContactRef contact)>
    kIsContactFractionNegative;
// 1 when a live contact among the first count (at most kContactListCapacity) has a negative
// fraction.
inline constexpr vdk::guest::Entry<0x821B1EB0, uint32_t(int32_t count, uint32_t first)>
    kAnyLiveContactBehindStart;
// Material flag tests of a geometry element (its +4 the material, -1 none; the material's +2
// the flags); an element or material word of 0 has no material.
inline constexpr vdk::guest::Entry<0x821B1CF0, uint32_t(uint32_t element, uint32_t mask)>
    kElementMaterialHasAllFlags;
inline constexpr vdk::guest::Entry<0x821BAEE0, uint32_t(uint32_t element, uint32_t mask)>
    kElementMaterialHasAnyFlag;
// 1 when element B and then element A both have material flag 0x4000.
inline constexpr vdk::guest::Entry<0x821B1D48, uint32_t(ContactRef contact)>
    kBothElementsHaveMaterialFlag4000;
// 1 when the object's frame move (previous to current transform) meets a contact.
inline constexpr vdk::guest::Entry<0x821BAD18, uint32_t(MotionRef motion, uint32_t node)>
    kHasContactsOnMove;
// The two empty motion routines (also MotionNoOp).
inline constexpr vdk::guest::Entry<0x821BA8C4, void()> kEmptyMotionHookA;
inline constexpr vdk::guest::EntrySet<kEmptyMotionHookA, 0x821BCD50> kEmptyMotionHooks;
void MotionNoOp();

uint32_t ReadWordAt4(uint32_t address);
// 1 when the contact's kind is 8.
uint32_t IsContactKind8(ContactRef contact);
// The transform's y translation; kind 1 becomes 2.
void SetTransformTranslationY(TransformRef transform, float y);
// -1.0 or +1.0 by the sign bit of a non-zero x (NaN included), the image's zero for +0.0 and
// -0.0.
float SignOf(float x);

// ---- Utilities the image's tables reach

// The remembered position (+96) = the transform's translation; sets kMotionPositionRemembered.
void RememberMotionPosition(MotionRef motion, TransformRef transform);
// Back to the remembered position (both translations) or, without one, the current translation
// back to the start translation.
void RevertMotionStep(MotionRef motion);
// Moves the current translation by v and translates the start transform by the same step.
void ShiftMotionPosition(MotionRef motion, uint32_t v);
// -(floor_limit), the sign bit flipped.
float GetNegatedSlopeCosine(MotionRef motion);
void DiscardContact(ContactRef contact);
// 1 when | |b| |a| - a . b | is below the alignment tolerance: the vectors point the same way.
uint32_t AreVectorsAligned(uint32_t a, uint32_t b);
// v becomes zero when its length is below the limit.
void ZeroSmallVector(uint32_t v, float limit);
// The alignment tolerance of AreVectorsAligned: the near-zero tolerance of the game data.
inline constexpr auto kAlignmentTolerance = image::kImageFloat5DA0;

}  // namespace tavo::motion::camera
