// Clearing a rumble effect record.
#include "script/input/input_api.h"

namespace tavo::script::input {

// Zeroes the times and levels in place, so the guest address must name a whole EffectRecord;
// ActivateInputDevice passes each slot and record of an allowed pad entry.
void ClearEffectRecord(uint32_t record) {
  vdk::guest::Enter<"ClearEffectRecord">();
  EffectRecord& effect = vdk::guest::At<EffectRecord>(record);
  effect.start = 0;
  effect.end = 0;
  effect.attack = 0;
  effect.sustain = 0;
  effect.release = 0;
  effect.initial_level = 0;
  effect.sustain_level = 0;
  effect.final_level = 0;
}

}  // namespace tavo::script::input
