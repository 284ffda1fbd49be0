// The console image's values the front end reads by address: the page slide's constants, the
// level names the menus compare the current level with or start (texts placed by the caller), the
// front-end text id table and the default text; the glyph metrics' and the text blocks' constants
// and the format texts the rows, the highlighted row and the title box are printed with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "process/game_image/game_image_data.h"

namespace tavo::test {

// The slide's constants (pixels of the page content; one step a frame), chosen so that a page
// slides out and in within a few frames: the content leaves past either edge, the title box
// hides above its rest place.
inline constexpr float kFrontEndSlideStep = 128.0f;
inline constexpr float kFrontEndLowEdge = -640.0f;
inline constexpr float kFrontEndHighEdge = 640.0f;
inline constexpr float kFrontEndTitleHidden = -64.0f;
inline constexpr float kFrontEndTitleRest = 0.0f;

// The font's pixels are those of a 640 x 480 view: glyph advances and heights scale with the
// view's width over 640 and height over 480; a wider view than 4:3 narrows the advances by its
// ratio, so glyphs keep their shape.
inline constexpr float kGlyphAdvanceUnit = 1.0f / 640;
inline constexpr float kGlyphHeightUnit = 1.0f / 480;
inline constexpr float kReferenceAspectRatio = 0.75f;
inline constexpr float kWideViewFactor = 1.0f / 0.75f;
// A text position of 1000 is the view's whole width or height.
inline constexpr float kTextPositionUnit = 0.001f;
// The character that ends a markup argument.
inline constexpr char kMarkupArgumentTerminator = ';';
// The highlighted row: the row's text in the colour red 255, green the highlight pulse, blue 0.
inline constexpr const char* kHighlightFormat = "\\c255:%d:0;%s";

// Appends the values; add_text places a text and answers its guest address.
void AddFrontEndImageData(std::vector<GameImageDatum>& data,
                          const std::function<uint32_t(const std::string&)>& add_text);

}  // namespace tavo::test
