// What the menu pages share among their files: the front end's state they read (the current page,
// the selection, the slide position, the progress and the list entries), the toolkit calls they
// make, and the line buffers they format into.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_options_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menu_navigation_records.h"
#include "frontend/menus/progress_api.h"
#include "frontend/menus/progress_records.h"
#include "frontend/menus/save_game_records.h"
#include "frontend/ui/pages/score_code_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/pages/ui_pages_api.h"
#include "frontend/ui/pages/ui_pages_records.h"
#include "frontend/ui/frame/ui_sounds_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui::pages {

// The page colours.
inline constexpr uint32_t kPageTextColour = kNormalTextColour;
// The third text coordinate the UI texts pass.
inline constexpr float kUiTextDepth = 0.0f;

// The pages' fixed local buffers: one line of text, and one character cell.
inline constexpr uint32_t kLineBytes = 300;
inline constexpr uint32_t kCellBytes = 64;
using LineBuffer = vdk::be_u8[kLineBytes];
using CellBuffer = vdk::be_u8[kCellBytes];

inline const UiPageConstants& Constants() {
  return *kUiPageConstants;
}
inline uint32_t FormatAddress(const PageFormat& format) {
  return vdk::guest::AddressOf(&format[0]);
}

// Formats into a local buffer (cut at its end) and answers the buffer's address.
template <uint32_t kBytes>
uint32_t FormatLine(vdk::guest::StackLocal<vdk::be_u8[kBytes]>& buffer, const PageFormat& format,
                    std::initializer_list<vdk::crt::VarArg> args) {
  FormatUiLine(buffer.address(), kBytes, FormatAddress(format), args);
  return buffer.address();
}

// A sprite of the constants on the current text view.
inline void DrawPageSprite(const PageSprite& s, uint32_t material) {
  render::passes::kDrawScreenSprite(*kCurrentTextView, s.left, s.top, s.right, s.bottom, s.u_left,
                                    s.u_right, s.v_top, s.v_bottom, material);
}

inline void SetFullAlpha() {
  render::passes::kSetRenderAlpha(static_cast<double>(static_cast<float>(*kFullAlpha)));
}
inline float PositionScale() {
  return *kPositionScale;
}
inline float SlideX() {
  return *kSlideX;
}

// Integer steps on the front end's words as the console computes them: 32-bit, wrapping (the
// words come from guest memory and may hold anything).
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// The grid index of a row and column: row x columns + column.
inline int32_t GridIndex(int32_t row, int32_t columns, int32_t column) {
  return WrapAdd(WrapMultiply(row, columns), column);
}

// ---- The front end's state

inline vdk::GuestPtr<menus::FrontEndPage> CurrentPage() {
  return menus::CurrentPage();
}
inline uint32_t CurrentPageId() {
  return CurrentPage()->pageId;
}
inline int32_t SelectedItem() {
  return static_cast<int32_t>(menus::kSelectedItem->get());
}
inline vdk::GuestPtr<menus::FrontEndPage> SaveSlotsPage() {
  return menus::PageAt(*menus::kSaveSlotsSlot);
}
inline uint32_t UnlockGridTextBase() {
  return menus::kFrontEndLayoutWords[0];
}
inline uint32_t UnlockListTextBase() {
  return menus::kFrontEndLayoutWords[1];
}

}  // namespace tavo::frontend::ui::pages
