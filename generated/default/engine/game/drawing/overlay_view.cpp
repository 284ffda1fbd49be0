// The overlay pass of a view slot: its second render view, drawn after the scene views with the
// overlay scene, the letterbox bars, the screen-space effects, the front-end pages and menus, the
// full-screen tint and the on-screen statistics. Activation failures are reported and the pass
// goes on.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/particles/screen/screen_api.h"
#include "engine/game/drawing/letterbox_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/drawing/view_drawing_internal.h"
#include "engine/scene/scene_drawing_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/ui/ui_api.h"
#include "image_constants.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::game {
namespace {

inline constexpr uint32_t kFullScreenSlot = 4;
// The value the overlay view's culling state is built with: the image's far distance (the pass
// culls nothing by distance).
inline constexpr auto kOverlayCullValue = image::kFarDistance;

}  // namespace

void DrawOverlayView(uint32_t slot) {
  vdk::guest::Enter(kDrawOverlayView);
  if (slot >= kViewSlotCount) return;
  const int16_t group = ViewGroup();
  const int16_t id = OverlayViewId(slot);
  const uint32_t record = OverlayViewRecord(slot);
  const uint32_t scene_view = SceneViewRecord(slot);

  render::context::kResetDrawLists();
  render::spatial::kUpdateViewCullingState(render::spatial::ViewPtr{record}, *kOverlayCullValue);
  vdk::guest::StackLocal<vdk::be_u32> output;
  if (render::core::kActivateRenderView(group, id, record, output.address()) == 0) {
    ReportViewError(kErrorViewActivation);
  }
  scene::kDrawMarkedNodes(record, SceneDrawingWord());
  if (*kLetterboxRate != 0) {
    render::passes::kDrawLetterboxBars(record, kLetterboxRectangle->y, kLetterboxRectangle->height);
  }
  effects::particles::kRunScreenEffectPassA(record);
  effects::particles::kDrawScreenRectList(record);
  if (*kFrontEndScreenFlag != 0) frontend::ui::kDrawFrontEndPages(scene_view);
  frontend::menus::kUpdateSavingNotice();
  frontend::menus::kUpdateSaveMessages();
  if (slot == kFullScreenSlot && *kFullScreenTintFlag != 0) {
    render::scene_driver::kDrawFullScreenTint(scene_view);
  }
  render::context::kFlushDrawLists();
  if (render::core::kDeactivateRenderViewGroup(group, id) == 0) {
    ReportViewError(kErrorViewDeactivation);
  }
  render::passes::kDrawScreenFade(record);
}
VDK_GUEST_FUNCTION(kDrawOverlayView, DrawOverlayView);

}  // namespace tavo::engine::game
