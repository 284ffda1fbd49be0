// What the follow controller files share: the controller record, the state record the motion
// globals name and its blocks, the flag and property writes on its blocks, and the presets.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::vectors::follow {

using Controller = view_control::MotionRecordRef;
using StateRecordRef = vdk::GuestPtr<engine::objects::ObjectStateRecord>;
using StateBlockRef = vdk::GuestPtr<engine::objects::ObjectStateBlock>;

// Floats of a state block the controllers read: the scale (+4) and the source offset (+12).
inline constexpr uint32_t kBlockScaleIndex = 1;
inline constexpr uint32_t kBlockSourceOffsetIndex = 3;

// The state record the motion globals name (the object handled last), 0 for none.
inline uint32_t CurrentStateRecord() {
  return view_control::kMotionGlobals->current_state_record;
}
// The record's saved block, 0 for no record or no block.
inline StateBlockRef SavedBlockOf(uint32_t record) {
  if (record == 0) return StateBlockRef(0);
  return StateBlockRef(StateRecordRef(record)->saved_block);
}

// The two 16-bit flag words of a state block.
enum class FlagWord : uint8_t { kA, kB };
// Sets (set non-zero) or clears the mask in the flag word of the record's current, initial and
// saved blocks (mode 1: the saved block alone, its copy taken first).
void UpdateStateFlags(uint32_t record, FlagWord word, uint32_t mode, uint32_t set, uint16_t mask);
// Stores a float state property of the record's blocks (mode 1: the saved block alone).
void StoreFloatProperty(uint32_t record, uint32_t id, uint32_t mode, float value);

// The distance presets: the first value into the base pitch (+444), the second into the nominal
// and current distances (+476, +480).
void ApplyPresetC(Controller controller);

}  // namespace tavo::script::vectors::follow

namespace tavo::script::vectors {

// The follow routines the others call directly (registered at their entries, vectors_api.h).
uint32_t IsObjectOfKind(uint32_t node, uint32_t kind);
void ReadFollowAxes(uint32_t controller);
void EnterFollowModeTwo(uint32_t controller);
void InitMotionParamBlock();

}  // namespace tavo::script::vectors
