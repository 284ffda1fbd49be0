// The reset of the whole behaviour table, run by the effects core's reset before the heap reset.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/teardown/teardown_api.h"

namespace tavo::effects::behaviours {

void ClearSingletonWords() {
  for (const auto word :
       {kRibbonTrailInstance, kTintedTrailInstance, kPuffClusterPoolHandle, kPuffTrailInstance,
        kMotionTrailHandle, kTypewriterCaptionHandle, kSegmentChainHandle}) {
    *word = 0;
  }
  for (uint32_t k = 0; k < kQuadShellSlotCount; ++k)
    kQuadShellSlots[k] = 0;
  for (uint32_t k = 0; k < kComboHandleCount; ++k)
    kComboHandles[k] = 0;
}

void ClearEffectBehaviourTable() {
  vdk::guest::Enter(kClearEffectBehaviourTable);
  kDestroyAllEffectBehaviours();
  vdk::crt::Memset(kEffectBehaviourTableAddress, 0, kEffectBehaviourTableSize * 4);
  // Handles restart at 1 after the heap reset that follows: a handle left in a singleton word
  // would name a new object of another class.
  ClearSingletonWords();
}
VDK_GUEST_FUNCTION(kClearEffectBehaviourTable, ClearEffectBehaviourTable);

}  // namespace tavo::effects::behaviours
