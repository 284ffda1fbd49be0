// The choice page (page ids 20 and 23): the page's first item with a two-option choice under it,
// both at the sliding list anchor.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/front_end_page_records.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"

namespace tavo::frontend::ui {

void DrawItemChoicePage() {
  vdk::guest::Enter<"DrawItemChoicePage">();
  const vdk::GuestPtr<menus::FrontEndPage> page = menus::CurrentPage();
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  vdk::guest::StackLocal<vdk::be_u8[kOneLinePageBytes]> line;
  FormatUiLine(line.address(), kOneLinePageBytes,
               UiToolkitText(offsetof(UiToolkitBlock, row_format)),
               {vdk::guest::AddressOf(&page->items[0][0])});
  const float x = *kSlideX * *kPositionScale;
  DrawUiText(line.address(), kNormalTextColour, x, c->choice_item_y);
  // The first option is highlighted while the second row is selected.
  DrawCentredChoicePair(*menus::kSelectedItem - 1, x, c->choice_pair_y);
}

}  // namespace tavo::frontend::ui
