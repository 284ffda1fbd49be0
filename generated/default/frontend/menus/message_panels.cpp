// The in-game message panels: a dark, semi-transparent rectangle with light text over the paused
// game, for a one-button message or for a question with a list of choices. The wrap rewrites the
// caller's buffer in place and never writes past its capacity: a word wider than the panel stays
// on its line, and a break that has no room left in the buffer is not made.
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "engine/game/game_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/storage_api.h"
#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"
#include "frontend/ui/frame/ui_sounds_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::menus {
namespace {

using vdk::be_f32;
using vdk::be_u8;
using vdk::guest::At;

constexpr uint32_t kPanelRectangleColour = 0xC8000000;
constexpr uint32_t kPanelTextColour = 0xFFF8E0AC;
constexpr uint32_t kChoiceSelectedColour = 0xFFFFDA00;
constexpr uint32_t kChoiceOtherColour = 0xFF7A7777;
constexpr uint32_t kPanelBlendMode = 3;
// Choices a panel draws at most (the save messages pass two).
constexpr uint32_t kMostChoices = 8;

// One step of the panel's walk over a text: a line break, markup skipped, or a character with
// its advance. The markup is read as the text measurement reads it; an argument without its end
// ends at the text's end.
struct PanelWalker {
  uint32_t text;
  uint32_t length;
  uint8_t font;
  float scale;

  enum Kind { kEnd, kBreak, kSkipped, kCharacter };
  struct Step {
    Kind kind;
    uint32_t next;
    uint8_t code;
  };

  uint8_t At(uint32_t i) const { return i < length ? uint8_t{vdk::guest::At<be_u8>(text + i)} : 0; }

  // Past the markup argument that starts at i: after its terminator, or at the backslash or the
  // end that closes it.
  uint32_t PastArgument(uint32_t i) const {
    const uint32_t end = ui::FindMarkupArgumentEnd(text + i) - text;
    if (end >= length) return length;
    return At(end) == ui::kMarkupEscape ? end : end + 1;
  }

  Step Next(uint32_t i) {
    if (i >= length) return {kEnd, length, 0};
    const uint8_t c = At(i);
    if (c != ui::kMarkupEscape || i + 1 >= length) return {kCharacter, i + 1, c};
    const uint8_t code = At(i + 1);
    switch (code) {
      case 'l':
        return {kBreak, i + 2, 0};
      case 'j':
        return {kSkipped, i + 2, 0};
      case 'c': {
        // Red and green end at a colon; blue at the argument's end.
        uint32_t k = i + 2;
        for (int colons = 0; colons < 2 && k < length; ++k) {
          if (At(k) == ui::kMarkupColourSeparator) ++colons;
        }
        return {kSkipped, PastArgument(k), 0};
      }
      case 'z': {
        const uint32_t start = i + 2;
        const uint32_t end = ui::FindMarkupArgumentEnd(text + start);
        const int32_t number = ui::ParseMarkupNumber(text + start, end);
        scale = static_cast<float>(number) * *ui::kMarkupScaleUnit;
        return {kSkipped, PastArgument(start), 0};
      }
      default:
        return {kCharacter, i + 1, c};
    }
  }
};

PanelWalker WalkerFor(uint32_t text, uint32_t length) {
  return {text, length, static_cast<uint8_t>(ui::kTextStyle->font), float{kPanelLayout->text_scale}};
}

struct Measured {
  float width;
  float height;
};
Measured Measure(uint32_t text) {
  vdk::guest::StackLocal<be_f32> width;
  vdk::guest::StackLocal<be_f32> height;
  ui::kMeasureText(text, width.address(), height.address());
  return {*width, *height};
}

// The widest line of a text, by MeasurePanelLine.
float WidestLine(uint32_t text) {
  const uint32_t length = ui::MarkupTextLength(text);
  PanelWalker walker = WalkerFor(text, length);
  float widest = 0.0f;
  uint32_t line = 0;
  while (true) {
    const float width = MeasurePanelLine(text + line);
    if (width > widest) widest = width;
    uint32_t i = line;
    PanelWalker::Step step{};
    do {
      step = walker.Next(i);
      i = step.next;
    } while (step.kind != PanelWalker::kEnd && step.kind != PanelWalker::kBreak);
    if (step.kind == PanelWalker::kEnd) return widest;
    line = i;
  }
}

// The rectangle behind a panel: alpha, material on first use, the rectangle, full alpha again.
void DrawPanelRectangle(float width, float height, float y, uint32_t corner_set) {
  const vdk::GuestPtr<PanelLayout> layout = kPanelLayout;
  render::passes::kSetRenderAlpha(static_cast<double>(float{layout->panel_alpha}));
  if (*kPanelMaterial == 0) CreatePanelMaterial();
  const float half = width * *image::kHalf;
  const float centre = layout->centre_x;
  const auto& corners = layout->corners[corner_set];
  const float left = centre - half - corners[0];
  const float top = y - corners[1];
  const float right = centre + half + corners[2];
  const float bottom = y + height + corners[3];
  render::passes::kDrawScreenColorRect(ui::kDefaultViewRecord, left, right, top, bottom,
                                       *kPanelMaterial, kPanelRectangleColour);
  render::passes::kSetRenderAlpha(static_cast<double>(float{layout->full_alpha}));
}

}  // namespace

void CreatePanelMaterial() {
  vdk::guest::Enter<"CreatePanelMaterial">();
  engine::game::kPushMemoryPhase(0);
  render::geometry::kCreateMaterial(kPanelMaterial.address());
  const vdk::GuestPtr<PanelLayout> layout = kPanelLayout;
  vdk::guest::StackLocal<be_f32[4]> colour;
  (*colour)[0] = float{layout->colour_red_alpha};
  (*colour)[1] = float{layout->colour_green_blue};
  (*colour)[2] = float{layout->colour_green_blue};
  (*colour)[3] = float{layout->colour_alpha};
  const uint32_t material = *kPanelMaterial;
  render::geometry::kSetMaterialColor(material, colour.address());
  render::geometry::kSetMaterialColor2(material, colour.address());
  render::geometry::SetMaterialStageBlendMode(material, 0, kPanelBlendMode);
  engine::game::kPopMemoryPhase();
}

void WrapPanelText(uint32_t text, uint32_t capacity) {
  vdk::guest::Enter<"WrapPanelText">();
  if (text == 0 || capacity == 0) return;
  // The text's length inside its buffer; a buffer without a terminator ends at its last byte.
  uint32_t length = 0;
  while (length + 1 < capacity && At<be_u8>(text + length) != 0) ++length;
  At<be_u8>(text + length) = 0;
  while (length > 0 && At<be_u8>(text + length - 1) == ' ') At<be_u8>(text + --length) = 0;

  const vdk::GuestPtr<PanelLayout> layout = kPanelLayout;
  const float limit = layout->wrap_limit;
  if (Measure(text).width + float{layout->wrap_margin} <= limit) return;

  PanelWalker walker = WalkerFor(text, length);
  float line_width = 0.0f;
  bool have_space = false;
  uint32_t last_space = 0;
  uint32_t i = 0;
  while (true) {
    const PanelWalker::Step step = walker.Next(i);
    if (step.kind == PanelWalker::kEnd) return;
    if (step.kind == PanelWalker::kBreak) {
      line_width = 0.0f;
      have_space = false;
    } else if (step.kind == PanelWalker::kCharacter) {
      if (step.code == ' ') {
        have_space = true;
        last_space = i;
      }
      line_width += ui::GetGlyphAdvance(step.code, walker.font, walker.scale);
      // Past the limit: the last space becomes a break, when the buffer has room for the one
      // character the break adds.
      if (line_width > limit && have_space && length + 1 < capacity) {
        for (uint32_t k = length + 1; k > last_space + 1; --k) {
          At<be_u8>(text + k) = uint8_t{At<be_u8>(text + k - 1)};
        }
        At<be_u8>(text + last_space) = ui::kMarkupEscape;
        At<be_u8>(text + last_space + 1) = 'l';
        ++length;
        walker.length = length;
        line_width = 0.0f;
        have_space = false;
        i = last_space + 2;
        continue;
      }
    }
    i = step.next;
  }
}

float MeasurePanelLine(uint32_t text) {
  vdk::guest::Enter<"MeasurePanelLine">();
  PanelWalker walker = WalkerFor(text, ui::MarkupTextLength(text));
  float width = 0.0f;
  uint32_t i = 0;
  while (true) {
    const PanelWalker::Step step = walker.Next(i);
    if (step.kind == PanelWalker::kEnd || step.kind == PanelWalker::kBreak) return width;
    if (step.kind == PanelWalker::kCharacter) {
      width += ui::GetGlyphAdvance(step.code, walker.font, walker.scale);
    }
    i = step.next;
  }
}

void DrawPanelText(uint32_t text, uint32_t colour, float y) {
  vdk::guest::Enter<"DrawPanelText">();
  const vdk::GuestPtr<PanelLayout> layout = kPanelLayout;
  ui::DrawShadowedText(ui::kDefaultViewRecord, text, layout->text_x, y * layout->text_scale,
                       *image::kZero, colour);
}

void DrawMessagePanel(uint32_t text, uint8_t prompt, float y) {
  vdk::guest::Enter<"DrawMessagePanel">();
  const Measured size = Measure(text);
  DrawPanelRectangle(WidestLine(text), size.height, y, prompt != 0 ? 1 : 0);
  DrawPanelText(text, kPanelTextColour, y);
}

int8_t DrawChoicePanel(uint32_t texts, uint8_t count, int8_t cursor, uint8_t /*style*/, float y) {
  vdk::guest::Enter<"DrawChoicePanel">();
  const uint32_t shown = count < kMostChoices ? count : kMostChoices;
  const vdk::GuestPtr<PanelLayout> layout = kPanelLayout;
  const float pitch = layout->choice_pitch;
  const uint32_t question = At<vdk::be_u32>(texts);
  const Measured question_size = Measure(question);
  float widest = question_size.width;
  for (uint32_t k = 1; k <= shown; ++k) {
    const float width = Measure(At<vdk::be_u32>(texts + 4 * k)).width;
    if (width > widest) widest = width;
  }
  const float height = question_size.height + static_cast<float>(shown) * pitch;
  DrawPanelRectangle(widest + float{layout->choice_margin}, height, y, 0);
  DrawPanelText(question, kPanelTextColour, y);
  float line_y = y + question_size.height;
  for (uint32_t k = 1; k <= shown; ++k) {
    DrawPanelText(At<vdk::be_u32>(texts + 4 * k),
                  static_cast<int32_t>(k) == cursor ? kChoiceSelectedColour : kChoiceOtherColour,
                  line_y);
    line_y += pitch;
  }
  if (navigation::ControlJustPressed(navigation::kControlAccept)) {
    ui::PlayUiSound(ui::kUiSoundAccepted);
    return static_cast<int8_t>(-cursor);
  }
  if (navigation::ControlJustPressed(navigation::kControlUp)) {
    ui::PlayUiSound(ui::kUiSoundCursorMoved);
    return cursor == 1 ? static_cast<int8_t>(count) : static_cast<int8_t>(cursor - 1);
  }
  if (navigation::ControlJustPressed(navigation::kControlDown)) {
    ui::PlayUiSound(ui::kUiSoundCursorMoved);
    const int32_t next = cursor + 1;
    return next > count ? int8_t{1} : static_cast<int8_t>(next);
  }
  return cursor;
}

void ResetPanelTextStyle() {
  vdk::guest::Enter<"ResetPanelTextStyle">();
  ui::kResetTextStyle();
}

}  // namespace tavo::frontend::menus
