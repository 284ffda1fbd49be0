// The level variant morph state: which variant state the scene shows, the keyframe walk around
// the ring of states and the additive target blend, advanced and finished once per frame.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/trap.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/scene/scene_morph_api.h"

namespace tavo::engine::scene {

namespace {

// A state name read from level data is compared and copied up to this many characters.
constexpr uint32_t kMaxNameLength = 1024;

// The root is read afresh on each call and may be 0, so both callers test it before they start a
// subtree pass.
NodePtr MorphRoot() {
  return NodePtr(*game::kMorphSceneRoot);
}

uint32_t Clock() {
  return *objects::kEngineClock;
}

// Names registered: the count, bounded by the ten name slots.
uint32_t NamedCount() {
  // The level loading writes the count too; the bound keeps the name loops inside the ten slots
  // whatever it holds.
  const uint32_t count = kMorphState->state_count;
  return count < kMorphStateCapacity ? count : kMorphStateCapacity;
}

// Nothing starts without states, for an index outside them, or while a held transition runs.
bool RefusesStart(int8_t index) {
  // The index arrives as a signed byte, so 128 to 255 turn negative and are refused. Refusing a
  // zero count also protects the modulo in StartMorphWalk.
  const uint32_t count = kMorphState->state_count;
  if (count == 0 || index < 0 || static_cast<uint32_t>(index) >= count) return true;
  return *kMorphHold != 0 && kMorphState->active != 0;
}

// The rate of a timed transition: the quotient rounded to single, or the image's stand-in when
// it comes out zero.
float RateOver(double amount, int32_t duration) {
  // A rate of zero would leave the blend at its start value, and the transition would not reach
  // its end.
  const float rate = static_cast<float>(amount / static_cast<double>(duration));
  return rate == 0.0f ? static_cast<float>(*image::kImageFloat14A94) : rate;
}

void BeginTransition(uint8_t mode) {
  kMorphState->active = 1;
  kMorphState->mode = mode;
  // A new number makes the records of all earlier updates stale: instances no longer count as
  // current, and their previous weight reads as 0.0.
  kMorphState->transition_count = kMorphState->transition_count + 1;
}

}  // namespace

void ResetMorphState() {
  vdk::guest::Enter(kResetMorphState);
  *kMorphHold = 1;
  // The state count is kept, so the subtree pass at the end can still find the variant of state 0.
  const vdk::GuestPtr<MorphState> s = kMorphState;
  s->mode = kMorphIdle;
  s->active = 0;
  s->from_state = 0;
  s->transition_count = 0;
  s->duration = 0;
  s->last_clock = 0;
  s->blend_change = 0.0f;
  s->blend = 0.0f;
  s->blend_before = 0.0f;
  s->rate = 0.0f;
  s->to_state = 0;
  s->target_state = 0;
  s->target_variant = 0;
  s->target_weight = 0.0f;
  for (int i = 0; i < 4; ++i) s->default_element[i] = 0;
  const NodePtr root = MorphRoot();
  if (root) kResetSubtreeMorphInstances(root);
}
VDK_GUEST_FUNCTION(kResetMorphState, ResetMorphState);

// The flag does not stop a running transition; it only makes RefusesStart turn away new ones until
// that transition ends.
void SetMorphHold(uint8_t on) {
  vdk::guest::Enter(kSetMorphHold);
  *kMorphHold = on;
}
VDK_GUEST_FUNCTION(kSetMorphHold, SetMorphHold);

void StartMorphWalk(uint8_t state, int32_t duration, uint8_t relative) {
  vdk::guest::Enter(kStartMorphWalk);
  const int8_t index = static_cast<int8_t>(state);
  if (RefusesStart(index)) return;
  const vdk::GuestPtr<MorphState> s = kMorphState;
  const uint32_t count = s->state_count;
  const uint32_t from = s->from_state;
  // A relative index counts onward from state A: from state 3 of 4, index 2 leads to (3 + 2) % 4 =
  // 1.
  const uint32_t target =
      relative == 0 ? static_cast<uint32_t>(index) : (from + static_cast<uint32_t>(index)) % count;
  s->target_state = static_cast<uint8_t>(target);
  if (duration == 0) {
    // With A and B both the target, a blend of 1 shows that state directly, without passing the
    // states between.
    s->from_state = static_cast<uint8_t>(target);
    s->to_state = static_cast<uint8_t>(target);
    s->blend = *image::kOne;
    s->blend_change = 0.0f;
  } else {
    // The walk goes through each state on the way, so B is the next one in the ring and not the
    // target. StepMorphState moves A and B on at the end of each leg.
    s->to_state = static_cast<uint8_t>((from + 1) % count);
    // One unit back makes the first advance see at least one elapsed unit even when the clock has
    // not moved since the start.
    s->last_clock = Clock() - 1;
    s->blend_change = 0.0f;
    s->blend = 0.0f;
    s->duration = static_cast<uint32_t>(duration);
    // A walk to the state it starts from goes the full ring.
    const int32_t steps = static_cast<int32_t>(target) - static_cast<int32_t>(from) +
                          (target > from ? 0 : static_cast<int32_t>(count));
    // The rate covers the whole walk, with one unit of blend for each leg. From state 1 to state 0
    // of 4 there are 0 - 1 + 4 = 3 legs, so a duration of 300 gives 0.01 per clock unit and 100
    // units a leg.
    s->rate = RateOver(static_cast<double>(steps), duration);
  }
  BeginTransition(kMorphWalk);
}
VDK_GUEST_FUNCTION(kStartMorphWalk, StartMorphWalk);

void StartMorphTargetBlend(uint8_t variant, int32_t duration, float weight) {
  vdk::guest::Enter(kStartMorphTargetBlend);
  const int8_t index = static_cast<int8_t>(variant);
  // Weight 0.0 is refused because neither end test in StepMorphState, w > 0 or w < 0, would hold,
  // and the transition would stay active.
  if (RefusesStart(index) || weight == 0.0f) return;
  const vdk::GuestPtr<MorphState> s = kMorphState;
  s->target_weight = weight;
  s->target_variant = static_cast<uint8_t>(index);
  if (duration == 0) {
    // The full weight is in place at once, and rate 0 keeps it there through the next advance,
    // after which the step finds t at its limit and finishes.
    s->blend = weight;
    s->rate = 0.0f;
  } else {
    s->blend_change = 0.0f;
    s->duration = static_cast<uint32_t>(duration);
    s->blend = 0.0f;
    s->rate = RateOver(static_cast<double>(weight), duration);
    s->last_clock = Clock() - 1;
  }
  BeginTransition(kMorphTargetBlend);
}
VDK_GUEST_FUNCTION(kStartMorphTargetBlend, StartMorphTargetBlend);

void AdvanceMorphBlend() {
  vdk::guest::Enter(kAdvanceMorphBlend);
  const vdk::GuestPtr<MorphState> s = kMorphState;
  if (s->active == 0) return;
  const uint32_t clock = Clock();
  // The unsigned difference stays right when the clock wraps around: from 4294967295 to 2 it is 3.
  const int32_t elapsed = static_cast<int32_t>(clock - s->last_clock);
  const float before = s->blend;
  s->blend_before = before;
  const float change = static_cast<float>(static_cast<double>(elapsed) * s->rate);
  s->blend_change = change;
  float t = before + change;
  const uint8_t mode = s->mode;
  if (mode == kMorphWalk) {
    const float one = *image::kOne;
    if (t > one) t = one;
  } else if (mode == kMorphTargetBlend) {
    const float w = s->target_weight;
    // A negative weight moves the blend downward, so its limit is a lower one. Clamping to exactly
    // w lets the step recognise the end and leaves no overshoot in the output.
    if (w < 0.0f) {
      if (t < w) t = w;
    } else if (t > w) {
      t = w;
    }
  } else {
    s->active = 0;
  }
  s->blend = t;
  s->last_clock = clock;
}
VDK_GUEST_FUNCTION(kAdvanceMorphBlend, AdvanceMorphBlend);

void StepMorphState() {
  vdk::guest::Enter(kStepMorphState);
  const vdk::GuestPtr<MorphState> s = kMorphState;
  if (s->active == 0) return;
  // AdvanceMorphBlend stores the clock it used, so a difference here means that the step runs
  // without an advance at this clock value.
  if (Clock() != s->last_clock) vdk::guest::Trap(vdk::trap::kDebugBreak);  // no advance this frame
  const float t = s->blend;
  bool finished = true;
  if (s->mode == kMorphWalk) {
    finished = false;
    if (t >= *image::kOne) {
      const uint8_t to = s->to_state;
      // A takes over B even on the last leg, so a finished walk leaves from_state at the state
      // shown, where the next walk starts. The final pass below still works, since A has weight 0
      // at blend 1.
      s->from_state = to;
      const uint32_t count = s->state_count;
      // A count the level data cleared or lowered mid-walk leaves no next state, or a target
      // the ring never reaches: the walk ends here.
      if (to == s->target_state || s->target_state >= count) {
        finished = true;
      } else {
        s->blend = 0.0f;
        s->blend_change = 0.0f;
        // The count cannot be 0 here, because the target test above ends the walk in that case.
        s->to_state = static_cast<uint8_t>((to + 1u) % count);
      }
    }
  } else if (s->mode == kMorphTargetBlend) {
    const float w = s->target_weight;
    finished = (w > 0.0f && t >= w) || (w < 0.0f && t <= w);
  }
  if (!finished) return;
  // This must come before the subtree pass: instances already drawn with t now count as current,
  // and the others are rebuilt. Mode and blend are cleared only afterwards, because
  // ApplyMorphToInstance still needs both.
  s->blend_before = t;
  const NodePtr root = MorphRoot();
  if (root) kUpdateSubtreeMorphInstances(root);
  s->blend_change = 0.0f;
  s->blend = 0.0f;
  s->mode = kMorphIdle;
  s->active = 0;
}
VDK_GUEST_FUNCTION(kStepMorphState, StepMorphState);

// The result is the new count, not the index: the first name registered returns 1 and is state 0.
uint8_t AddMorphStateName(uint32_t name) {
  vdk::guest::Enter(kAddMorphStateName);
  const uint32_t count = kMorphState->state_count;
  if (count >= kMorphStateCapacity) return 255;
  const std::string text = vdk::guest::ReadString(name, kMaxNameLength);
  const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
  const uint32_t copy = memory::kEngineAlloc(size, 0);
  if (copy != 0) vdk::guest::WriteString(copy, text, size);
  // If the allocation fails the slot holds 0, yet the state still counts, so later names keep
  // their index. FindMorphStateByName skips such a slot.
  kMorphStateNames[static_cast<int32_t>(count)] = copy;
  kMorphState->state_count = static_cast<uint8_t>(count + 1);
  return static_cast<uint8_t>(count + 1);
}
VDK_GUEST_FUNCTION(kAddMorphStateName, AddMorphStateName);

void ClearMorphStateNames() {
  vdk::guest::Enter(kClearMorphStateNames);
  const uint32_t count = NamedCount();
  for (uint32_t i = 0; i < count; ++i) kMorphStateNames[static_cast<int32_t>(i)] = 0;
  kMorphState->state_count = 0;
  // Clearing active ends a running transition without a final pass; the outputs stay as last
  // written.
  kMorphState->active = 0;
}
VDK_GUEST_FUNCTION(kClearMorphStateNames, ClearMorphStateNames);

// When a name is registered twice, the lower index wins. An index is at most 9, so 255 cannot be
// mistaken for one.
uint8_t FindMorphStateByName(uint32_t name) {
  vdk::guest::Enter(kFindMorphStateByName);
  const uint32_t count = NamedCount();
  if (count == 0) return 255;
  const std::string wanted = vdk::guest::ReadString(name, kMaxNameLength);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = kMorphStateNames[static_cast<int32_t>(i)];
    if (entry != 0 && vdk::guest::ReadString(entry, kMaxNameLength) == wanted)
      return static_cast<uint8_t>(i);
  }
  return 255;
}
VDK_GUEST_FUNCTION(kFindMorphStateByName, FindMorphStateByName);

uint8_t GetMorphStateCount() {
  vdk::guest::Enter(kGetMorphStateCount);
  return kMorphState->state_count;
}
VDK_GUEST_FUNCTION(kGetMorphStateCount, GetMorphStateCount);

uint8_t IsMorphActive() {
  vdk::guest::Enter(kIsMorphActive);
  return kMorphState->active;
}
VDK_GUEST_FUNCTION(kIsMorphActive, IsMorphActive);

}  // namespace tavo::engine::scene
