// The material clock and the animation of a material: its stages' texture-coordinate motion and
// its frame animation, once per clock tick, and the conversion of stage motion between the units
// designers give it in and the units the animation uses.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/materials/material_animation_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;
using FramePtr = vdk::GuestPtr<MaterialFrame>;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

template <typename T>
uint32_t Address(const vdk::be_ptr<T>& field) {
  return field.get().address();
}

// A cosine and sine pair.
struct Turn {
  float c, s;
};

// (c, s) turned by the step (a, b): (a c - b s, b c + a s), the cross products rounded first.
Turn Multiply(Turn r, Turn step) {
  const float bs = step.s * r.s;
  const float as = step.c * r.s;
  return {Fmsub(step.c, r.c, bs), Fmadd(step.s, r.c, as)};
}

// The rotation of n clock steps: the single and double steps as kept, the identity for 0, else
// the double step floor(n / 2) times and the single step once more for an odd n.
Turn StepRotation(const MaterialStage& stage, uint32_t n) {
  const Turn single{stage.rot_step_cos, stage.rot_step_sin};
  const Turn twice{stage.rot_double_step_cos, stage.rot_double_step_sin};
  if (n == 1) return single;
  if (n == 2) return twice;
  Turn r{*image::kOne, *image::kZero};
  if (n >= 3) {
    for (uint32_t k = 0; k < n / 2; ++k) r = Multiply(r, twice);
    if ((n & 1) != 0) r = Multiply(r, single);
  }
  return r;
}

// The frame after a frame, the head after the last one.
uint32_t NextFrameOrHead(uint32_t frame, uint32_t head) {
  const uint32_t next = Address(FramePtr(frame)->next);
  return next != 0 ? next : head;
}

// The frames follow the sequence time line: from the head, each frame whose (scaled) duration
// has passed since the sequence time is stepped over. A frame of no positive duration, or one
// that no longer moves the sequence time, ends the walk on it.
uint32_t AdvanceSequencedFrame(uint32_t head, float now) {
  const float time_scale = kMaterialAnimationWords->sequence_time_scale;
  const float rate = *kAnimationRateFactor;
  uint32_t frame = head;
  float d = (FramePtr(frame)->duration * time_scale) * rate;
  for (uint32_t steps = 0; now - *kSequenceTime > d && steps < kMaxFrameCatchUpSteps; ++steps) {
    const float start = *kSequenceTime;
    const float moved = start + d;
    if (!(d > 0.0f) || moved == start) break;
    *kSequenceTime = moved;
    uint32_t next = Address(FramePtr(frame)->next);
    if (next == 0) {
      if (*kSequenceHoldLast != 0) {
        *kSequenceEnded = 1;
        break;
      }
      next = head;
    }
    frame = next;
    d = ((FramePtr(frame)->duration * time_scale) * rate) * kSequenceAdvanceFactor;
  }
  return frame;
}

// The material's own time line: the current frame steps on while its duration has passed since
// the material's frame time, wrapping to the head. Past the clock limit every listed material's
// time line restarts first. The same ends as the sequenced walk.
uint32_t AdvanceOwnFrame(const MaterialPtr& m, uint32_t frame, uint32_t head) {
  if (!(FramePtr(frame)->duration > *image::kZero)) return frame;
  const float rate = *kAnimationRateFactor;
  float d = rate * FramePtr(frame)->duration;
  if (kMaterialClock->time > kMaterialClockLimit) ResetAnimatedMaterialClocks();
  const float now = kMaterialClock->time;
  for (uint32_t steps = 0; now - m->frame_time > d && steps < kMaxFrameCatchUpSteps; ++steps) {
    const float start = m->frame_time;
    const float moved = start + d;
    if (!(d > 0.0f) || moved == start) break;
    m->frame_time = moved;
    frame = NextFrameOrHead(frame, head);
    d = rate * FramePtr(frame)->duration;
  }
  return frame;
}

// The designer's U (or V) value into the stage: a speed per clock unit with its scroll flag, or a
// static offset; zero leaves the fields alone.
void ApplyMotion(MaterialStage& stage, float value, int32_t animated, uint8_t scroll_flag,
                 vdk::be_f32& motion, vdk::be_f32& offset) {
  if (value == *image::kZero) return;
  if (animated != 0) {
    value = (value / *kAnimationRateFactor) * kSpeedInputScale;
    stage.motion_flags = static_cast<uint8_t>(stage.motion_flags | scroll_flag);
  } else {
    stage.motion_flags = static_cast<uint8_t>(stage.motion_flags | kStageCoordinateMotion);
  }
  offset = value;
  motion = value;
}

float Sine(float t) {
  return static_cast<float>(std::sin(static_cast<double>(t)));
}
float Cosine(float t) {
  return static_cast<float>(std::cos(static_cast<double>(t)));
}

// Steps 3 to 5 of the designer conversion: both motions and the rotation.
void ApplyMotionSettings(MaterialStage& stage, float angle, float u, float v, int32_t u_animated,
                         int32_t v_animated, int32_t rotation_animated) {
  ApplyMotion(stage, u, u_animated, kStageScrollU, stage.u_motion, stage.u_offset);
  ApplyMotion(stage, v, v_animated, kStageScrollV, stage.v_motion, stage.v_offset);
  if (angle == *image::kZero) return;
  float t = angle * kAngleInputScale;
  stage.rot_step_sin = Sine(t);
  if (stage.rot_step_sin == *image::kZero) return;
  if (rotation_animated != 0) {
    t = (t / *kAnimationRateFactor) * kSpeedInputScale;
    stage.rot_cos = *image::kOne;
    stage.rot_sin = *image::kZero;
    stage.rot_step_cos = Cosine(t);
    stage.rot_step_sin = Sine(t);
    const float t2 = t * *image::kTwo;
    stage.rot_double_step_cos = Cosine(t2);
    stage.rot_double_step_sin = Sine(t2);
    stage.motion_flags = static_cast<uint8_t>(stage.motion_flags | kStageRotates);
  } else {
    stage.rot_step_cos = Cosine(t);
    stage.rot_cos = stage.rot_step_cos;
    stage.rot_sin = stage.rot_step_sin;
    stage.motion_flags = static_cast<uint8_t>(stage.motion_flags | kStageCoordinateMotion);
  }
}

void ApplyScale(MaterialStage& stage, float scale, vdk::be_f32& field) {
  if (scale == *image::kZero || scale == *image::kOne) {
    field = *image::kOne;
  } else {
    field = scale;
    stage.motion_flags = static_cast<uint8_t>(stage.motion_flags | kStageScaled);
  }
}

// The signed angle of a cosine and sine pair.
float SignedAngle(const MaterialStage& stage) {
  const float a = static_cast<float>(std::acos(static_cast<double>(stage.rot_step_cos)));
  return stage.rot_step_sin < *image::kZero ? -a : a;
}

}  // namespace

// Also ReportFrameTime.
void AdvanceMaterialClock(float step) {
  vdk::guest::Enter(kAdvanceMaterialClock);
  MaterialClock& clock = *kMaterialClock;
  clock.time = clock.time + step;
  *kMaterialClockStep = step;
  clock.ticks = clock.ticks + 1;
}
VDK_GUEST_FUNCTION(kAdvanceMaterialClock, AdvanceMaterialClock);

void ResetMaterialClock() {
  vdk::guest::Enter<"ResetMaterialClock">();
  kMaterialClock->time = *image::kZero;
  kMaterialClock->ticks = 0;
}

// Null entries of the list are passed over; at most kMaxAnimatedMaterials are restarted.
void ResetAnimatedMaterialClocks() {
  vdk::guest::Enter<"ResetAnimatedMaterialClocks">();
  kMaterialClock->time = *image::kZero;
  const MaterialAnimationWords& words = *kMaterialAnimationWords;
  const uint32_t list = words.animated_materials;
  const uint32_t count = words.animated_material_count;
  if (list == 0) return;
  for (uint32_t i = 0; i < count && i < kMaxAnimatedMaterials; ++i) {
    const uint32_t material = vdk::guest::At<vdk::be_u32>(list + 4 * i);
    if (material != 0) MaterialPtr(material)->frame_time = *image::kZero;
  }
}

// Also AnimateMaterialStage. A step that rounds to more than kMaxRotationSteps whole steps (a
// negative or not-a-number clock step) leaves the rotation as it is.
void AnimateStageTexCoords(uint32_t stage_address) {
  vdk::guest::Enter<"AnimateStageTexCoords">();
  MaterialStage& stage = *vdk::GuestPtr<MaterialStage>(stage_address);
  const float step = *kMaterialClockStep;
  const uint8_t flags = stage.motion_flags;
  if ((flags & kStageScrollU) != 0) stage.u_offset = Fmadd(stage.u_motion, step, stage.u_offset);
  if ((flags & kStageScrollV) != 0) stage.v_offset = Fmadd(stage.v_motion, step, stage.v_offset);
  if ((flags & kStageRotates) != 0) {
    const uint32_t n =
        static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(step + *image::kHalf));
    if (n > kMaxRotationSteps) return;
    const Turn r = StepRotation(stage, n);
    const float rot_sin = stage.rot_sin;
    const float rot_cos = stage.rot_cos;
    stage.rot_sin = Fmadd(rot_sin, r.c, rot_cos * r.s);
    stage.rot_cos = Fmsub(rot_cos, r.c, rot_sin * r.s);
  }
}

// Also AnimateMaterialStagesAlt: stage 0, then each next stage while the one just animated has
// its chain bit, never past the last stage.
void AnimateMaterialStages(uint32_t material) {
  vdk::guest::Enter<"AnimateMaterialStages">();
  const MaterialPtr m(material);
  for (uint32_t s = 0; s < kMaterialStageCount; ++s) {
    AnimateStageTexCoords(vdk::guest::AddressOf(&m->stages[s]));
    if ((m->stages[s].motion_flags & kStageChainNext) == 0) break;
  }
}

// Also AdvanceMaterialAnimation. A frame list that is empty although the count says otherwise
// shows nothing; a current frame of 0 starts from the head.
void UpdateMaterialAnimation(uint32_t material) {
  vdk::guest::Enter(kUpdateMaterialAnimation);
  if (*engine::game::kPauseByte != 0 || *engine::game::kScriptPauseFlag != 0) return;
  const MaterialPtr m(material);
  const bool sequenced = *kSequencedAnimation != 0;
  if (m->last_update_tick != kMaterialClock->ticks) {
    AnimateMaterialStages(material);
    const uint32_t head = Address(m->frame_list);
    if (Address(m->stages[0].texture) != 0 && m->frame_count >= 2 &&
        !kMaterialFlag1.Get(m->option_flags) && head != 0) {
      *kSequenceEnded = 0;
      uint32_t frame;
      if (sequenced) {
        frame = AdvanceSequencedFrame(head, kMaterialClock->time);
      } else {
        frame = Address(m->current_frame);
        if (frame == 0) frame = head;
        frame = AdvanceOwnFrame(m, frame, head);
      }
      m->current_frame = FramePtr(frame);
      SetMaterialTexture(material, Address(FramePtr(frame)->texture));
    }
  }
  if (!sequenced) m->last_update_tick = kMaterialClock->ticks;
}
VDK_GUEST_FUNCTION(kUpdateMaterialAnimation, UpdateMaterialAnimation);

uint32_t SetMaterialStageMotionSettings(uint32_t material, int32_t stage, uint8_t option,
                                        float u_scale, float v_scale, float angle, float u,
                                        float v, int32_t u_animated, int32_t v_animated,
                                        int32_t rotation_animated) {
  vdk::guest::Enter<"SetMaterialStageMotionSettings">();
  if (stage < 0 || stage >= static_cast<int32_t>(kMaterialStageCount)) return 0;
  MaterialStage& s = MaterialPtr(material)->stages[stage];
  s.stage_option = option;
  ApplyMotionSettings(s, angle, u, v, u_animated, v_animated, rotation_animated);
  ApplyScale(s, u_scale, s.u_scale);
  ApplyScale(s, v_scale, s.v_scale);
  return 1;
}

// A stage outside 0..3 writes nothing.
void GetMaterialStageMotionSettings(uint32_t material, int32_t stage, uint32_t u_scale_out,
                                    uint32_t v_scale_out, uint32_t rotation_animated_out,
                                    uint32_t angle_out, uint32_t u_animated_out,
                                    uint32_t v_animated_out, uint32_t u_out, uint32_t v_out) {
  vdk::guest::Enter<"GetMaterialStageMotionSettings">();
  if (stage < 0 || stage >= static_cast<int32_t>(kMaterialStageCount)) return;
  const MaterialStage& s = MaterialPtr(material)->stages[stage];
  const uint8_t flags = s.motion_flags;
  vdk::guest::At<vdk::be_f32>(u_scale_out) = s.u_scale;
  vdk::guest::At<vdk::be_f32>(v_scale_out) = s.v_scale;
  vdk::guest::At<vdk::be_u32>(rotation_animated_out) = (flags & kStageRotates) != 0 ? 1 : 0;
  float angle = *image::kZero;
  if ((flags & kStageRotates) != 0) {
    angle = (SignedAngle(s) * *kAnimationRateFactor) * kAnimatedAngleOutputScale;
  } else if ((flags & kStageCoordinateMotion) != 0) {
    angle = SignedAngle(s) * kStaticAngleOutputScale;
  }
  vdk::guest::At<vdk::be_f32>(angle_out) = angle;
  const auto report = [&](uint8_t flag, const vdk::be_f32& motion, uint32_t animated_out,
                          uint32_t value_out) {
    if ((flags & flag) != 0) {
      vdk::guest::At<vdk::be_u32>(animated_out) = 1;
      vdk::guest::At<vdk::be_f32>(value_out) =
          (motion * *kAnimationRateFactor) * kSpeedOutputScale;
    } else {
      vdk::guest::At<vdk::be_u32>(animated_out) = 0;
      vdk::guest::At<vdk::be_f32>(value_out) = motion;
    }
  };
  report(kStageScrollU, s.u_motion, u_animated_out, u_out);
  report(kStageScrollV, s.v_motion, v_animated_out, v_out);
}

// The designer values level loading leaves in the stage fields, converted in place, stage 0 and
// each chained stage after it, at most the four stages. Scales and the option are kept.
void ConvertLoadedMaterialMotion(uint32_t material) {
  vdk::guest::Enter<"ConvertLoadedMaterialMotion">();
  const MaterialPtr m(material);
  for (uint32_t k = 0; k < kMaterialStageCount; ++k) {
    MaterialStage& s = m->stages[k];
    const float u = s.u_motion;
    const float v = s.v_motion;
    const int32_t u_animated = vdk::ppc::ConvertToInt32TowardZero(s.u_offset);
    const int32_t v_animated = vdk::ppc::ConvertToInt32TowardZero(s.v_offset);
    const int32_t rotation_animated = vdk::ppc::ConvertToInt32TowardZero(s.rot_step_cos);
    const float angle = s.rot_step_sin;
    s.u_motion = *image::kZero;
    s.v_motion = *image::kZero;
    s.u_offset = *image::kZero;
    s.v_offset = *image::kZero;
    s.rot_step_sin = *image::kZero;
    s.rot_step_cos = *image::kOne;
    ApplyMotionSettings(s, angle, u, v, u_animated, v_animated, rotation_animated);
    if ((s.motion_flags & kStageChainNext) == 0) break;
  }
}

// Mode 0 clears the scroll and motion bits, 1 the motion bit, 2 the scroll bits, 3 and more
// nothing; a non-zero mode changes nothing while both stage-0 motions are zero. No bit is set.
void RestrictMaterialUvMotion(uint32_t material, uint32_t mode) {
  vdk::guest::Enter(kRestrictMaterialUvMotion);
  MaterialStage& s = MaterialPtr(material)->stages[0];
  if (mode != 0 && s.u_motion == *image::kZero && s.v_motion == *image::kZero) return;
  uint8_t clear = 0;
  if (mode == 0) clear = kStageScrollU | kStageScrollV | kStageCoordinateMotion;
  if (mode == 1) clear = kStageCoordinateMotion;
  if (mode == 2) clear = kStageScrollU | kStageScrollV;
  s.motion_flags = static_cast<uint8_t>(s.motion_flags & ~clear);
}
VDK_GUEST_FUNCTION(kRestrictMaterialUvMotion, RestrictMaterialUvMotion);

}  // namespace tavo::render::geometry
