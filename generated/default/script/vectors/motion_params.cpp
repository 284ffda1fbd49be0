// The motion parameter block (filled from image constants chosen by the engine's transition
// byte), its two sprite words, the second parameter pair copied into a record, the aim distance
// function, and the state record's vector A writer.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/queries/result_values.h"
#include "script/vectors/follow_internal.h"
#include "script/vectors/follow_records.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::vectors {

namespace {

using engine::transform::Vector3;
using Float = vdk::GuestPtr<vdk::be_f32>;

inline constexpr uint8_t kTransitionTwo = 2;

// Takes addresses of constants, not values, so each component can come from a different place in
// the image.
void CopyVector(vdk::GuestPtr<Vector3> to, Float x, Float y, Float z) {
  to->x = *x;
  to->y = *y;
  to->z = *z;
}

}  // namespace

// Each field takes its constant's word (a float moved as it is).
void InitMotionParamBlock() {
  vdk::guest::Enter(kInitMotionParamBlock);
  // There is one block for all controllers, and each completed controller set-up fills it again,
  // so a change here reaches controllers that were set up earlier.
  const auto block = view_control::kMotionParamBlock;
  // Only a view count of exactly 2 selects the first set of constants; 1, 3 or 4 views all take
  // the other.
  const bool two = *engine::game::kPlayerViewCount == kTransitionTwo;
  block->base_pitch = two ? *image::kImageFloat93AC : *image::kImageFloat5D9C;
  block->nominal_distance = two ? *image::kImageFloat93C0 : *kParamOtherNominalDistance;
  block->base_pitch_b = two ? *image::kImageFloat93AC : *kParamOtherBasePitchB;
  block->nominal_distance_b = two ? *image::kImageFloat9E78 : *image::kImageFloat9D88;
  block->focus_pitch = *image::kImageFloat9D84;
  block->focus_distance = two ? *image::kImageFloat5DA4 : *image::kImageFloat9A80;
  block->value_1c = two ? *image::kImageFloat93C0 : *kParamOtherNominalDistance;
  // Both divisors come from the same constant, so yaw and pitch start with equal rates after every
  // fill.
  block->yaw_rate_divisor = *kParamRateDivisor;
  block->pitch_rate_divisor = *kParamRateDivisor;
  CopyVector(block.Field(&view_control::MotionParamBlock::free_effect_a), kParamValue48,
             image::kZero, image::kZero);
  CopyVector(block.Field(&view_control::MotionParamBlock::free_effect_b), kParamValue60,
             kParamValue64, image::kZero);
  CopyVector(block.Field(&view_control::MotionParamBlock::locked_effect_a), kParamValue72,
             image::kZero, image::kZero);
  CopyVector(block.Field(&view_control::MotionParamBlock::locked_effect_b), image::kImageFloat5DD0,
             kParamValue64, image::kZero);
}
VDK_GUEST_FUNCTION(kInitMotionParamBlock, InitMotionParamBlock);

// InitMotionParamBlock does not write these two words, so they survive later controller set-ups
// until this procedure runs again.
uint32_t SetMotionParamWords(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter<"SetMotionParamWords">();
  builtins::ArgumentReader args(owner, first);
  const uint32_t a = args.RawWord();
  const uint32_t b = args.RawWord();
  view_control::kMotionParamBlock->reticle_sprite_a = a;
  view_control::kMotionParamBlock->reticle_sprite_b = b;
  return args.next();
}

// The counterpart of ApplyFollowPresetA: it writes the same five fields, but from the block's
// second pitch and distance and with other pitch limits. The block must be filled before this
// runs.
void ApplySecondMotionParams(uint32_t record) {
  vdk::guest::Enter<"ApplySecondMotionParams">();
  const follow::Controller controller(record);
  const auto params = view_control::kMotionParamBlock;
  controller->base_pitch = params->base_pitch_b;
  controller->lowest_pitch = *image::kImageFloat12D04;
  controller->highest_pitch = *image::kImageFloatF400;
  controller->nominal_distance = params->nominal_distance_b;
  controller->distance = params->nominal_distance_b;
}

// An object without a record (or a record no set-up gave a subject position) answers 0.
uint32_t FuncMotionAimDistance(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncMotionAimDistance">();
  // The target comes from the call's own index and no argument is consumed, which is why the
  // cursor is returned unchanged at the end.
  const uint32_t target = builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
  const follow::Controller controller(LocateFollowController(target));
  float distance = 0.0f;
  if (controller.address() != 0 && controller->subject_position != 0) {
    // The field holds an address, not a copy, so the distance uses whatever position is stored
    // there at the time of the call.
    const vdk::GuestPtr<Vector3> subject(controller->subject_position);
    const float dx = controller->aim_point.x - subject->x;
    const float dy = controller->aim_point.y - subject->y;
    const float dz = controller->aim_point.z - subject->z;
    // This is the straight-line length of the difference: offsets of 3, 4 and 12 sum to 169 when
    // squared and give 13. The nesting fixes the order of rounding, so regrouping the terms could
    // change the last bits.
    distance = std::sqrt(
        vdk::ppc::MultiplyAddSingle(dz, dz, vdk::ppc::MultiplyAddSingle(dy, dy, dx * dx)));
  }
  // The result is stored on every path, so a script reads 0 and not a stale value when there is no
  // controller.
  queries::StoreFloat(result, distance);
  return first;
}

// The vector address is read only when set is 1, so other values of set may come without a valid
// vector.
void SetRecordVectorA(uint32_t record, uint32_t scope, uint32_t set, uint32_t vector) {
  vdk::guest::Enter<"SetRecordVectorA">();
  if (set == 1) {
    const auto to = follow::StateRecordRef(record)
                        .Field(&engine::objects::ObjectStateRecord::vector_28)
                        .As<vdk::be_u32>();
    // The components are moved as raw words, which keeps their bit patterns exact.
    for (uint32_t i = 0; i < 3; ++i)
      to[i] = uint32_t{vdk::guest::At<vdk::be_u32>(vector + 4 * i)};
  }
  // The flag update runs whether or not the vector was written, and set is passed on to it
  // unchanged.
  follow::UpdateStateFlags(record, follow::FlagWord::kB, scope, set, 0x1000);
}

}  // namespace tavo::script::vectors
