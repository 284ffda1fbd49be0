// Entry points that scripts and the animation event tracks use on live behaviours by handle.
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/entries/entries_api.h"
#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/behaviours/bursts/bursts_records.h"
#include "effects/behaviours/caption/caption_records.h"
#include "effects/behaviours/combo/combo_records.h"
#include "effects/behaviours/focus_quad/focus_quad_records.h"
#include "effects/behaviours/rings/rings_records.h"
#include "effects/behaviours/shells/shells_records.h"
#include "effects/behaviours/swarms/swarms_records.h"
#include "effects/behaviours/trails/trails_records.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {
namespace {

// Whether handle is one of the table's words (the first match from slot 0; handle 0 matches a
// free slot).
bool InTable(uint32_t handle) {
  for (uint32_t i = 0; i < kEffectBehaviourTableSize; ++i) {
    if (kEffectBehaviourTable[i] == handle) return true;
  }
  return false;
}

// The method tables of the behaviour classes (a destroyed behaviour keeps the base class's).
constexpr uint32_t kBehaviourClassTables[] = {
    kEffectBehaviourVtable,   kSparkBurstVtable,       kStillSpriteVtable,
    kAnimatedPuffVtable,      kDriftingPuffVtable,     kSpinningGlowVtable,
    kBeamVtable,              kRibbonTrailVtable,      kTintedTrailVtable,
    kBillboardRingVtable,     kFadeInOutSpriteVtable,  kScalingSpriteVtable,
    kMaterialScrollVtable,    kSegmentQuadVtable,      kRingColumnVtable,
    kRippleRingsVtable,       kMotionTrailVtable,      kQuadShellVtable,
    kSpriteBurstVtable,       kDelayedFadeSpriteVtable, kSpriteSwarmVtable,
    kFadingSpriteVtable,      kSpriteStreamVtable,     kFocusQuadVtable,
    kTypewriterCaptionVtable, kSegmentChainVtable,     kShardClusterVtable,
    kPuffClusterPoolVtable,   kPuffTrailVtable,        kComboScoreVtable,
};

vdk::LogCategoryId EntriesLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("behaviours");
  return id;
}

// Whether the handle's block still holds a behaviour: a block of at least the common record whose
// first word is one of the classes' tables. A table slot can outlive its object (a handle that
// stopped resolving stays in the table until the next clear) and the heap can give the handle to
// another block, of a class's own data.
bool HoldsBehaviour(uint32_t handle, uint32_t object) {
  if (classes::EffectObjectDataSize(handle) >= sizeof(EffectBehaviour) &&
      vdk::guest::Holds<EffectBehaviour>(object)) {
    const uint32_t table = vdk::GuestPtr<vdk::be_u32>{object}[0];
    for (const uint32_t known : kBehaviourClassTables) {
      if (known == table) return true;
    }
  }
  VDK_LOG_ERROR(EntriesLog(), "trigger of handle {:08X}: its block {:08X} holds no behaviour",
                handle, object);
  return false;
}

}  // namespace

uint32_t TriggerEffectBehaviourById(uint32_t handle) {
  vdk::guest::Enter(kTriggerEffectBehaviourById);
  if (!InTable(handle)) return 0;
  const uint32_t object = classes::kResolveEffectHandle(handle);
  if (object == 0) return 0;
  // A script or an event track names the handle: a class without a trigger (the table word names
  // no code) is refused with the dispatch check's log line, as is a block that holds no behaviour.
  if (!HoldsBehaviour(handle, object) || !BehaviourSlotDispatches(object, kSlotTrigger)) return 0;
  const uint32_t result = kBehaviourTrigger(object);
  // The trigger may have allocated or freed: the object is found again by its handle.
  if (result != 0) {
    const uint32_t again = classes::kResolveEffectHandle(handle);
    if (again != 0) vdk::GuestPtr<EffectBehaviour> {
        again
        } -> finished = 1;
  }
  return result;
}
VDK_GUEST_FUNCTION(kTriggerEffectBehaviourById, TriggerEffectBehaviourById);

void RecreateEffectBehaviour(uint32_t handle, uint32_t id_plus_10000, uint32_t position,
                             uint32_t second, uint32_t material, float value) {
  vdk::guest::Enter(kRecreateEffectBehaviour);
  *kEffectBehaviourReuseHandle = 0;
  if (!InTable(handle)) return;
  *kEffectBehaviourReuseHandle = handle;
  *kEffectBehaviourReuseFlag = 1;
  kCreateEffectBehaviour(id_plus_10000 - kBehaviourIdBase, position, second, material, 0, 0, 0, 0,
                         value, *image::kZero);
  *kEffectBehaviourReuseFlag = 0;
}
VDK_GUEST_FUNCTION(kRecreateEffectBehaviour, RecreateEffectBehaviour);

uint32_t GetLastEffectBehaviour() {
  vdk::guest::Enter(kReadEffectStateWord);
  return *kLastEffectBehaviour;
}
VDK_GUEST_FUNCTION(kReadEffectStateWord, GetLastEffectBehaviour);

void ClearEffectBehaviours() {
  vdk::guest::Enter(kClearEffectBehaviours);
  kDestroyAllEffectBehaviours();
  vdk::crt::Memset(kEffectBehaviourTableAddress, 0, kEffectBehaviourTableSize * 4);
  // As with the table reset: a singleton word outliving its object would name a later one.
  ClearSingletonWords();
}
VDK_GUEST_FUNCTION(kClearEffectBehaviours, ClearEffectBehaviours);

}  // namespace tavo::effects::behaviours
