// The front end's start-up: its materials, then every page record built once from the table of
// page roles (slot, page id, title and item texts, row counts), the slot of each role stored in
// its slot word.
#include <cstdint>
#include <initializer_list>

#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/ui/text/text_store_api.h"

namespace tavo::frontend::menus {
namespace {

constexpr int32_t kNoTitle = -1;
constexpr uint32_t kLayoutWordA = 9;
constexpr uint32_t kLayoutWordB = 18;

struct PageRole {
  vdk::GuestPtr<vdk::be_u32> slot_word;
  vdk::GuestPtr<vdk::be_u32> second_slot_word;  // the script's name-entry slot; null otherwise
  uint32_t slot;
  uint32_t page_id;
  int32_t title;  // a text id table entry, or kNoTitle
  std::initializer_list<uint32_t> items;
  uint32_t visible_rows;
  uint32_t item_count;
};

constexpr vdk::GuestPtr<vdk::be_u32> kNoSlotWord{0u};

// The pages after the world pages, in the order they are built.
const PageRole kPageRoles[] = {
    {kUnlockablesMenuSlot, kNoSlotWord, 9, kUnlockablesMenuPageId, 43, {44, 45, 47}, 3, 3},
    {kTopMenuSlot, kNoSlotWord, 10, kTopMenuPageId, 60, {61, 52, 37, 54, 56, 62}, 6, 6},
    {kOptionsSlot, kNoSlotWord, 11, kOptionsPageId, 52, {53, 58, 113, 116, 117}, 5, 5},
    {kSaveListSlot, kNoSlotWord, 12, kSaveListPageId, 37, {}, 0, 0},
    {kNameEntrySlot, kNameEntryScriptSlot, 13, kNameEntryPageId, kNoTitle, {}, 0, 0},
    {kTextSheetSlot, kNoSlotWord, 14, kTextSheetPageId, 136, {}, 0, 0},
    {kControllerMenuSlot, kNoSlotWord, 15, kControllerMenuPageId, 53, {136, 137, 138}, 3, 3},
    {kControllerOptionsSlot, kNoSlotWord, 16, kControllerOptionsPageId, 53, {72, 73, 74}, 3, 3},
    {kVolumeSlot, kNoSlotWord, 17, kVolumePageId, 58, {68, 69, 70, 71}, 4, 4},
    {kSpacedListSlot, kNoSlotWord, 18, kSpacedListPageId, 59, {}, 0, 0},
    {kUnlockListSlot, kNoSlotWord, 19, kUnlockListPageId, 44, {}, 4, 9},
    {kUnlockGridSlot, kNoSlotWord, 20, kUnlockGridPageId, 45, {}, 0, 0},
    {kPictureSlot, kNoSlotWord, 21, kPicturePageId, kNoTitle, {}, 0, 0},
    {kSaveSlotsSlot, kNoSlotWord, 22, kSaveSlotsPageId, 46, {}, 0, 0},
    {kCodeSlot, kNoSlotWord, 23, kCodePageId, 50, {}, 0, 0},
    {kLeaderboardSlot, kNoSlotWord, 24, kLeaderboardPageId, 143, {}, 0, 0},
    {kTextSetSlot, kNoSlotWord, 25, kTextSetPageId, kNoTitle, {}, 0, 0},
    {kPauseMenuSlot,
     kNoSlotWord,
     27,
     kPauseMenuPageId,
     kNoTitle,
     {78, 31, 52, 46, 54, 56, 62},
     7,
     7},
    {kSingleLineSlot, kNoSlotWord, 28, kSingleLinePageId, kNoTitle, {97}, 0, 0},
    {kCodeLineSlot, kNoSlotWord, 29, kCodeLinePageId, kNoTitle, {}, 0, 0},
};

// Copies the text of the table entry into a 50-byte page field, cut to fit with its zero.
void CopyPageText(vdk::be_u8* field, uint32_t entry) {
  const uint32_t text = ui::GetFrontEndText(entry);
  uint32_t i = 0;
  for (; i + 1 < kPageTextBytes && text != 0; ++i) {
    const uint8_t c = vdk::guest::At<vdk::be_u8>(text + i);
    if (c == 0) break;
    field[i] = c;
  }
  field[i] = 0;
}

}  // namespace

void BuildFrontEndPages() {
  kFrontEndLayoutWords[0] = kLayoutWordA;
  kFrontEndLayoutWords[1] = kLayoutWordB;
  CreateFillMaterial();
  ResetProgress();
  for (uint32_t slot = 0; slot < kWorldPageSlotCount; ++slot) {
    const auto page = PageAt(slot);
    page->pageId = kWorldPageId;
    CopyPageText(page->title, slot);
    page->reserved0 = 0;
    page->reserved1 = 0;
  }
  for (const PageRole& role : kPageRoles) {
    *role.slot_word = role.slot;
    if (role.second_slot_word.address() != 0) *role.second_slot_word = role.slot;
    const auto page = PageAt(role.slot);
    page->pageId = role.page_id;
    if (role.title != kNoTitle) CopyPageText(page->title, static_cast<uint32_t>(role.title));
    page->visibleRows = role.visible_rows;
    page->itemCount = role.item_count;
    uint32_t copied = 0;
    for (const uint32_t item : role.items)
      CopyPageText(page->items[copied++], item);
    if (role.page_id == kTopMenuPageId || role.page_id == kPauseMenuPageId)
      page->itemCount = copied;
  }
  *kRingPageCount = kRingPageCountAfterBuild;
  *kMenuMode = kMenuSlideIn;
  ClearSpacedListCounts();
}

void InitFrontEnd() {
  vdk::guest::Enter(kInitFrontEnd);
  LoadFrontEndMaterials();
  BuildFrontEndPages();
  *kPendingPadDevice = -1;  // no pad device waits to be handed over
}
VDK_GUEST_FUNCTION(kInitFrontEnd, InitFrontEnd);

}  // namespace tavo::frontend::menus
