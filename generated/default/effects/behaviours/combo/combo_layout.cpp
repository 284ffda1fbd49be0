// The combo window's layout: the image's layout at its reference size scaled to a panel width
// (horizontally by width / the panel texture's u-end, vertically also by the render view group's
// ratio) into the digit slots, the row offsets, the panel, label and digit sizes.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "effects/behaviours/combo/combo_api.h"
#include "effects/behaviours/combo/combo_internal.h"
#include "effects/behaviours/combo/combo_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"

namespace tavo::effects::behaviours {
namespace {

// The group's second header word over its first, 1.0 when the first is 0. A group that does not
// exist leaves the zero-filled copy, so it reads as 1.0 too.
float ViewGroupRatio() {
  vdk::guest::StackLocal<render::core::RenderViewGroupHeader> group;
  render::core::kCopyRenderViewGroup(static_cast<int16_t>(*engine::game::kGaugeViewGroup),
                                     group.address());
  const auto w0 = static_cast<float>(static_cast<uint32_t>(group->height));
  const auto w1 = static_cast<float>(static_cast<uint32_t>(group->width));
  if (w0 == *image::kZero) return *image::kOne;
  return w1 / w0;
}

}  // namespace

void ComputeComboLayout(uint32_t /*object*/, float width) {
  vdk::guest::Enter(kComputeComboLayout);
  const float ratio = ViewGroupRatio();
  const ComboTextureRect& panel = kComboLabelTextureRects[0];
  const ComboTextureRect& label = kComboLabelTextureRects[1];
  const ComboLayoutSource& source = *kComboLayoutSource;
  const float s = width / panel.u_end;
  const float t = ratio * s;

  for (int32_t k = 0; k < static_cast<int32_t>(kComboDigitSlots); ++k) {
    kComboDigitOffsets[k].x = source.slot_offsets[k].x * s;
    kComboDigitOffsets[k].y = source.slot_offsets[k].y * t;
  }
  const float label_x = s * label.u_start;
  const float hidden_y = (label.v_start - *kComboHiddenRowLift) * t;
  ComboRowOffsets& rows = *kComboRowOffsets;
  rows.hidden.x = label_x;
  rows.hidden.y = hidden_y;
  rows.shown.x = label_x;
  rows.shown.y = t * (label.v_start - *kComboShownRowLift);
  rows.current.x = label_x;
  rows.current.y = hidden_y;
  *kComboPanelWidth = width;
  *kComboPanelHeight = (panel.v_end - panel.v_start) * t;
  kComboLabelSize->x = (label.u_end - label.u_start) * s;
  kComboLabelSize->y = (label.v_end - label.v_start) * t;
  *kComboLayoutWidth = width;
  *kComboLayoutUnit = s;
  kComboDigitSize[0].x = source.digit_size[0].x * s;
  kComboDigitSize[0].y = source.digit_size[0].y * t;
  kComboDigitSize[1].x = s * source.digit_size[1].x;
  kComboDigitSize[1].y = t * source.digit_size[1].y;
}
VDK_GUEST_FUNCTION(kComputeComboLayout, ComputeComboLayout);

}  // namespace tavo::effects::behaviours
