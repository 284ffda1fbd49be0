// The message box (a question with two options, one marked; MenuMode 7) and the message page (a
// notice with a prompt line; MenuMode 8), drawn over the page from four pictures of the front
// end: pieces 0 to 2 make the box, piece 3 marks the option or bands the notice below its text.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

// The message box's texts, in text-position units: the question at x 400, the options at 350
// and 450.
constexpr float kBoxTextX = 400.0f;
constexpr float kFirstOptionX = 350.0f;
constexpr float kSecondOptionX = 450.0f;
constexpr uint32_t kMarkerPiece = 3;

void DrawMessagePiece(uint32_t piece, float left, float top, float right, float bottom) {
  const float unit = *kDefaultScale;
  render::passes::kDrawScreenSprite(*kCurrentTextView, left, top, right, bottom, 0.0f, unit, 0.0f,
                                    unit, menus::kMessageBoxMaterials[piece]);
}

// Pieces 0 to 2 at their rectangles, piece 0 from piece0_left.
void DrawMessageBoxPieces(float piece0_left) {
  const UiToolkitBlock& k = *kUiToolkit;
  for (uint32_t piece = 0; piece < 3; ++piece) {
    const UiRect& r = k.box_pieces[piece];
    DrawMessagePiece(piece, piece == 0 ? piece0_left : static_cast<float>(r.left), r.top, r.right,
                     r.bottom);
  }
}

// Piece 3 across the span, from the lift above to the marker height below the height t.
void DrawMessageMarkerPiece(const UiSpan& span, float t) {
  const UiToolkitBlock& k = *kUiToolkit;
  const float lift = k.marker_lift;
  DrawMessagePiece(kMarkerPiece, span.left, t - lift, span.right,
                   t + static_cast<float>(k.marker_height) - lift);
}

}  // namespace

void DrawMessageBox() {
  vdk::guest::Enter<"DrawMessageBox">();
  const UiToolkitBlock& k = *kUiToolkit;
  DrawMessageBoxPieces(-static_cast<float>(k.frame_border));
  const uint32_t text = *menus::kConfirmText;
  const float h = MeasureUiText(text).height;
  const float t = h + static_cast<float>(k.option_offset) - static_cast<float>(k.centring_factor);
  DrawMessageMarkerPiece(k.box_marker[*kConfirmChoice == 0 ? 0 : 1], t);
  DrawUiText(text, kNormalTextColour, kBoxTextX, k.box_text_height);
  const float option_y = t * static_cast<float>(k.position_scale);
  DrawUiText(GetFrontEndText(kCentredPairFirstEntry), kNormalTextColour, kFirstOptionX, option_y);
  DrawUiText(GetFrontEndText(kCentredPairSecondEntry), kNormalTextColour, kSecondOptionX, option_y);
}

void DrawMessagePage() {
  vdk::guest::Enter<"DrawMessagePage">();
  const UiToolkitBlock& k = *kUiToolkit;
  const uint32_t text = *menus::kMessageText;
  const float h = MeasureUiText(text).height;
  DrawMessageBoxPieces(k.page_piece0_left);
  const float u = h + static_cast<float>(k.band_offset) - static_cast<float>(k.centring_factor);
  DrawMessageMarkerPiece(k.page_band, u);
  const float position = k.page_text_position;
  DrawUiText(text, kNormalTextColour, position, position);
  vdk::guest::StackLocal<vdk::be_u8[kListRowBytes]> prompt;
  FormatUiLine(prompt.address(), kListRowBytes,
               UiToolkitText(offsetof(UiToolkitBlock, single_text_format)),
               {GetFrontEndText(kMessagePromptEntry)});
  DrawUiText(prompt.address(), kNormalTextColour, position,
             u * static_cast<float>(k.position_scale));
}

}  // namespace tavo::frontend::ui
