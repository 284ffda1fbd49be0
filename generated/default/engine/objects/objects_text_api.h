// On-screen text: the glyph metrics, the layout cursor and its option groups, measuring, the
// layout of a text object's glyph channels and the glyph-by-glyph layout with its reveal.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_text_records.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
using NodePtr = vdk::GuestPtr<SceneNode>;
}  // namespace tavo::engine::scene

namespace tavo::engine::objects {

using TextCursorPtr = vdk::GuestPtr<TextCursor>;

// ---- Glyph metrics ---------------------------------------------------------------------------

// The glyph of a character: 0 below the space, lower-case letters share the upper-case glyphs
// (code - 64), 160 and up code - 64, every other code - 32; modulo 256. Also CharToGlyphIndex.
inline constexpr vdk::guest::Entry<0x82129E18, uint8_t(uint8_t character)> kGlyphIndexOfChar;
// Every width table entry = width.
inline constexpr vdk::guest::Entry<0x8212A258, void(float width)> kFillGlyphWidths;
// The spacing defaults (a line height or scale below the unset value keeps the old one), then
// every glyph width = width. Also SetObjectScaleValues, SetRangeAndFill.
inline constexpr vdk::guest::Entry<0x8212A4E8, void(float width, float line_height, float scale)>
    kSetTextSpacing;
// The width table from a list of decimal numbers (scaled by the text unit); separators become
// colons again. Also ApplyTextListW.
inline constexpr vdk::guest::Entry<0x8212A270, void(uint32_t text)> kLoadGlyphWidths;
// The per-character scale list (at most its 56 entries) and its count from a list of numbers.
inline constexpr vdk::guest::Entry<0x8212A330, void(uint32_t text)> kLoadCharacterScaleList;

// ---- The cursor ------------------------------------------------------------------------------

// A new cursor for the owner's text, width limit given; clears the glyph base and allocates the
// placement stream once.
inline constexpr vdk::guest::Entry<0x8212A518,
                                   void(TextCursorPtr cursor, scene::NodePtr owner, float width)>
    kInitTextCursor;
// One option group at the letter (after the slash): its effect on the cursor (and the two flag
// bytes for a line break); the characters from the letter through the group's colon. Also
// ParseTextEscape.
inline constexpr vdk::guest::Entry<0x82129E70,
                                   uint32_t(TextCursorPtr cursor, uint32_t letter,
                                            uint32_t line_break, uint32_t second_flag)>
    kParseTextOption;
// Consumes the option groups before the next character and that character, writing it and the
// line-break byte; the position to go on from (0 at the end). Also StepTextCursor.
inline constexpr vdk::guest::Entry<0x8212A5C8,
                                   uint32_t(TextCursorPtr cursor, scene::NodePtr owner,
                                            uint32_t text, uint32_t character, uint32_t line_break)>
    kAdvanceTextCursor;

// ---- Measuring -------------------------------------------------------------------------------

// The characters of the line at the position that fit the cursor's width (the cursor is left as
// it was); the width they take through used.
inline constexpr vdk::guest::Entry<0x8212A9B0,
                                   int16_t(TextCursorPtr cursor, scene::NodePtr owner,
                                           uint32_t text, vdk::GuestPtr<vdk::be_f32> used)>
    kMeasureTextLine;
// The width of the widest line of the text into the cursor's width. Also LayoutObjectText.
inline constexpr vdk::guest::Entry<0x8212AED8, void(uint32_t text, TextCursorPtr cursor)>
    kMeasureTextWidth;

// ---- Layout ----------------------------------------------------------------------------------

// Lays the text (from start, length characters or to its end when negative) out into the text
// object's glyph channels, line by line within the width; with a line-record array it only
// fills records 0 .. last_line. The sixth argument's register carries the width. Also
// LayoutTextLines, PlayChannelTextAnimation.
inline constexpr vdk::guest::Entry<0x8212AA90, void(uint32_t cursor, uint32_t owner, uint32_t text,
                                                    int32_t start, int32_t length, float width,
                                                    int32_t lines, int32_t last_line)>
    kLayoutText;
// Creates, links and places the node of one character channel: x, y, the glyph's advance, the
// jitter and the glyph scale. Also PlaceGlyph.
inline constexpr vdk::guest::Entry<0x8212B5D0,
                                   void(scene::NodePtr owner, uint32_t channel, uint32_t glyph,
                                        float x, float y, float advance, float jitter, float scale)>
    kPlaceGlyphChannel;
// The glyph layout: every character now (reveal index 0xFFFF) or the one at the reveal index,
// with the reveal's event groups; the event word. Also SetObjectText.
inline constexpr vdk::guest::Entry<0x8212B798,
                                   uint32_t(TextCursorPtr cursor, scene::NodePtr owner,
                                            uint32_t text, uint16_t start, int32_t length,
                                            uint32_t first_glyph, uint32_t reveal_index,
                                            uint32_t event_target)>
    kLayoutTextGlyphs;
// One step of the glyph layout (see kLayoutTextGlyphs); the position to go on from.
inline constexpr vdk::guest::Entry<0x8212B098,
                                   uint32_t(TextCursorPtr cursor, uint32_t owner, uint32_t text,
                                            uint32_t character, uint32_t line_break, uint32_t mode,
                                            uint32_t reveal_index, uint32_t event_word,
                                            uint32_t event_target_cell, uint32_t glyph_slot,
                                            uint32_t character_position)>
    kStepGlyphLayout;

}  // namespace tavo::engine::objects
