// Binding an object to a view slot: the object takes the slot, its state blocks name the slot,
// and the object it displaces is released from it.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/view_control/rig_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;

using StateRef = vdk::GuestPtr<ObjectStateRecord>;
using BlockRef = vdk::GuestPtr<ObjectStateBlock>;

// The highest view slot an object can be bound to, and the "no slot" value.
inline constexpr int32_t kHighestBindableSlot = 2;
inline constexpr int32_t kNoViewSlot = -1;

void SetSlotOfBlocks(StateRef state, int32_t slot) {
  for (const uint32_t block : {uint32_t{state->current_block}, uint32_t{state->initial_block},
                               uint32_t{state->saved_block}})
    if (block != 0) BlockRef(block)->word_74 = slot;
}

}  // namespace

uint32_t ProcBindViewSlot(uint32_t owner, uint32_t first) {
  vdk::guest::Enter<"ProcBindViewSlot">();
  builtins::ArgumentReader args(owner, first);
  const int32_t slot = static_cast<int32_t>(args.RawWord());
  const int32_t release = static_cast<int32_t>(args.RawWord());
  const uint32_t bound = interpreter::ResolveObjectHandle(args.Object());
  // Slots past 2, the "no slot" value and (unlike the console) the slots below it bind nothing.
  if (slot > kHighestBindableSlot || slot <= kNoViewSlot) return args.next();
  const uint32_t displaced = motion::animation::kGetViewSlotObject(static_cast<uint32_t>(slot));
  if (bound == displaced) return args.next();
  if (bound != 0) {
    const StateRef state(TargetStateRecord(bound));
    if (state.address() != 0) {
      SetStateBoundFlag(state.address(), kWritePermanent, 1);
      BlockRef(state->saved_block)->word_74 = slot;
    }
    motion::animation::kSetViewSlotObject(static_cast<uint32_t>(slot), bound);
    if (state.address() != 0) {
      BlockRef(state->current_block)->word_74 = slot;
      BlockRef(state->initial_block)->word_74 = slot;
    }
    engine::objects::kStoreBoundObject(bound);
  }
  if (displaced != 0 && displaced != *engine::game::kFocusRecord) {
    const StateRef state(TargetStateRecord(displaced));
    if (state.address() != 0) {
      if (release == 1) SetStateBoundFlag(state.address(), kWritePermanent, 0);
      SetSlotOfBlocks(state, kNoViewSlot);
    }
  }
  return args.next();
}

}  // namespace tavo::script::view_control
