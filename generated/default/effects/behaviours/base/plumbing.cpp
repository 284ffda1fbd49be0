// The plumbing members of the behaviour classes: table stores, deleting destructors, singleton
// Releases, the puff trail's element routines and instance accessor, the timed flash's update.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/arrays.h>
#include <vdkruntime/heap/allocation.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/classes/heap/heap_api.h"
#include "image_constants.h"
#include "render/core/views/view_records.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<EffectBehaviour> Behaviour(uint32_t object) {
  return vdk::GuestPtr<EffectBehaviour>{object};
}

// Clears the six words from first_offset, the singleton word, and sets finished. The word is
// left alone when it already names another object: a class whose update gave up the word before
// the reap (a spawn in between built its successor there) must not clear the successor's.
uint32_t ReleaseSingleton(uint32_t object, uint32_t first_offset,
                          vdk::GuestPtr<vdk::be_u32> singleton) {
  // The offset counts bytes while the index counts words: from 60, i = 5 lands on +80.
  const auto words = vdk::GuestPtr<vdk::be_u32>{object + first_offset};
  for (uint32_t i = 0; i < 6; ++i) words[i] = 0;
  // The word is compared by handle, so this has to run while the object's block is still
  // allocated; the registry frees the block only after Release returns.
  ClearOwnSingletonWord(object, singleton);
  Behaviour(object)->finished = 1;
  return object;
}

// Construction and destruction of a puff element share these two values, so both cover the same 32
// bytes, +476 up to but not including +508.
inline constexpr uint32_t kVectorSize = 16;
inline constexpr int32_t kElementVectors = 2;

}  // namespace

void ClearOwnSingletonWord(uint32_t object, vdk::GuestPtr<vdk::be_u32> word) {
  const uint32_t own = classes::EffectHandleOfObject(object);
  // With own 7, a word of 7 becomes 0 and a word of 9 stays 9. With own 0 there is no handle to
  // compare, so even a 9 is cleared.
  if (own == 0 || *word == own) *word = 0;
}

uint32_t StoreTable(uint32_t object, uint32_t table) {
  // The registry picks the functions it calls from this word, so storing another table changes the
  // object's behaviour from the next slot call on.
  Behaviour(object)->vptr = table;
  return object;
}

// As in the constructors below, fields past the table keep whatever the memory held; finished,
// position and start time need a set-up such as InitEffectBehaviour before the registry passes
// read them.
uint32_t ConstructSparkBurst(uint32_t object) {
  vdk::guest::Enter(kConstructSparkBurst);
  return StoreTable(object, kSparkBurstVtable);
}
VDK_GUEST_FUNCTION(kConstructSparkBurst, ConstructSparkBurst);

uint32_t ConstructStillSprite(uint32_t object) {
  vdk::guest::Enter(kConstructStillSprite);
  return StoreTable(object, kStillSpriteVtable);
}
VDK_GUEST_FUNCTION(kConstructStillSprite, ConstructStillSprite);

uint32_t ConstructAnimatedPuff(uint32_t object) {
  vdk::guest::Enter(kConstructAnimatedPuff);
  return StoreTable(object, kAnimatedPuffVtable);
}
VDK_GUEST_FUNCTION(kConstructAnimatedPuff, ConstructAnimatedPuff);

uint32_t ConstructDriftingFlipbookSprite(uint32_t object) {
  vdk::guest::Enter(kConstructDriftingFlipbookSprite);
  return StoreTable(object, kDriftingFlipbookSpriteVtable);
}
VDK_GUEST_FUNCTION(kConstructDriftingFlipbookSprite, ConstructDriftingFlipbookSprite);

uint32_t ConstructSpinningSprite(uint32_t object) {
  vdk::guest::Enter(kConstructSpinningSprite);
  return StoreTable(object, kSpinningSpriteVtable);
}
VDK_GUEST_FUNCTION(kConstructSpinningSprite, ConstructSpinningSprite);

uint32_t ConstructTexturedBeam(uint32_t object) {
  vdk::guest::Enter(kConstructTexturedBeam);
  return StoreTable(object, kTexturedBeamVtable);
}
VDK_GUEST_FUNCTION(kConstructTexturedBeam, ConstructTexturedBeam);

uint32_t ConstructBillboardRing(uint32_t object) {
  vdk::guest::Enter(kConstructBillboardRing);
  return StoreTable(object, kBillboardRingVtable);
}
VDK_GUEST_FUNCTION(kConstructBillboardRing, ConstructBillboardRing);

// One body answers for every address in the set, so a change here reaches the base constructor as
// well as the destructors.
uint32_t StoreBaseTable(uint32_t object) {
  vdk::guest::Enter(kBaseTableStores);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kBaseTableStores, StoreBaseTable);

void FreeBehaviourByBaseRule(uint32_t object, uint32_t flags) {
  // Only bit 0 counts: flags 3 goes on to the heap test, flags 2 returns here.
  if ((flags & 1u) == 0) return;
  if (classes::OverlapsEffectHeap(object, 1)) return;
  vdk::crt::OperatorDelete(object);
}

uint32_t DeletePlainBehaviour(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kPlainDeletingDestructors);
  // The table is stored before the free, since afterwards the memory may no longer belong to the
  // object.
  StoreTable(object, kEffectBehaviourVtable);
  FreeBehaviourByBaseRule(object, flags);
  // When the free took place this is only the old address, and callers must not read through it.
  return object;
}
VDK_GUEST_FUNCTION(kPlainDeletingDestructors, DeletePlainBehaviour);

uint32_t ReleaseRibbonTrail(uint32_t object) {
  vdk::guest::Enter(kReleaseRibbonTrail);
  return ReleaseSingleton(object, 60, kRibbonTrailInstance);
}
VDK_GUEST_FUNCTION(kReleaseRibbonTrail, ReleaseRibbonTrail);

uint32_t ReleaseTintedTrail(uint32_t object) {
  vdk::guest::Enter(kReleaseTintedTrail);
  return ReleaseSingleton(object, 60, kTintedTrailInstance);
}
VDK_GUEST_FUNCTION(kReleaseTintedTrail, ReleaseTintedTrail);

uint32_t ReleasePuffTrail(uint32_t object) {
  vdk::guest::Enter(kReleasePuffTrail);
  // This class's six words start at +40, not at +60 as in the two trails above; passing 60 would
  // leave +40 to +56 uncleared.
  return ReleaseSingleton(object, 40, kPuffTrailInstance);
}
VDK_GUEST_FUNCTION(kReleasePuffTrail, ReleasePuffTrail);

uint32_t GetPuffTrailInstance() {
  vdk::guest::Enter(kGetPuffTrailInstance);
  // A handle, not an address: it has to be resolved before use, and it reads 0 once Release has
  // cleared the word.
  return *kPuffTrailInstance;
}
VDK_GUEST_FUNCTION(kGetPuffTrailInstance, GetPuffTrailInstance);

uint32_t ConstructPuffTrailElement(uint32_t element) {
  vdk::guest::Enter(kConstructPuffTrailElement);
  // The array routine takes the element functions as guest addresses, hence kAddress and not host
  // function pointers.
  vdk::crt::ConstructArray(element + kPuffElementVectorsOffset, kVectorSize, kElementVectors,
                           kConstructVector4.kAddress, kDestroyVector4.kAddress);
  return element;
}
VDK_GUEST_FUNCTION(kConstructPuffTrailElement, ConstructPuffTrailElement);

uint32_t DestroyPuffElement(uint32_t element) {
  vdk::guest::Enter(kPuffElementDestructors);
  vdk::crt::DestroyArray(element + kPuffElementVectorsOffset, kVectorSize, kElementVectors,
                         kDestroyVector4.kAddress);
  return element;
}
VDK_GUEST_FUNCTION(kPuffElementDestructors, DestroyPuffElement);

void UpdateTimedFlash(uint32_t object) {
  vdk::guest::Enter(kUpdateTimedFlash);
  const auto elapsed = vdk::GuestPtr<vdk::be_f32>{object + kTimedFlashElapsedOffset};
  // The test is strict and sees the time before this frame's step. With a limit of 0.25 and steps
  // of 0.1 from 0, the calls see 0, 0.1, 0.2 and 0.3, so the fourth sets finished.
  if (*image::kImageFloatF400 < *elapsed) Behaviour(object)->finished = 1;
  *elapsed = *elapsed + *particles::kEffectFrameDelta;
}
VDK_GUEST_FUNCTION(kUpdateTimedFlash, UpdateTimedFlash);

uint32_t ViewCameraOf(uint32_t view) {
  // Two hops lead to the camera, view to cell and cell to camera, and each pointer is tested for 0
  // before it is read through. Other bad addresses are not caught.
  if (view == 0) return 0;
  const vdk::GuestPtr<vdk::be_ptr<render::core::Camera>> cell =
      vdk::GuestPtr<render::core::RenderView>{view}->camera_cell;
  if (cell.address() == 0) return 0;
  const vdk::GuestPtr<render::core::Camera> camera = *cell;
  return camera.address();
}

bool HoldsBehaviourBytes(uint32_t object, uint32_t size) {
  if (!classes::OverlapsEffectHeap(object, size)) return vdk::guest::HoldsBytes(object, size);
  const uint32_t handle = classes::EffectHandleOfObject(object);
  // The handle is tested first, so a size is asked for only when the address starts a block. A
  // block with 64 data bytes passes for size 64 and fails for 80.
  return handle != 0 && classes::EffectObjectDataSize(handle) >= size;
}

}  // namespace tavo::effects::behaviours
