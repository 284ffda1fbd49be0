// The fatal-error loop, the full-screen quad over the full-screen view, and three entries only
// the console image's pointers reach.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/trap.h>

#include "engine/game/drawing/view_drawing_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loading_frames_internal.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {
namespace {

inline constexpr uint32_t kAcknowledgePolls = 20;
inline constexpr uint32_t kAcknowledgePollMs = 10;
inline constexpr uint32_t kFatalFramePeriodMs = 300;

// The primary view record of the full-screen slot.
inline constexpr uint32_t kFullScreenViewRecord =
    EngineStateFieldAddress(offsetof(EngineStateBlock, primary_views)) + 4 * kViewRecordCopyBytes;
static_assert(kFullScreenViewRecord == kEngineStateAddress + 0x2B4);

// Stores the image float's word at the address (the value is only moved).
void StoreImageFloat(uint32_t address, vdk::GuestPtr<vdk::be_f32> constant) {
  *vdk::GuestPtr<vdk::be_u32>{address} = *constant.As<vdk::be_u32>();
}

}  // namespace

// The renderer side answers the request word with 2 when it has taken note; after 20 polls the
// loop starts anyway. Then each pass pushes one more sound pause (the count only grows), keeps the
// sound engine's frame going and presents a frame about every 300 ms. There is no way back.
void RunFatalErrorLoop(uint32_t /*message*/) {
  vdk::guest::Enter(kRunFatalErrorLoop);
  *kEndOfFrameRequest = kEndOfFrameRequested;
  for (uint32_t poll = 0; poll < kAcknowledgePolls; ++poll) {
    EngineThreadSleep(kAcknowledgePollMs);
    if (*kEndOfFrameRequest == kEndOfFrameNoted) break;
  }
  for (;;) {
    kApplyMainViewGroup();
    sound::api::kPushSoundPause();
    sound::api::kUpdateSoundEngine();
    EngineThreadSleep(kFatalFramePeriodMs);
    render::core::kFinishFrame();
  }
}
VDK_GUEST_FUNCTION(kRunFatalErrorLoop, RunFatalErrorLoop);

// A quad from (c0, c0, c0) to (K, K, c0) over the full-screen view at the image's quad alpha.
void DrawFullScreenQuad(uint32_t /*unused_a*/, uint32_t /*unused_b*/, uint32_t overlay) {
  vdk::guest::Enter(kDrawFullScreenQuad);
  *kFullScreenQuadBusy = 1;
  vdk::guest::StackLocal<transform::Vector3> first;
  vdk::guest::StackLocal<transform::Vector3> second;
  const uint32_t a = first.address();
  const uint32_t b = second.address();
  StoreImageFloat(a + offsetof(transform::Vector3, x), image::kZero);
  StoreImageFloat(a + offsetof(transform::Vector3, y), image::kZero);
  StoreImageFloat(a + offsetof(transform::Vector3, z), image::kZero);
  StoreImageFloat(b + offsetof(transform::Vector3, x), image::kImageFloat5DC0);
  StoreImageFloat(b + offsetof(transform::Vector3, y), image::kImageFloat5DC0);
  StoreImageFloat(b + offsetof(transform::Vector3, z), image::kZero);
  render::passes::kDrawScreenOverlay(a, b, overlay,
                                     kFullScreenViewRecord, *image::kImageFloat913C);
  *kFullScreenQuadBusy = 0;
}
VDK_GUEST_FUNCTION(kDrawFullScreenQuad, DrawFullScreenQuad);

uint32_t GetRecordWord4(uint32_t record) {
  vdk::guest::Enter(kGetRecordWord4);
  return *vdk::GuestPtr<vdk::be_u32>{record + 4};
}
VDK_GUEST_FUNCTION(kGetRecordWord4, GetRecordWord4);

void EmptyFrameEntry() { vdk::guest::Enter(kEmptyFrameEntry); }
VDK_GUEST_FUNCTION(kEmptyFrameEntry, EmptyFrameEntry);

void TrapEntry() {
  vdk::guest::Enter(kTrapEntry);
  vdk::guest::Trap(vdk::trap::kDebugBreak);
}
VDK_GUEST_FUNCTION(kTrapEntry, TrapEntry);

}  // namespace tavo::engine::game
