// The plumbing every behaviour class has: constructors that store the class's table, destructor
// bodies and slot-1 destructors that store the base table back, deleting destructors, the
// singleton Releases, and a few small members that lie beside them. Names of one class given twice
// (two descriptions of the same class) are kept as aliases.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/base/base_api.h"

namespace tavo::effects::behaviours {

// ---- Constructors: store the class's table at +0, nothing else; return the object --------------

using ConstructorSignature = uint32_t(uint32_t object);

inline constexpr vdk::guest::Entry<0x82197198, ConstructorSignature> kConstructSparkBurst;
inline constexpr auto kConstructSparkSpray = kConstructSparkBurst;
inline constexpr vdk::guest::Entry<0x82197558, ConstructorSignature> kConstructStillSprite;
inline constexpr vdk::guest::Entry<0x821975C0, ConstructorSignature> kConstructAnimatedPuff;
inline constexpr auto kConstructFlipbookSprite = kConstructAnimatedPuff;
inline constexpr vdk::guest::Entry<0x82197628, ConstructorSignature>
    kConstructDriftingFlipbookSprite;
inline constexpr auto kConstructDriftingPuff = kConstructDriftingFlipbookSprite;
inline constexpr vdk::guest::Entry<0x82197C00, ConstructorSignature> kConstructSpinningSprite;
inline constexpr auto kConstructSpinningGlow = kConstructSpinningSprite;
inline constexpr vdk::guest::Entry<0x821983E8, ConstructorSignature> kConstructTexturedBeam;
inline constexpr auto kConstructBeam = kConstructTexturedBeam;
inline constexpr vdk::guest::Entry<0x821993B0, ConstructorSignature> kConstructBillboardRing;

// ---- Base-table stores: destructor bodies and slot-1 destructors --------------------------------
// Each stores 0x8200F9A4 at +0 of the object and returns the object; one routine serves all, the
// base class's constructor among them (kConstructEffectBehaviour, kEndEffectBehaviour,
// kDestroyEffectBehaviour of base_api.h).

inline constexpr vdk::guest::Entry<0x821971A8, ConstructorSignature> kEndSparkBurst;
inline constexpr vdk::guest::Entry<0x821971B8, ConstructorSignature> kDestroySparkSpray;
inline constexpr vdk::guest::Entry<0x82197568, ConstructorSignature> kEndSpinningSpriteBehaviour;
inline constexpr vdk::guest::Entry<0x821975D0, ConstructorSignature> kEndAnimatedPuff;
inline constexpr vdk::guest::Entry<0x82197638, ConstructorSignature> kEndDriftingFlipbookSprite;
inline constexpr vdk::guest::Entry<0x82197648, ConstructorSignature>
    kDestroyDriftingFlipbookSprite;
inline constexpr vdk::guest::Entry<0x82197C10, ConstructorSignature> kEndSpinningGlow;
inline constexpr vdk::guest::Entry<0x821983F8, ConstructorSignature> kEndTexturedBeam;
inline constexpr vdk::guest::Entry<0x821985A8, ConstructorSignature> kEndRibbonTrail;
inline constexpr vdk::guest::Entry<0x82198CF0, ConstructorSignature> kEndTintedTrail;
inline constexpr vdk::guest::Entry<0x821993C0, ConstructorSignature> kEndBillboardRing;
// Six slot-1 destructors beside the factory.
inline constexpr vdk::guest::Entry<0x821A2FF0, ConstructorSignature> kPlainBehaviourDestructor;

inline constexpr vdk::guest::EntrySet<
    kConstructEffectBehaviour, kEndEffectBehaviour, kDestroyEffectBehaviour, kEndSparkBurst,
    kDestroySparkSpray, kEndSpinningSpriteBehaviour, kEndAnimatedPuff, kEndDriftingFlipbookSprite,
    kDestroyDriftingFlipbookSprite, kEndSpinningGlow, kEndTexturedBeam, kEndRibbonTrail,
    kEndTintedTrail, kEndBillboardRing, kPlainBehaviourDestructor, 0x821A33D0, 0x821A34A8,
    0x821A3610, 0x821A37A8, 0x821A3880>
    kBaseTableStores;

// ---- Deleting destructors (slot 0): base table back, operator delete when bit 0 of flags -------
// An object in the effect heap belongs to the heap (its block is freed by handle), so it is never
// handed to operator delete.

// The rule: operator delete when bit 0 of flags is set and the object lies outside the effect
// heap. Also what the larger classes' deleting destructors end with.
void FreeBehaviourByBaseRule(uint32_t object, uint32_t flags);

using DeletingDestructorSignature = uint32_t(uint32_t object, uint32_t flags);

inline constexpr vdk::guest::Entry<0x82197578, DeletingDestructorSignature>
    kDeleteSpinningSpriteBehaviour;
inline constexpr vdk::guest::Entry<0x821975E0, DeletingDestructorSignature> kDeleteAnimatedPuff;
inline constexpr vdk::guest::Entry<0x82197C20, DeletingDestructorSignature> kDeleteSpinningGlow;
inline constexpr vdk::guest::Entry<0x82198408, DeletingDestructorSignature> kDeleteBeam;
// The plain ones beside the factory.
inline constexpr vdk::guest::Entry<0x821A2FA8, DeletingDestructorSignature>
    kFactoryPlainDeletingDestructor;
inline constexpr vdk::guest::EntrySet<
    kDeleteSpinningSpriteBehaviour, kDeleteAnimatedPuff, kDeleteSpinningGlow, kDeleteBeam,
    kFactoryPlainDeletingDestructor, 0x821A3038, 0x821A3418, 0x821A3460, 0x821A34F0, 0x821A3538,
    0x821A3580, 0x821A35C8, 0x821A3658, 0x821A37F0, 0x821A3838, 0x821A3910, 0x821A3958>
    kPlainDeletingDestructors;

// ---- Singleton Releases (slot 1) ---------------------------------------------------------------
// Each clears six consecutive words of the object, clears its class's singleton word and sets
// finished; returns the object.

// Words +60 to +80; kRibbonTrailInstance.
inline constexpr vdk::guest::Entry<0x821985B8, uint32_t(uint32_t object)> kReleaseRibbonTrail;
// Words +60 to +80; kTintedTrailInstance (also the sprite trail's).
inline constexpr vdk::guest::Entry<0x82198D00, uint32_t(uint32_t object)> kReleaseTintedTrail;
inline constexpr auto kReleaseSpriteTrail = kReleaseTintedTrail;
// Words +40 to +60; kPuffTrailInstance (also the blended puff cluster pool's).
inline constexpr vdk::guest::Entry<0x8219A3D8, uint32_t(uint32_t object)> kReleasePuffTrail;

// ---- Other members -----------------------------------------------------------------------------

// The handle in kPuffTrailInstance.
inline constexpr vdk::guest::Entry<0x8219A350, uint32_t()> kGetPuffTrailInstance;
// The puff trail element's constructor: its two 16-byte vectors at +476 built with the runtime's
// array construction (constructor kConstructVector4, destructor kDestroyVector4); returns the
// element.
inline constexpr vdk::guest::Entry<0x8219A370, uint32_t(uint32_t element)>
    kConstructPuffTrailElement;
// The element destructors of the puff trail and of the id-15 class's 572-byte element: the two
// vectors at +476 destroyed with the runtime's array destruction; return the element.
inline constexpr vdk::guest::Entry<0x8219A3C0, uint32_t(uint32_t element)>
    kDestroyPuffTrailElement;
inline constexpr vdk::guest::Entry<0x821998A0, uint32_t(uint32_t element)>
    kDestroyPuffClusterElement;
inline constexpr vdk::guest::EntrySet<kDestroyPuffTrailElement, kDestroyPuffClusterElement>
    kPuffElementDestructors;
// Offset of the element's two vectors.
inline constexpr uint32_t kPuffElementVectorsOffset = 476;

// The timed flash's Update (id 13's table): finished := 1 once the elapsed time (+44) exceeds the
// image constant at 0x8200F400; then the elapsed time advances by the frame delta.
inline constexpr vdk::guest::Entry<0x821995B8, void(uint32_t object)> kUpdateTimedFlash;
inline constexpr uint32_t kTimedFlashElapsedOffset = 44;

// Stores the class's method table at +0 of the object and returns the object: the whole of a
// plain constructor or destructor body.
uint32_t StoreTable(uint32_t object, uint32_t table);
// A singleton class's Release: clears its class's singleton word unless the word names another
// live object (a successor the factory built after this one gave the word up). An object outside
// the effect heap clears the word as it is.
void ClearOwnSingletonWord(uint32_t object, vdk::GuestPtr<vdk::be_u32> word);

// Whether a start (or a member) may touch size bytes of a class at object. An object in the effect
// heap must be a live block's start whose data holds size bytes: the factory's reuse mode, and any
// other caller of a start function, may hand over an object of a smaller class, and an address
// inside a block is no object at all. An object outside the heap must lie in committed guest
// memory.
bool HoldsBehaviourBytes(uint32_t object, uint32_t size);

// The camera a render view names through its camera cell, for a draw: 0 without a view, without a
// cell, or when the cell holds 0.
uint32_t ViewCameraOf(uint32_t view);

}  // namespace tavo::effects::behaviours
