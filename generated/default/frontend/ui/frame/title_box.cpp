// The page title box (one or two lines in a frame that slides with the title offset, the page's
// picture at its right end) and the prompt icons of the prompt slots the front end switched on.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/fpu.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

constexpr uint32_t kTitleColour = 0xFFF8E0AC;
constexpr uint32_t kTitleLineBytes = 64;
// Box-unit positions the lines are measured at, the frame's margin, the padding of the measured
// width, and how far right the second line is drawn (box units).
constexpr int32_t kOneLineX = 37;
constexpr int32_t kFirstLineX = 35;
constexpr int32_t kSecondLineX = 40;
constexpr int32_t kFrameMargin = 4;
constexpr int32_t kWidthPadding = 13;
constexpr int32_t kSecondLineIndent = 9;
constexpr int32_t kTextUnitsPerBoxUnit = 10;
constexpr int32_t kPictureWidth = 10;
constexpr uint32_t kSeparatorLength = 2;

struct Box {
  int32_t left, top, right, bottom;
};

Box MeasureLine(uint32_t text, int32_t x, float base) {
  vdk::guest::StackLocal<vdk::be_s32> edges[4];
  const int32_t y = vdk::ppc::ConvertToInt32TowardZero(*kTitleOffset + base);
  ComputeTextBox(*kCurrentTextView, text, edges[0].address(), edges[1].address(),
                 edges[2].address(), edges[3].address(), x, y);
  return {*edges[0], *edges[1], *edges[2], *edges[3]};
}

void Frame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DrawUiFrame(static_cast<float>(left - kFrameMargin), static_cast<float>(top - kFrameMargin),
              static_cast<float>(right + kFrameMargin),
              static_cast<float>(bottom + kFrameMargin));
}

// The first position of the two-character separator in the title (its 50 bytes), or -1.
int32_t FindSeparator(uint32_t title, uint32_t separator) {
  const uint8_t first = vdk::guest::At<vdk::be_u8>(separator);
  const uint8_t second = vdk::guest::At<vdk::be_u8>(separator + 1);
  for (uint32_t i = 0; i + 1 < menus::kPageTextBytes; ++i) {
    const uint8_t c = vdk::guest::At<vdk::be_u8>(title + i);
    if (c == 0) return -1;
    if (c == first && vdk::guest::At<vdk::be_u8>(title + i + 1) == second) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void Icon(const UiSpriteRect& r, uint32_t material) {
  DrawUiSprite(vdk::guest::AddressOf(&r), material);
}

}  // namespace

void DrawPageTitleBox(int32_t box_centre) {
  vdk::guest::Enter<"DrawPageTitleBox">();
  const vdk::GuestPtr<menus::FrontEndPage> page = menus::CurrentPage();
  const uint32_t title = vdk::guest::AddressOf(&page->title[0]);
  if (page->title[0] == 0) return;
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  const float scale = *kPositionScale;
  const float offset = *kTitleOffset;
  const int32_t separator =
      FindSeparator(title, UiFrameText(offsetof(UiFrameConstants, title_separator)));

  int32_t right_edge = 0;
  if (separator < 0) {
    vdk::guest::StackLocal<vdk::be_u8[kTitleLineBytes]> line;
    FormatUiLine(line.address(), kTitleLineBytes,
                 UiFrameText(offsetof(UiFrameConstants, title_format)), {title});
    const Box box = MeasureLine(line.address(), kOneLineX, scale);
    const int32_t half = (box.right - box.left + kWidthPadding) >> 1;
    const int32_t left = box_centre - half;
    right_edge = box_centre + half;
    Frame(left, box.top, right_edge, box.bottom);
    DrawUiText(line.address(), kTitleColour, static_cast<float>(kTextUnitsPerBoxUnit * left),
               offset * scale + c->first_draw_base);
  } else {
    // The first line is the title up to the separator, the second what follows it.
    vdk::guest::StackLocal<vdk::be_u8[menus::kPageTextBytes]> head;
    vdk::guest::WriteString(head.address(), vdk::guest::ReadString(title, separator),
                            menus::kPageTextBytes);
    const uint32_t tail = title + static_cast<uint32_t>(separator) + kSeparatorLength;
    const uint32_t format = UiFrameText(offsetof(UiFrameConstants, title_line_format));
    vdk::guest::StackLocal<vdk::be_u8[kTitleLineBytes]> first;
    vdk::guest::StackLocal<vdk::be_u8[kTitleLineBytes]> second;
    FormatUiLine(first.address(), kTitleLineBytes, format, {head.address()});
    FormatUiLine(second.address(), kTitleLineBytes, format, {tail});
    const Box a = MeasureLine(first.address(), kFirstLineX, scale);
    const Box b = MeasureLine(second.address(), kSecondLineX, c->second_line_base);
    const int32_t wa = a.right - a.left;
    const int32_t wb = b.right - b.left;
    const int32_t half = ((wa > wb ? wa : wb) + kWidthPadding) / 2;
    const int32_t left = box_centre - half;
    right_edge = box_centre + half;
    Frame(left, a.top, right_edge, b.bottom);
    // The lines are drawn left-aligned: the alignment code's letter becomes 'l' (a line shorter
    // than the code is left as it is).
    for (const uint32_t line : {first.address(), second.address()}) {
      if (vdk::guest::At<vdk::be_u8>(line) != 0 && vdk::guest::At<vdk::be_u8>(line + 1) != 0) {
        vdk::guest::At<vdk::be_u8>(line + 2) = 'l';
      }
    }
    const float x = static_cast<float>(kTextUnitsPerBoxUnit * left);
    DrawUiText(first.address(), kTitleColour, x, offset * scale + c->first_draw_base);
    DrawUiText(second.address(), kTitleColour,
               static_cast<float>(kTextUnitsPerBoxUnit * (left + kSecondLineIndent)),
               offset * scale + c->second_draw_base);
  }

  const uint32_t picture = page->material;
  if (picture != 0) {
    render::passes::kDrawScreenSprite(*kCurrentTextView,
                                      static_cast<float>(right_edge - kPictureWidth), offset,
                                      static_cast<float>(right_edge), offset + c->picture_height,
                                      0.0f, 1.0f, 0.0f, 1.0f, picture);
  }
}

void DrawPromptIconsA() {
  vdk::guest::Enter<"DrawPromptIconsA">();
  const uint32_t icons = *menus::kIconMaterial;
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  if (*menus::PromptSlot(3) != 0) Icon(c->prompt_icons[2], icons);
  if (*menus::PromptSlot(2) != 0) Icon(c->prompt_icons[1], icons);
}

void DrawPromptIconsB() {
  vdk::guest::Enter<"DrawPromptIconsB">();
  const uint32_t icons = *menus::kIconMaterial;
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  // On the pause menu the first icon is shown whatever its flag; elsewhere only while no page
  // lies under the current one.
  if (*menus::kCurrentPageSlot == *menus::kPauseMenuSlot ||
      (*menus::PromptSlot(1) != 0 && *menus::kPageStackDepth == -1)) {
    Icon(c->prompt_icons[0], icons);
  }
  if (*menus::PromptSlot(6) != 0) Icon(c->prompt_icons[5], icons);
  if (*menus::PromptSlot(4) != 0) Icon(c->prompt_icons[3], icons);
  if (*menus::PromptSlot(5) != 0) Icon(c->prompt_icons[4], icons);
}

}  // namespace tavo::frontend::ui
