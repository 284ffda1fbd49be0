// The object core's timing: the playback rate under the global time scale (the start frame
// rescaled so that the elapsed playback keeps its proportion), the time scale's lower bound, the
// two frame dividers, the placement in the saved-value registry and one-line accessors.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/integer.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/saved_values_api.h"

namespace tavo::engine::objects {

using component::CoreRef;
using component::NodeRef;

namespace {

inline constexpr uint32_t kPlacementSize = 84;

}  // namespace

// Only the low byte of speed counts. It is multiplied by the time scale and truncated: speed 3 at
// scale 0.5 gives 1.5, stored as rate 1.
void SetPlaybackRate(CoreRef core, uint32_t speed) {
  vdk::guest::Enter(kSetAnimationRate);
  const uint8_t s = static_cast<uint8_t>(speed);
  const float product = *kTimeScale * static_cast<float>(s);
  const uint8_t rate = static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(product));
  // The test uses the unscaled speed. For 0 and 1 the rate is stored and the start time stays, so
  // no division takes place.
  if (s < 2) {
    core->speed = rate;
    return;
  }
  const uint32_t now = *kEngineClock;
  // The old rate must be read before the store below, because the elapsed playback is measured
  // with it.
  const uint32_t old_rate = core->speed;
  core->speed = rate;
  // Reached when scaling pushes a speed of 2 or more below 1, for example 2 at scale 0.4.
  if (rate == 0) {
    // The division by zero's trap; the start frame is left as it was.
    vdk::guest::Trap(vdk::trap::kRegisterForm);
    return;
  }
  // With now 1000, start 900, old rate 2 and new rate 4, elapsed is 200 and the start becomes 1000
  // - 50 = 950, so 50 frames at rate 4 again make 200. The division drops its remainder: a new
  // rate of 3 gives start 934 and 198.
  const uint32_t elapsed = (now - static_cast<uint32_t>(core->start_time)) * old_rate;
  core->start_time = now - vdk::ppc::DivideWordUnsigned(elapsed, rate);
}
VDK_GUEST_FUNCTION(kSetAnimationRate, SetPlaybackRate);

// Changes the global scale only. SetPlaybackRate reads it when called, so this function alone
// alters no core's stored rate.
void SetTimeScale(float scale) {
  vdk::guest::Enter(kSetTimeScale);
  const float lowest = *image::kImageFloat56A4;
  *kTimeScale = lowest > scale ? lowest : scale;
}
VDK_GUEST_FUNCTION(kSetTimeScale, SetTimeScale);

void SetDividerB(CoreRef core, uint8_t period) {
  vdk::guest::Enter(kSetWalkStepLimit);
  core->walk_step_limit = period;
  // Keeps the counter below the new period: counter 5 with period 4 restarts at 0, and a period of
  // 0 always does.
  if (core->walk_step_counter >= period) core->walk_step_counter = 0;
}
VDK_GUEST_FUNCTION(kSetWalkStepLimit, SetDividerB);

void AdvanceDividerA(NodeRef node) {
  vdk::guest::Enter(kAdvanceScriptFrameCounter);
  if (node.address() == 0) return;
  const CoreRef core(vdk::GuestPtr<GameObject>(node->owner)->animation);
  if (core.address() == 0) return;
  // The counter runs from 0 to period - 1: with period 3 it goes 0, 1, 2, 0. Periods 0 and 1 hold
  // it at 0.
  const uint8_t phase = static_cast<uint8_t>(core->script_counter + 1);
  core->script_counter = phase >= core->script_period ? 0 : phase;
}
VDK_GUEST_FUNCTION(kAdvanceScriptFrameCounter, AdvanceDividerA);

void SaveCoreTransform(CoreRef core) {
  vdk::guest::Enter(kSaveAnimationPlacement);
  // Registers 84 bytes counted from the local field, so the component's layout from there on is
  // part of what is saved.
  transform::kSaveBlockValue(core.Field(&AnimationComponent::local).address(), kPlacementSize,
                             kPlacementSaveTag);
}
VDK_GUEST_FUNCTION(kSaveAnimationPlacement, SaveCoreTransform);

// The node is ignored; the answer is 1 whatever is passed.
uint32_t ObjectUsesAllLights(NodeRef /*node*/) {
  vdk::guest::Enter(kObjectUsesAllLights);
  return 1;
}
VDK_GUEST_FUNCTION(kObjectUsesAllLights, ObjectUsesAllLights);

void SetCoreHalfEC(CoreRef core, uint32_t value) {
  vdk::guest::Enter(kSetCoreHalfEC);
  // Keeps the low 16 bits: 0x12345 is stored as 0x2345.
  core->half_ec = static_cast<uint16_t>(value);
}
VDK_GUEST_FUNCTION(kSetCoreHalfEC, SetCoreHalfEC);

void SetCoreWordDC(CoreRef core, uint32_t value) {
  vdk::guest::Enter(kSetCoreWordDC);
  core->word_dc = value;
}
VDK_GUEST_FUNCTION(kSetCoreWordDC, SetCoreWordDC);

uint32_t GetCoreRecord16C(CoreRef core) {
  vdk::guest::Enter(kGetCoreRecord16C);
  // Hands out the address of the floats inside the core, so writes through it change the core
  // directly.
  return core.Field(&AnimationComponent::floats_16c).address();
}
VDK_GUEST_FUNCTION(kGetCoreRecord16C, GetCoreRecord16C);

void SetCoreTransform(CoreRef core, uint32_t transform) {
  vdk::guest::Enter(kSetCoreTransform);
  // Copies the whole transform by value; later changes to the source do not reach the core.
  core->local = *vdk::GuestPtr<transform::Transform>(transform);
}
VDK_GUEST_FUNCTION(kSetCoreTransform, SetCoreTransform);

}  // namespace tavo::engine::objects
