// The sound volume page (page 8): the menu list with a ten-segment level bar beside each of the
// three volume rows and the choice pair beside the fourth, and the services that raise and lower
// the selected row's level.
#include <vdk/ppc/fpu.h>

#include "frontend/ui/pages/ui_pages_internal.h"

namespace tavo::frontend::ui {

namespace {

constexpr uint32_t kLitSegmentColour = 0xFFFFDA00;
constexpr uint32_t kUnlitSegmentColour = 0xFF9597B0;
constexpr uint32_t kBarSegments = 10;
constexpr uint8_t kMaxVolumeLevel = 10;
constexpr uint32_t kVolumePageId = 8;
constexpr uint32_t kVolumeRows = 3;

// The level of the selected row, or null when the selection is not a volume row.
vdk::be_u8* SelectedLevel(uint32_t& row) {
  row = static_cast<uint32_t>(pages::SelectedItem());
  if (row >= kVolumeRows) return nullptr;
  return &menus::kVolumeLevels[row];
}

void ApplySelectedLevel(uint32_t row, uint8_t level) {
  if (pages::CurrentPageId() == kVolumePageId) ApplyVolumeRowLevel(row, level, kMaxVolumeLevel);
}

}  // namespace

void DrawSoundVolumePage() {
  vdk::guest::Enter<"DrawSoundVolumePage">();
  DrawMenuListPage();
  pages::SetFullAlpha();
  const VolumePageConstants& c = pages::Constants().volume;
  for (uint32_t k = 0; k < kVolumeRows; ++k) {
    DrawLevelBar(menus::kVolumeLevels[k], pages::SlideX() + c.bar_offset, c.bar_y[k]);
  }
  const int32_t selector = static_cast<int8_t>(pages::CurrentPage()->optionBytes[3].get());
  const float x = static_cast<float>(
      vdk::ppc::MultiplyAddSingle(pages::SlideX(), c.choice_scale, c.choice_offset));
  DrawChoicePair(static_cast<uint32_t>(selector), x, c.choice_y);
}

void DrawLevelBar(uint8_t level, float x, float y) {
  vdk::guest::Enter<"DrawLevelBar">();
  const VolumePageConstants& c = pages::Constants().volume;
  const float pitch = c.segment_pitch;
  const float width = c.segment_width;
  const float bottom = y + static_cast<float>(c.segment_height);
  for (uint32_t i = 0; i < kBarSegments; ++i) {
    const uint32_t colour = i < level ? kLitSegmentColour : kUnlitSegmentColour;
    const float left = x + static_cast<float>(i) * pitch;
    FillUiRect(left, left + width, y, bottom, colour);
  }
}

void RaiseVolumeLevel() {
  vdk::guest::Enter<"RaiseVolumeLevel">();
  uint32_t row = 0;
  vdk::be_u8* level = SelectedLevel(row);
  if (level == nullptr) return;
  if (*level < kMaxVolumeLevel) *level = static_cast<uint8_t>(*level + 1);
  ApplySelectedLevel(row, *level);
}

void LowerVolumeLevel() {
  vdk::guest::Enter<"LowerVolumeLevel">();
  uint32_t row = 0;
  vdk::be_u8* level = SelectedLevel(row);
  if (level == nullptr || *level == 0) return;
  *level = static_cast<uint8_t>(*level - 1);
  ApplySelectedLevel(row, *level);
}

}  // namespace tavo::frontend::ui
