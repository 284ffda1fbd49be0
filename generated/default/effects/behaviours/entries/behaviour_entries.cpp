// Entry points that scripts and the animation event tracks use on live behaviours by handle.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/entries/entries_api.h"
#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "effects/classes/heap/heap_api.h"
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

}  // namespace

uint32_t TriggerEffectBehaviourById(uint32_t handle) {
  vdk::guest::Enter(kTriggerEffectBehaviourById);
  if (!InTable(handle)) return 0;
  const uint32_t object = classes::kResolveEffectHandle(handle);
  if (object == 0) return 0;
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
