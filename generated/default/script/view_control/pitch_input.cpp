// The pitch step of dispatcher A: input D accumulated into the pitch offset (linearly in the free
// mode, squared beyond a dead band in the subject mode), the pitch kept between the record's
// lowest and highest angle, a recentre on request, and no raising input while the overhead probe
// found something above the driven object.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "script/view_control/motion_step_a_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {

namespace {

// A float's magnitude is non-zero (a negative zero counts as zero).
bool NonZeroMagnitude(float value) {
  return (std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu) != 0;
}

bool SomethingOverhead(MotionRecordRef record) {
  const Vector3& hit = record->overhead_hit;
  return NonZeroMagnitude(hit.x) || NonZeroMagnitude(hit.y) || NonZeroMagnitude(hit.z);
}

// The signed byte the recentre slot addresses; 0 for a slot nothing was bound to.
int8_t RecentreRequest(MotionRecordRef record) {
  const uint32_t address = record->variable_slots[kSlotRecentre];
  if (address == 0) return 0;
  return vdk::guest::At<vdk::be_s8>(address);
}

float FrameStep() {
  return static_cast<float>(uint32_t{*engine::game::kFrameTimeCount});
}

// The change subtracted from the pitch offset for input D.
float PitchChange(MotionRecordRef record, int32_t d) {
  if (record->free_mode != 0) {
    const float rate = FrameStep() / kMotionParamBlock->pitch_rate_divisor;
    return -(rate * static_cast<float>(d));
  }
  const int32_t shifted = d >= 0 ? d - kPitchInputDeadBand : d + kPitchInputDeadBand;
  const float x = static_cast<float>(shifted) * FrameStep();
  const float q = static_cast<float>(double{*kPitchInputGain} * static_cast<double>(x));
  return d >= 0 ? q * q : -(q * q);
}

}  // namespace

void UpdatePitchFromInput(uint32_t record_address) {
  vdk::guest::Enter<"UpdatePitchFromInput">();
  const MotionRecordRef record(record_address);
  const int8_t request = RecentreRequest(record);
  const int32_t d = kMotionGlobals->input_d;

  bool adjust = false;
  if (kMotionGlobals->input_d_active != 0) adjust = d <= 0 || !SomethingOverhead(record);
  if (request != 0) {
    *record.Field(&ViewMotionRecord::published_pitch).As<vdk::be_u32>() =
        uint32_t{*record.Field(&ViewMotionRecord::base_pitch).As<vdk::be_u32>()};
    *record.Field(&ViewMotionRecord::pitch).As<vdk::be_u32>() =
        uint32_t{*record.Field(&ViewMotionRecord::base_pitch).As<vdk::be_u32>()};
    *record.Field(&ViewMotionRecord::pitch_offset).As<vdk::be_u32>() =
        uint32_t{*image::kZero.As<vdk::be_u32>()};
  } else if (adjust) {
    const float offset = record->pitch_offset - PitchChange(record, d);
    const float pitch = offset + record->base_pitch;
    record->pitch_offset = offset;
    record->pitch = pitch;
    // Clamp: the limit is stored as it is, and the offset starts the next step from it.
    vdk::GuestPtr<vdk::be_f32> limit;
    if (pitch > record->highest_pitch) {
      limit = record.Field(&ViewMotionRecord::highest_pitch);
    } else if (pitch < record->lowest_pitch) {
      limit = record.Field(&ViewMotionRecord::lowest_pitch);
    }
    if (limit.address() != 0) {
      *record.Field(&ViewMotionRecord::pitch).As<vdk::be_u32>() = uint32_t{*limit.As<vdk::be_u32>()};
      record->pitch_offset = float{*limit} - record->base_pitch;
    }
  }
  record->last_input_d = d;
}

}  // namespace tavo::script::view_control
