// The layout cursor: its set-up, the option groups of a text (a slash, a letter, a decimal value
// or one character, a colon), the step over one character and the measuring of a line and of a
// whole text.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_text_api.h"
#include "engine/objects/text/text_internal.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::objects {

namespace {

using text::CharAt;
using text::DecimalAt;
using text::Unset;
using text::UnitScale;

uint8_t Upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
}

// The animation set of the owner's object (its fonts are the list at +0x2C), 0 when the node
// has no object or the object no animation component.
uint32_t AnimationSetOf(scene::NodePtr owner) {
  if (!owner || owner->owner == 0) return 0;
  const vdk::GuestPtr<GameObject> object(owner->owner);
  if (object->animation == 0) return 0;
  return vdk::GuestPtr<AnimationComponent>(object->animation)->animation_set;
}

// Item n of the list is the font; the result is 0 when the owner has no animation set.
uint32_t FontOf(scene::NodePtr owner, int16_t n) {
  const uint32_t set = AnimationSetOf(owner);
  return set != 0 ? kLinkedListItemAt(vdk::GuestPtr<LinkedItemHolder>(set), n) : 0u;
}

// What measuring works on: the character and line-break byte a step writes.
struct StepBytes {
  // Steps write these through guest addresses, so the struct is used as a guest stack block.
  // second_flag only gives ParseTextOption a place to write; the measuring code does not read it.
  vdk::be_u8 character;
  vdk::be_u8 line_break;
  vdk::be_u8 second_flag;
};

}  // namespace

// Must run before a text is walked, since the steps build on these values. It also resets the
// glyph base shared by all cursors, so an O group of one text does not shift the glyphs of the
// next.
void InitTextCursor(TextCursorPtr cursor, scene::NodePtr owner, float width) {
  vdk::guest::Enter(kInitTextCursor);
  *kGlyphBase = 0;
  // The random stream is taken once and then shared by later cursors.
  if (*kTextRandomStream == kNoRandomStream)
    *kTextRandomStream = resource::shared::kAllocRandomChannel();
  const float unset = Unset();
  cursor->width = width;
  cursor->pen_x = unset;
  cursor->line_y = unset;
  cursor->advance = unset;
  cursor->fixed_advance = kTextSpacingSettings[0];
  cursor->line_height = kTextSpacingSettings[1];
  cursor->text_scale = kTextSpacingSettings[2];
  cursor->justification = kJustifyLeft;
  cursor->glyph_scale = unset;
  cursor->jitter = unset;
  cursor->glyph_set = FontOf(owner, 0);
}
VDK_GUEST_FUNCTION(kInitTextCursor, InitTextCursor);

// Applies one group whose letter is at the given address and returns the bytes from the letter
// through the colon. "Z50:" gives 4, while "Z50" at the end of the text gives 3, which leaves the
// caller on the terminator. Unknown letters change nothing but are still counted, which is how
// event groups are passed over.
uint32_t ParseTextOption(TextCursorPtr cursor, uint32_t letter, uint32_t line_break,
                         uint32_t second_flag) {
  vdk::guest::Enter(kParseTextOption);
  const float value = static_cast<float>(DecimalAt(letter + 1));
  switch (Upper(CharAt(letter, 0))) {
    // C centres the text here, whereas in AdvanceTextCursor it selects a font.
    case 'C':
      cursor->justification = kJustifyCentre;
      break;
    case 'H':
      cursor->line_height = value * UnitScale();
      break;
    case 'L':
      text::SetByte(line_break, 1);
      text::SetByte(second_flag, 1);
      cursor->pen_x = Unset();
      cursor->advance = Unset();
      // Uses the line height in force now, so an H group has to stand before the L group it is
      // meant for.
      cursor->line_y = cursor->line_y - cursor->line_height;
      break;
    case 'O':
      *kGlyphBase = DecimalAt(letter + 1);
      break;
    case 'W':
      cursor->fixed_advance = value * UnitScale();
      break;
    case 'Z':
      cursor->text_scale = value * UnitScale();
      break;
    default:
      break;
  }
  // Through the colon; a group the text ends in counts up to the terminator.
  const uint32_t colon = CharAt(letter, 0) != 0 ? text::ColonOrEnd(letter + 1) : letter;
  return colon - letter + (CharAt(colon, 0) == ':' ? 1 : 0);
}
VDK_GUEST_FUNCTION(kParseTextOption, ParseTextOption);

// Takes the groups at position and then one character, and returns the address to continue from.
// The end of the text is reported as a line break with character 0 and a result of 0; passing that
// 0 back in gives the same answer again.
uint32_t AdvanceTextCursor(TextCursorPtr cursor, scene::NodePtr owner, uint32_t position,
                           uint32_t character, uint32_t line_break) {
  vdk::guest::Enter(kAdvanceTextCursor);
  text::SetByte(line_break, 0);
  if (position == 0 || CharAt(position, 0) == 0) {
    text::SetByte(line_break, 1);
    text::SetByte(character, 0);
    return 0;
  }
  uint8_t c = CharAt(position, 0);
  uint32_t p = position + 1;
  while (c == '/') {
    const uint8_t letter = CharAt(p, 0);
    switch (Upper(letter)) {
      case 'Z':
        ++p;
        cursor->text_scale = static_cast<float>(DecimalAt(p)) * UnitScale();
        break;
      case 'J':
        // J stores the byte after the letter as it stands, not a decimal value.
        ++p;
        cursor->justification = CharAt(p, 0);
        break;
      case 'C':
        ++p;
        cursor->glyph_set = FontOf(owner, static_cast<int16_t>(DecimalAt(p)));
        break;
      case 'H':
        ++p;
        // The text scale is multiplied in when the group is read, so a Z group further on does not
        // change this height. W below works the same way, while ParseTextOption stores both
        // unscaled.
        cursor->line_height =
            static_cast<float>(DecimalAt(p)) * UnitScale() * cursor->text_scale;
        break;
      case 'L':
        text::SetByte(line_break, 1);
        cursor->advance = Unset();
        cursor->pen_x = Unset();
        cursor->line_y = cursor->line_y - cursor->line_height;
        break;
      case 'O':
        ++p;
        *kGlyphBase = DecimalAt(p);
        break;
      case 'R': {
        ++p;
        const int32_t value = DecimalAt(p);
        cursor->jitter = static_cast<float>(value) * UnitScale();
        resource::shared::kSetRandomCursor(*kTextRandomStream, value);
        break;
      }
      case 'W':
        ++p;
        cursor->fixed_advance =
            static_cast<float>(DecimalAt(p)) * UnitScale() * cursor->text_scale;
        break;
      case '/':
      case ':':
        ++p;
        break;
      default:
        break;
    }
    // The group's colon; a group without one ends at the text's end, which ends the text.
    const uint32_t colon = CharAt(p, 0) != 0 ? text::ColonOrEnd(p + 1) : p;
    // Character 0 is reported with the position on the terminator, so the next call reports the
    // end.
    if (CharAt(colon, 0) != ':') {
      c = 0;
      p = colon;
      break;
    }
    c = CharAt(colon, 1);
    p = colon + 1;
    // The character after a line break is the next call's; the terminator is never passed.
    if (CharAt(line_break, 0) == 0 && c != 0) ++p;
  }
  // While the pen is still at its start value a run of spaces is passed over: "  AB" yields the A
  // in one call.
  if (cursor->pen_x == Unset() && c == ' ') {
    do {
      c = CharAt(p, 0);
      if (c != 0) ++p;
    } while (c == ' ');
  }
  // Adds the previous character's advance before the new one is worked out below, so pen_x is the
  // left edge of this character.
  cursor->pen_x = cursor->pen_x + cursor->advance;
  text::SetByte(character, c);
  if (CharAt(line_break, 0) != 0) return p;
  if (cursor->fixed_advance != Unset()) {
    cursor->advance = cursor->fixed_advance;
    return p;
  }
  // A text scale of 0 means the scale list applies. Only its first entry is used here, while
  // GlyphScaleAt picks the entry by character position.
  float scale = cursor->text_scale;
  if (scale == 0.0f) scale = *kCharacterScaleCount != 0 ? kCharacterScaleList[0] : text::DefaultScale();
  cursor->advance = kGlyphWidthTable[kGlyphIndexOfChar(c)] * scale;
  return p;
}
VDK_GUEST_FUNCTION(kAdvanceTextCursor, AdvanceTextCursor);

// Counts the characters that fit the cursor's width before a line break or the end of the text,
// and stores the width they take in used_out. It walks with the real cursor and then restores its
// bytes, so the caller can lay out the same line afterwards.
int16_t MeasureTextLine(TextCursorPtr cursor, scene::NodePtr owner, uint32_t position,
                        vdk::GuestPtr<vdk::be_f32> used_out) {
  vdk::guest::Enter(kMeasureTextLine);
  float limit = cursor->width;
  if (limit < Unset()) limit = *image::kImageFloat5DA8;
  float used = Unset();
  int16_t count = 0;
  uint8_t saved[sizeof(TextCursor)];
  std::memcpy(saved, &*cursor, sizeof(saved));
  vdk::guest::StackLocal<StepBytes> bytes;
  const uint32_t character = bytes.address() + offsetof(StepBytes, character);
  const uint32_t line_break = bytes.address() + offsetof(StepBytes, line_break);
  // The bound keeps count within its int16_t result.
  while (count < INT16_MAX) {
    position = AdvanceTextCursor(cursor, owner, position, character, line_break);
    if (bytes->line_break != 0) break;
    // The character's advance: what it adds to the line.
    const float next = cursor->advance + used;
    // A character that reaches the limit exactly is left out: with limit 30 and advances of 10 the
    // count is 2 and the used width 20.
    if (next >= limit) break;
    used = next;
    ++count;
  }
  std::memcpy(&*cursor, saved, sizeof(saved));
  *used_out = used;
  return count;
}
VDK_GUEST_FUNCTION(kMeasureTextLine, MeasureTextLine);

// Here cursor->width is the running sum of the current line and finally the result, the widest
// line. It must hold the starting width on entry, and option groups leave their settings in the
// cursor.
void MeasureTextWidth(uint32_t text_address, TextCursorPtr cursor) {
  vdk::guest::Enter(kMeasureTextWidth);
  float widest = Unset();
  uint32_t index = 0;
  vdk::guest::StackLocal<StepBytes> bytes;
  uint32_t p = text_address;
  for (uint8_t c = CharAt(p, 0); c != 0; c = CharAt(p, 0)) {
    if (c == '/') {
      // ParseTextOption only ever sets this byte, so it is cleared before each group.
      bytes->line_break = 0;
      const uint32_t used =
          ParseTextOption(cursor, p + 1, bytes.address() + offsetof(StepBytes, line_break),
                          bytes.address() + offsetof(StepBytes, second_flag));
      p += 1 + used;
      if (bytes->line_break != 0) {
        if (cursor->width > widest) widest = cursor->width;
        cursor->width = Unset();
      }
      continue;
    }
    const float scale = text::GlyphScaleAt(cursor, index);
    const float advance = text::CharacterWidth(cursor, c);
    cursor->width = vdk::ppc::MultiplyAddSingle(advance, scale, cursor->width);
    // Not reset at a line break, so the scale list runs on across lines.
    ++index;
    ++p;
  }
  // The last line has no break to close it and is compared here: lines of 30 and 20 leave a width
  // of 30.
  if (widest > cursor->width) cursor->width = widest;
}
VDK_GUEST_FUNCTION(kMeasureTextWidth, MeasureTextWidth);

}  // namespace tavo::engine::objects
