// Split-screen layout and player views: one parameter group of one view, the grid layout of the
// player slots (stretched cells, or square cells centred; the inset variant), the view count and
// columns, and the player object each view's camera follows.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/views/player_views_records.h"
#include "engine/game/views/view_slots_internal.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "motion/animation/view_slots/view_slots_records.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"

namespace tavo::engine::game {
namespace {

using render::core::CameraPtr;
using render::core::RenderView;
using render::core::RenderViewGroupHeader;

// The full screen in percent, from the image.
inline constexpr auto kFullScreenPercent = image::kImageFloat5DC0;
inline constexpr int32_t kPercent = 100;
inline constexpr int32_t kPerMille = 1000;
// The inset: view 1's primary view, a quarter size, placed at (0, 360).
inline constexpr int32_t kInsetPercent = 25;
inline constexpr int32_t kInsetY = 360;

// The low 32 bits of the signed product, divided toward zero.
int32_t ScaledPosition(int32_t value, uint32_t size, int32_t divisor) {
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(value) * size);
  return product / divisor;
}

// A float percentage truncated toward zero to an integer, kept as 16 bits.
uint16_t CellSize(float percent, uint32_t parts) {
  return static_cast<uint16_t>(
      vdk::ppc::ConvertToInt32TowardZero(percent / static_cast<float>(parts)));
}

void SetSize(uint32_t slot, uint32_t selector, int32_t width, int32_t height) {
  kSetViewParameter(slot, selector, kViewSizeMode, width, height, 0, 0, 0, 0, 0, 0);
}
void SetPlace(uint32_t slot, uint32_t selector, uint32_t mode, int32_t x, int32_t y) {
  kSetViewParameter(slot, selector, mode, 0, 0, 0, 0, 0, 0, x, y);
}

bool InsetOn() { return *kInsetFlag != 0u; }

// The camera object of the view slot follows the handle: node -> game object -> state record ->
// its current state block's target node. Any missing link: nothing.
void SetFollowTarget(uint32_t view, uint32_t handle) {
  const uint32_t node = motion::animation::kGetViewSlotObject(view);
  if (node == 0) return;
  const uint32_t object = vdk::GuestPtr<scene::SceneNode>(node)->owner;
  if (object == 0) return;
  const uint32_t state = vdk::GuestPtr<objects::GameObject>(object)->object_state;
  if (state == 0) return;
  const uint32_t block = vdk::GuestPtr<objects::ObjectStateRecord>(state)->current_block;
  if (block == 0) return;
  vdk::GuestPtr<objects::ObjectStateBlock>(block)->target_node = handle;
}

}  // namespace

void SetViewParameter(uint32_t slot_word, uint32_t selector, uint32_t mode, int32_t v1, int32_t v2,
                      int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7, int32_t v8) {
  vdk::guest::Enter(kSetViewParameter);
  const uint32_t slot = slot_word & 0xFF;
  if (slot >= kViewSlotCount) return;
  motion::animation::kApplyViewSlotCamera(slot);
  const views::SlotView view = views::ChosenView(slot, selector);
  const uint32_t camera = views::CameraOfView(view.id);
  if (camera == 0) return;
  const int16_t group = views::MainGroup();
  render::core::kCopyRenderView(group, view.id, view.record);
  const vdk::GuestPtr<RenderView> record{view.record};
  switch (mode) {
    case kViewSizeMode:
      record->width_percent = static_cast<uint32_t>(v1);
      record->height_percent = static_cast<uint32_t>(v2);
      break;
    case kViewThousandthsMode:
      record->inner_top_thousandths = static_cast<uint32_t>(v3);
      record->inner_left_thousandths = static_cast<uint32_t>(v4);
      record->inner_bottom_thousandths = static_cast<uint32_t>(v5);
      record->inner_right_thousandths = static_cast<uint32_t>(v6);
      break;
    case kViewPositionMode:
      record->origin_x = v7;
      record->origin_y = v8;
      break;
    case kViewPositionPerMilleMode:
      record->origin_x = ScaledPosition(v7, record->width, kPerMille);
      record->origin_y = ScaledPosition(v8, record->height, kPerMille);
      break;
    case kViewPositionPercentMode: {
      vdk::guest::StackLocal<RenderViewGroupHeader> dimensions;
      render::core::kCopyRenderViewGroup(group, dimensions.address());
      record->origin_x = ScaledPosition(v7, dimensions->width, kPercent);
      record->origin_y = ScaledPosition(v8, dimensions->height, kPercent);
      break;
    }
    default:
      break;
  }
  render::core::kSetRenderView(group, view.id, view.record);
  render::core::kApplyCameraToView(group, view.id, CameraPtr{camera});
}
VDK_GUEST_FUNCTION(kSetViewParameter, SetViewParameter);

// count views in a grid of columns, row by row; a zero column count (which the console divides
// by) counts as one column, and at most the four player slots are laid out.
void LayoutPlayerViews(uint8_t count_byte, uint8_t columns_byte) {
  vdk::guest::Enter(kLayoutPlayerViews);
  const uint32_t count = count_byte < kPlayerViewSlots ? count_byte : kPlayerViewSlots;
  const uint32_t columns = columns_byte == 0 ? 1u : columns_byte;
  const uint32_t rows = count / columns + (count % columns != 0 ? 1u : 0u);
  const float full = *kFullScreenPercent;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t x0 = 0;
  uint16_t y0 = 0;
  if (*kViewStretchFlag == kViewStretchOn) {
    width = CellSize(full, columns);
    height = CellSize(full, rows);
  } else if (rows > columns) {
    width = height = CellSize(full, rows);
    x0 = static_cast<uint16_t>((kPercent - static_cast<int32_t>(columns) * width) / 2);
  } else {
    width = height = CellSize(full, columns);
    y0 = static_cast<uint16_t>((kPercent - static_cast<int32_t>(rows) * height) / 2);
  }
  uint16_t x = x0;
  uint16_t y = y0;
  for (uint32_t i = 0; i < count; ++i) {
    for (const uint32_t selector : {kPrimaryViewTable, kSecondaryViewTable}) {
      SetSize(i, selector, width, height);
      SetPlace(i, selector, kViewPositionPercentMode, x, y);
    }
    if ((i + 1) % columns != 0) {
      x = static_cast<uint16_t>(x + width);
    } else {
      x = x0;
      y = static_cast<uint16_t>(y + height);
    }
  }
  if (InsetOn()) {
    SetSize(0, kPrimaryViewTable, kPercent, kPercent);
    SetSize(0, kSecondaryViewTable, kPercent, kPercent);
    SetPlace(1, kPrimaryViewTable, kViewPositionMode, 0, kInsetY);
    SetSize(1, kPrimaryViewTable, kInsetPercent, kInsetPercent);
  }
}
VDK_GUEST_FUNCTION(kLayoutPlayerViews, LayoutPlayerViews);

void SetPlayerViewCount(uint8_t count, uint8_t columns) {
  vdk::guest::Enter(kSetPlayerViewCount);
  if (count == 0) count = 1;
  if (count > kMaxPlayerViews) count = kMaxPlayerViews;
  if (columns == 0) columns = 1;
  *kPlayerViewCount = count;
  *kViewColumns = columns;
  LayoutPlayerViews(count, columns);
}
VDK_GUEST_FUNCTION(kSetPlayerViewCount, SetPlayerViewCount);

void SetViewStretch(uint8_t flag) {
  vdk::guest::Enter(kSetViewStretch);
  if (flag == *kViewStretchFlag) return;
  *kViewStretchFlag = flag;
  LayoutPlayerViews(*kPlayerViewCount, *kViewColumns);
}
VDK_GUEST_FUNCTION(kSetViewStretch, SetViewStretch);

// An index up to the count (the next player to join) is taken; the four words have no room for
// index 4, which would overwrite the view group number, so its handle is not recorded.
void SetPlayerObject(uint8_t view, uint32_t handle) {
  vdk::guest::Enter(kSetPlayerObject);
  if (view > *kPlayerViewCount) return;
  SetFollowTarget(view, handle);
  if (view < kPlayerViewSlots) kPlayerObjects[view] = handle;
}
VDK_GUEST_FUNCTION(kSetPlayerObject, SetPlayerObject);

// The views take the objects of the player-record chain in order (at most the active views, so
// a chain that loops is not followed further); with the inset every view takes the first one.
void AssignPlayerObjects() {
  vdk::guest::Enter(kAssignPlayerObjects);
  const uint32_t count = views::ActivePlayerViews();
  const bool inset = InsetOn();
  uint32_t record = *objects::kDistinguishedRecords;
  for (uint32_t i = 0; i < count && record != 0; ++i) {
    const vdk::GuestPtr<objects::DistinguishedRecord> player{record};
    SetPlayerObject(static_cast<uint8_t>(i), player->node);
    if (!inset) record = player->next;
  }
}
VDK_GUEST_FUNCTION(kAssignPlayerObjects, AssignPlayerObjects);

void ResetPlayerViews() {
  vdk::guest::Enter(kResetPlayerViews);
  for (uint32_t i = 0; i < kPlayerViewSlots; ++i) kPlayerObjects[i] = 0;
  if (InsetOn()) {
    SetPlayerViewCount(2, 1);
  } else {
    SetPlayerViewCount(*kPlayerViewCount, *kViewColumns);
  }
  AssignPlayerObjects();
}
VDK_GUEST_FUNCTION(kResetPlayerViews, ResetPlayerViews);

// Both views of the slot, the secondary first: the size, then the position in percent of the
// screen. Missing pairs change nothing.
void SetViewSizeAndPosition(uint32_t slot, uint32_t sizes, uint32_t positions) {
  vdk::guest::Enter(kSetViewSizeAndPosition);
  if (sizes == 0 || positions == 0) return;
  const vdk::GuestPtr<vdk::be_s32> size{sizes};
  const vdk::GuestPtr<vdk::be_s32> place{positions};
  for (const uint32_t selector : {kSecondaryViewTable, kPrimaryViewTable}) {
    SetSize(slot, selector, size[0], size[1]);
    SetPlace(slot, selector, kViewPositionPercentMode, place[0], place[1]);
  }
}
VDK_GUEST_FUNCTION(kSetViewSizeAndPosition, SetViewSizeAndPosition);

uint32_t GetMaxPlayerViews() {
  vdk::guest::Enter(kGetMaxPlayerViews);
  return kMaxPlayerViews;
}
VDK_GUEST_FUNCTION(kGetMaxPlayerViews, GetMaxPlayerViews);

// Index 0 is always compared, the others while below the count.
uint32_t FindPlayerIndex(uint32_t handle) {
  vdk::guest::Enter(kFindPlayerIndex);
  const uint32_t count = views::ActivePlayerViews();
  uint32_t i = 0;
  do {
    if (kPlayerObjects[i] == handle) return i + 1;
    ++i;
  } while (i < count);
  return 0;
}
VDK_GUEST_FUNCTION(kFindPlayerIndex, FindPlayerIndex);

}  // namespace tavo::engine::game
