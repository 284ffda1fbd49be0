// The script slot (kind 3): the object's variable store with the script-state word and bytes, its
// creation and check, the restart of the object's scripts by mode and the copy of one object's
// variables into another's.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_api.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::engine::objects {

using component::ObjectRef;
using component::SlotRef;

namespace {

inline constexpr uint32_t kUnsetWord = 0xCDCDCDCD;

SlotRef SlotOf(ObjectRef object) {
  return SlotRef(object->script_slot);
}

// True while the loading frame runs and the object is the distinguished record's.
bool HeldByLoadingFrame(ObjectRef object) {
  if (game::kGetLoadingFrameByte() == 0) return false;
  const uint32_t record = kGetDistinguishedRecord();
  if (record == 0) return false;
  const vdk::GuestPtr<scene::SceneNode> node(kGetRecordNode(record));
  return node.address() != 0 && node->owner_kind == scene::kOwnerGameObject &&
         node->owner == object.address();
}

}  // namespace

SlotRef NewScriptSlot() {
  vdk::guest::Enter(kNewScriptSlot);
  const SlotRef slot(memory::kEngineAlloc(kGetListHolderSize(), 0));
  kInitListHolder(slot);
  return slot;
}
VDK_GUEST_FUNCTION(kNewScriptSlot, NewScriptSlot);

void AttachScriptSlot(ObjectRef object) {
  vdk::guest::Enter(kCreateComponent3);
  if (!ComponentSlotFree(object, kKindScriptSlot)) return;
  object->script_slot = NewScriptSlot().address();
}
VDK_GUEST_FUNCTION(kCreateComponent3, AttachScriptSlot);

void CheckScriptSlot(ObjectRef object) {
  vdk::guest::Enter(kCheckScriptSlot);
  ComponentPresent(object, kKindScriptSlot);
}
VDK_GUEST_FUNCTION(kCheckScriptSlot, CheckScriptSlot);

void SetSlotWord(SlotRef slot, uint32_t value) {
  vdk::guest::Enter(kSetSlotWord);
  slot->state_word = value;
}
VDK_GUEST_FUNCTION(kSetSlotWord, SetSlotWord);

uint32_t GetSlotWord(SlotRef slot) {
  vdk::guest::Enter(kGetSlotWord);
  return slot->state_word;
}
VDK_GUEST_FUNCTION(kGetSlotWord, GetSlotWord);

void RestartObjectScript(ObjectRef object, uint32_t mode) {
  vdk::guest::Enter(kRestartObjectScript);
  if (HeldByLoadingFrame(object)) return;
  if (!ComponentPresent(object, kKindScriptSlot)) return;
  const SlotRef slot = SlotOf(object);
  // A slot word of the level data that names no whole slot in the game's memory: nothing to
  // restart.
  if (!vdk::guest::Holds<ScriptSlot>(slot.address())) return;
  slot->state_word = kUnsetWord;
  slot->state_byte = 0;
  if (mode > 4) return;
  const uint32_t store = slot->model;
  if (mode >= 2) {
    script::typed_values::kReinitialiseScriptRecordForLevel(store, static_cast<int32_t>(mode));
    return;
  }
  if (mode == 0) slot->run_while_loading = 0;
  const vdk::GuestPtr<DescriptorComponent> info(object->descriptor);
  if (kStateResetMode1.Get(info->flags)) {
    script::typed_values::kReinitialiseScriptRecord(store);
  } else {
    script::typed_values::kEmptyVariableHookB(store, kIsPersistentObject(object), mode);
  }
  script::typed_values::kSaveObjectVariables(store);
}
VDK_GUEST_FUNCTION(kRestartObjectScript, RestartObjectScript);

void CopyScriptVariables(ObjectRef destination, ObjectRef source) {
  vdk::guest::Enter(kCopyScriptVariables);
  script::typed_values::kCopyScriptRecord(SlotOf(source)->model, SlotOf(destination)->model);
}
VDK_GUEST_FUNCTION(kCopyScriptVariables, CopyScriptVariables);

}  // namespace tavo::engine::objects
