// What the menu pages share among their files: the front end's state they read (the current page,
// the slide position, the toolkit's constants) in one place, and the sprite call on the current
// text view.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/ui/text_records.h"
#include "frontend/ui/text_store_api.h"
#include "frontend/ui/ui_pages_api.h"
#include "frontend/ui/ui_pages_records.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui::pages {

// The page colours.
inline constexpr uint32_t kPageTextColour = 0xFFF5E9CF;

inline const UiPageConstants& Constants() { return *kUiPageConstants; }
inline uint32_t FormatAddress(const PageFormat& format) { return vdk::guest::AddressOf(&format[0]); }

// A sprite of the constants on the current text view.
inline void DrawPageSprite(const PageSprite& s, uint32_t material) {
  render::passes::kDrawScreenSprite(*kCurrentTextView, s.left, s.top, s.right, s.bottom, s.u0,
                                    s.u1, s.v0, s.v1, material);
}

}  // namespace tavo::frontend::ui::pages
