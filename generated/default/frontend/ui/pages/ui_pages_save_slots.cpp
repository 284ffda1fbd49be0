// The save-slot page (page 14): one entry of the save-slot list at a time with two side sprites,
// the save's thumbnail (or a text when it has none) and the slot line; and the services that step
// the list and keep the two thumbnail textures.
#include <vdk/guest/frame.h>

#include "frontend/ui/pages/ui_pages_internal.h"
#include "render/core/core_api.h"

namespace tavo::frontend::ui {

namespace {

// Draws the save-slot page from one shared thumbnail state and steps that state through the slot
// list. A select service takes a new index from the menu code and, when it lands on a save, starts
// loading that save's picture. The draw code reads the index, texture and flags afresh on each
// call. Starting a load sets the busy flag, which blocks further steps; ReleaseSaveThumbnails
// clears it together with both textures.
constexpr uint32_t kNoSaveEntry = 79;
constexpr uint32_t kNoThumbnailEntry = 93;
constexpr uint32_t kSlotLabelEntry = 92;

SaveThumbnailState& Thumbnails() {
  return *kSaveThumbnails;
}

// The select services: step the list one way and start the shown entry's thumbnail load.
template <typename Step>
void SelectSaveSlot(Step step) {
  SaveThumbnailState& t = Thumbnails();
  // While busy is set a step does nothing, so the index cannot move on from the save whose load
  // was started.
  if (t.busy != 0) return;
  const uint32_t name = vdk::guest::AddressOf(&t.shown.name[0]);
  const int32_t r = step(t.shown.shown_index, name);
  if (r == t.shown.shown_index) return;
  t.shown.shown_index = r;
  // The index equal to the item count is the place past the last save: with 3 saves, index 3 is
  // stored but returns here with busy still 0, so the next step is accepted.
  if (r == static_cast<int32_t>(pages::SaveSlotsPage()->itemCount.get())) return;
  t.busy = 1;
  t.transition = 1;
  t.read_ok = render::core::LoadContentImageTexture(
                  name, kSaveThumbnails.Field(&SaveThumbnailState::current_texture)) != 0
                  ? 1
                  : 0;
  t.shown.started = 1;
  t.shown.fade = pages::kUiTextDepth;
}

}  // namespace

void DrawSaveSlotSideSprites() {
  vdk::guest::Enter<"DrawSaveSlotSideSprites">();
  const SaveSlotConstants& c = pages::Constants().save_slot;
  const uint32_t icons = *menus::kIconMaterial;
  pages::DrawPageSprite(c.side_sprites[0], icons);
  pages::DrawPageSprite(c.side_sprites[1], icons);
}

void DrawSaveSlotPage() {
  vdk::guest::Enter<"DrawSaveSlotPage">();
  const UiPageConstants& constants = pages::Constants();
  const SaveSlotConstants& c = constants.save_slot;
  const SaveThumbnailState& t = Thumbnails();
  DrawSaveSlotSideSprites();
  const int32_t item_count = static_cast<int32_t>(pages::SaveSlotsPage()->itemCount.get());
  if (t.shown.shown_index == item_count) {
    DrawUiText(GetFrontEndText(kNoSaveEntry), pages::kPageTextColour, c.empty_text.x,
               c.empty_text.y);
    return;
  }
  // While the read succeeded but ready is still 0, neither the picture nor the replacement text
  // below is drawn.
  if (t.current_texture != 0 && t.read_ok != 0 && t.ready != 0) {
    pages::DrawPageSprite(c.thumbnail, t.current_texture);
  }
  if (t.read_ok == 0) {
    DrawUiText(GetFrontEndText(kNoThumbnailEntry), pages::kPageTextColour, c.no_thumbnail_text.x,
               c.no_thumbnail_text.y);
  }
  vdk::guest::StackLocal<pages::LineBuffer> line;
  // The slot number counts from 0, so 0 of 5 saves prints as 1 and 5.
  pages::FormatLine(line, constants.formats.slot_line,
                    {GetFrontEndText(kSlotLabelEntry), menus::GetSaveSlotEntry(),
                     static_cast<int32_t>(menus::GetSaveSlotNumber() + 1), item_count});
  DrawUiText(line.address(), pages::kPageTextColour, c.slot_line.x, c.slot_line.y);
}

void SelectPreviousSaveSlot() {
  vdk::guest::Enter<"SelectPreviousSaveSlot">();
  SelectSaveSlot(menus::StepSaveSlotBack);
}

void SelectNextSaveSlot() {
  vdk::guest::Enter<"SelectNextSaveSlot">();
  SelectSaveSlot(menus::StepSaveSlotForward);
}

void SwapSaveThumbnailTextures() {
  vdk::guest::Enter<"SwapSaveThumbnailTextures">();
  SaveThumbnailState& t = Thumbnails();
  // The local copy keeps the old handle through the first assignment; both textures stay in the
  // state for ReleaseSaveThumbnails to free.
  const uint32_t current = t.current_texture;
  t.current_texture = t.next_texture.get();
  t.next_texture = current;
}

void ReleaseSaveThumbnails() {
  vdk::guest::Enter<"ReleaseSaveThumbnails">();
  SaveThumbnailState& t = Thumbnails();
  if (t.current_texture != 0) {
    render::core::FreeContentImageMaterial(t.current_texture);
    // Zeroing the handle stops DrawSaveSlotPage from drawing a freed texture and a second release
    // from freeing it again.
    t.current_texture = 0;
  }
  if (t.next_texture != 0) {
    render::core::FreeContentImageMaterial(t.next_texture);
    t.next_texture = 0;
  }
  menus::FreeSaveSlotList();
  t.initialised = 0;
  t.busy = 0;
  t.transition = 0;
}

}  // namespace tavo::frontend::ui
