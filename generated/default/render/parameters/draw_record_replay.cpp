// The replays of a period's draw records: the period's records in the order they were recorded,
// each with its render states restored and its drawable prepared, handed to the renderer's record
// callback when its group is the replay's; and the snapshot of the tracked render states.
#include <vdk/guest/guest.h>

#include "render/parameters/draw_records_api.h"
#include "render/parameters/parameters_records.h"
#include "resource/level/level_api.h"

namespace tavo::render::parameters {
namespace {

inline constexpr vdk::guest::Method<2, uint32_t(uint32_t self)> kDrawableFlags;
inline constexpr vdk::guest::Method<6, void(uint32_t self, uint32_t option, uint32_t one)>
    kPrepareDrawable;

struct ReplayOption {
  vdk::be_u32 kind;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(ReplayOption, 8);

}  // namespace

void ReplayDrawRecords(uint32_t array, uint32_t count, uint32_t callbacks, uint32_t selector) {
  vdk::guest::Enter<"ReplayDrawRecords">();
  const auto globals = kDrawRecordGlobals;
  if (globals->in_use == 0) return;
  SnapshotRenderStates(1);
  vdk::guest::StackLocal<ReplayOption> option;
  option->kind = kReplayOption;
  option->value = 0;
  const uint32_t draw = vdk::guest::At<vdk::be_u32>(callbacks);
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<DrawRecord> record{array + i * static_cast<uint32_t>(sizeof(DrawRecord))};
    // The period's records are a prefix of the array.
    if (record->stamp != globals->frame_stamp) break;
    const uint32_t drawable = record->drawable;
    if ((kDrawableFlags(drawable) & kDrawableReplayed) == 0) continue;
    ApplyDrawRecordStates(record.address());
    option->value = 0;
    kPrepareDrawable(drawable, option.address(), 1);
    const bool second_group = record->replay_group != 0;
    if (second_group == (selector != 0)) {
      vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(draw, record.address(), 1);
    }
  }
  if (globals->split_flagged_record_count != 0) {
    globals->split_flagged_frame_count = globals->split_flagged_frame_count + 1;
  }
}

void ApplyDrawRecordStates(uint32_t record) {
  vdk::guest::Enter<"ApplyDrawRecordStates">();
  const vdk::GuestPtr<DrawRecord> r{record};
  for (uint32_t k = 0; k < kDrawRecordStateCount; ++k) {
    resource::level::ApplyRenderStatePair(vdk::guest::AddressOf(&r->states[k]));
  }
}

void SnapshotRenderStates(uint32_t capture) {
  vdk::guest::Enter<"SnapshotRenderStates">();
  const auto globals = kDrawRecordGlobals;
  if ((globals->snapshot_guard & 1) == 0) {
    globals->snapshot_guard = globals->snapshot_guard | 1;
    for (uint32_t k = 0; k < kTrackedRenderStateCount; ++k) {
      globals->tracked_states[k].id = kTrackedRenderStateIds[k];
      globals->tracked_states[k].value = 0;
    }
  }
  for (uint32_t k = 0; k < kTrackedRenderStateCount; ++k) {
    const uint32_t pair = vdk::guest::AddressOf(&globals->tracked_states[k]);
    if ((capture & 0xFF) != 0) {
      resource::level::CaptureRenderStatePair(pair);
    } else {
      resource::level::ApplyRenderStatePair(pair);
    }
  }
}

}  // namespace tavo::render::parameters
