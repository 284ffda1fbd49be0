// The glyph layout of a text object: every character of a text placed at once into the owner's
// glyph slots, or one character per call at a stored reveal index, with the reveal's timed
// event groups (an event value for the caller, a signed value into a target word).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_text_api.h"
#include "engine/objects/text/text_internal.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::objects {

namespace {

using text::CharAt;
using text::DecimalAt;
using text::Unset;

// Read from the caller's reveal index word, this value selects the all-at-once layout.
// LayoutTextGlyphs overwrites that word with its own count before it returns, so the word must be
// set to 0xFFFF again before each full layout.
constexpr uint16_t kLayAllNow = 0xFFFF;

uint8_t Upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
}

vdk::be_u16& U16At(uint32_t address) {
  return vdk::guest::At<vdk::be_u16>(address);
}
vdk::be_u32& U32At(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The offset just past the colon of the group whose letter is at offset; the terminator's offset
// when the text ends first.
uint32_t PastColon(uint32_t text, uint32_t letter) {
  // The scan for the colon begins one byte past the letter, so a terminator in the letter's place
  // has to stop here or the scan would start beyond the text. For "/E12:A" with letter 1 the colon
  // is at 4 and the result is 5.
  if (CharAt(text, letter) == 0) return letter;
  const uint32_t colon = text::ColonOrEnd(text + letter + 1) - text;
  return CharAt(text, colon) == ':' ? colon + 1 : colon;
}

// Stores into the event target word whose address the cell holds (none for a cell or word 0).
void SetEventTarget(uint32_t cell, int32_t value) {
  if (cell == 0) return;
  const uint32_t target = U32At(cell);
  if (target != 0) vdk::guest::At<vdk::be_s32>(target) = value;
}

// Consumes the option groups at position and then one character, and returns the address after it.
// The pen moves by the advance the previous step left in the cursor, so pen_x is where this
// character begins; its own advance waits for the next step.
uint32_t StepAllAtOnce(TextCursorPtr cursor, uint32_t position, uint32_t character,
                       uint32_t line_break, uint32_t character_position) {
  vdk::guest::StackLocal<vdk::be_u8> local_break;
  while (CharAt(position, 0) == '/') {
    ++position;
    position += ParseTextOption(cursor, position, line_break, local_break.address());
  }
  const uint8_t c = CharAt(position, 0);
  // The terminator is not stepped over. The character byte then becomes 0, which ends the caller's
  // loop.
  if (c != 0) ++position;
  const float scale = text::GlyphScaleAt(cursor, U16At(character_position));
  cursor->glyph_scale = scale;
  // A line-break group has already put pen_x and advance back to their start values, so the
  // previous advance is not added after one.
  if (*local_break == 0) cursor->pen_x = cursor->pen_x + cursor->advance;
  const float advance = scale * text::CharacterWidth(cursor, c);
  cursor->advance = advance;
  cursor->glyph_advance = advance;
  text::SetByte(character, c);
  // Counts characters but not option groups, because it indexes the per-character scale list.
  U16At(character_position) = static_cast<uint16_t>(U16At(character_position) + 1);
  return position;
}

// Handles one reveal step at the stored index: a pending event, an event group or a single
// character. Each path returns the end of the text, so the loop in LayoutTextGlyphs runs once per
// call in this mode; progress is carried by the reveal index.
uint32_t StepReveal(TextCursorPtr cursor, uint32_t text_address, uint32_t character,
                    uint32_t line_break, uint32_t reveal_index, uint32_t event_word,
                    uint32_t event_target_cell, uint32_t glyph_slot, uint32_t character_position) {
  const uint32_t length = vdk::crt::Strlen(text_address);
  const uint32_t end = text_address + length;
  uint32_t i = U16At(reveal_index);
  // Cleared first so that each early return reports character 0, for which the caller places no
  // glyph.
  text::SetByte(character, 0);
  // An index at or past the terminator shows nothing (the walk stops there).
  if (i >= length) return end;
  vdk::guest::StackLocal<vdk::be_u8> local_break;
  *local_break = 1;
  uint8_t c = CharAt(text_address, i);
  // With an event value still in the word this step shows no character: it either takes an E group
  // standing at the index or clears the word and leaves the index where it is.
  if (U32At(event_word) != 0) {
    if (c == '/' && Upper(CharAt(text_address, i + 1)) == 'E') {
      U32At(event_word) = static_cast<uint32_t>(DecimalAt(text_address + i + 2));
      U16At(reveal_index) = static_cast<uint16_t>(PastColon(text_address, i + 1));
    } else {
      U32At(event_word) = 0;
    }
    return end;
  }
  // Other groups are only skipped here, since the layout pass below applies them. An E, D or P
  // group ends the step with the index past its colon: "/E7:A" at index 0 stores event 7 and index
  // 4, and a later call shows the A.
  while (c == '/') {
    ++i;
    const uint8_t letter = Upper(CharAt(text_address, i));
    const int32_t value = DecimalAt(text_address + i + 1);
    i = PastColon(text_address, i);
    if (letter == 'E' || letter == 'D' || letter == 'P') {
      if (letter == 'E') U32At(event_word) = static_cast<uint32_t>(value);
      if (letter == 'D') SetEventTarget(event_target_cell, value);
      // P stores the negated value, so "/P5:" gives -5 where "/D5:" gives 5. The subtraction is
      // unsigned because negating the lowest int32_t would overflow.
      if (letter == 'P') SetEventTarget(event_target_cell, static_cast<int32_t>(0u - static_cast<uint32_t>(value)));
      U16At(reveal_index) = static_cast<uint16_t>(i);
      return end;
    }
    c = CharAt(text_address, i);
  }
  // Stored before the terminator test, so groups that close the text are not read again by the
  // next call.
  U16At(reveal_index) = static_cast<uint16_t>(i);
  if (c == 0) return end;
  // Lay the text out from its start through index i: the character at i gets the slot, pen
  // position, scale and advance it has when the whole text is laid out.
  U16At(glyph_slot) = 0xFFFF;
  uint32_t visible = 0;
  float scale = text::DefaultScale();
  float width = Unset();
  for (uint32_t k = 0; k <= i; ++k) {
    const uint8_t ck = CharAt(text_address, k);
    if (ck == '/') {
      const uint32_t used =
          ParseTextOption(cursor, text_address + k + 1, line_break, local_break.address());
      // The count runs from the letter at k + 1 through the colon: for "/Z50:A" at k = 0 it is 4,
      // k becomes 4, and the loop's own increment reaches the A.
      k += used;  // onto the group's colon
      continue;
    }
    // Taken before scale and width change, as it is the previous character's advance at the
    // previous character's scale.
    const float previous = scale * width;
    scale = text::GlyphScaleAt(cursor, visible);
    width = text::CharacterWidth(cursor, ck);
    cursor->glyph_scale = scale;
    // The slot starts at 0xFFFF, so the first character wraps it to 0. For "AB" at index 1 the
    // slot ends as 1 and visible as 2.
    U16At(glyph_slot) = static_cast<uint16_t>(U16At(glyph_slot) + 1);
    if (*local_break != 0) {
      *local_break = 0;
    } else {
      cursor->advance = cursor->advance + previous;
    }
    ++visible;
  }
  cursor->glyph_advance = scale * width;
  cursor->pen_x = cursor->pen_x + cursor->advance;
  text::SetByte(character, c);
  U16At(character_position) = static_cast<uint16_t>(visible);
  return end;
}

}  // namespace

// Clears the line-break byte, then picks the walk by mode. The all-at-once walk takes position as
// the next character's address; the reveal walk takes it as the fixed start from which its index
// counts.
uint32_t StepGlyphLayout(TextCursorPtr cursor, uint32_t owner, uint32_t position,
                         uint32_t character, uint32_t line_break, uint32_t mode,
                         uint32_t reveal_index, uint32_t event_word, uint32_t event_target_cell,
                         uint32_t glyph_slot, uint32_t character_position) {
  vdk::guest::Enter(kStepGlyphLayout);
  (void)owner;
  text::SetByte(line_break, 0);
  if (mode != 0) return StepAllAtOnce(cursor, position, character, line_break, character_position);
  return StepReveal(cursor, position, character, line_break, reveal_index, event_word,
                    event_target_cell, glyph_slot, character_position);
}
VDK_GUEST_FUNCTION(kStepGlyphLayout, StepGlyphLayout);

uint32_t LayoutTextGlyphs(TextCursorPtr cursor, scene::NodePtr owner, uint32_t text_address,
                          uint16_t start, int32_t length, uint32_t first_glyph,
                          uint32_t reveal_index, uint32_t event_target) {
  vdk::guest::Enter(kLayoutTextGlyphs);
  // The step functions take guest addresses, so these values live in a guest stack block and are
  // passed by offsetof; the host cannot keep them in plain locals.
  struct Counters {
    vdk::be_u32 event_word;
    vdk::be_u32 target_cell;
    vdk::be_u16 working;
    vdk::be_u16 glyph_slot;
    vdk::be_u16 character_position;
    vdk::be_u8 character;
    vdk::be_u8 line_break;
  };
  vdk::guest::StackLocal<Counters> counters;
  const uint32_t base = counters.address();
  counters->target_cell = event_target;
  // The text ends at its terminator whatever length and start say.
  const uint32_t text_length = vdk::crt::Strlen(text_address);
  // A negative length means up to the terminator. The length counts from text_address and not from
  // start, so start 3 with length 5 covers offsets 3 and 4.
  if (length < 0 || static_cast<uint32_t>(length) > text_length)
    length = static_cast<int32_t>(text_length);
  const uint32_t end = text_address + static_cast<uint32_t>(length);
  uint16_t full_length = 0;
  if (CharAt(first_glyph, 0) == 1)
    full_length = static_cast<uint16_t>(vdk::crt::Strlen(text_address));
  const bool all_now = U16At(reveal_index) == kLayAllNow;
  const uint32_t mode = all_now ? 1 : 0;
  counters->working = all_now ? 0 : static_cast<uint16_t>(U16At(reveal_index));
  counters->character_position = start;
  uint32_t p = start <= text_length ? text_address + start : end;
  const uint32_t reveal_text = p;
  InitTextCursor(cursor, owner, Unset());
  while (p < end && CharAt(p, 0) != 0) {
    const uint32_t next = StepGlyphLayout(
        cursor, owner.address(), all_now ? p : reveal_text, base + offsetof(Counters, character),
        base + offsetof(Counters, line_break), mode, base + offsetof(Counters, working),
        base + offsetof(Counters, event_word), base + offsetof(Counters, target_cell),
        base + offsetof(Counters, glyph_slot), base + offsetof(Counters, character_position));
    // Every step moves on (the terminator stops the next test).
    p = next > p ? next : end;
    const uint16_t frames = motion::animation::kGetPoseChannelCount(cursor->glyph_set);
    const uint8_t c = counters->character;
    // Character 0 from a step ends the loop here, before any glyph is placed; the index a reveal
    // step stored is still written back after the loop.
    if (c < 0x20) break;
    const int16_t glyph =
        static_cast<int16_t>(kGlyphIndexOfChar(c) + static_cast<int16_t>(*kGlyphBase));
    // A glyph outside the set ends the layout. In reveal mode the index has not moved past the
    // character yet, so the next call meets it again.
    if (glyph < 0 || glyph >= frames) break;
    // Channels are requested once, when the first glyph is known to be placeable. The size is the
    // length of the whole text with its option groups, and the flag is cleared even when the owner
    // has no object.
    if (CharAt(first_glyph, 0) == 1) {
      const vdk::GuestPtr<GameObject> object(owner ? static_cast<uint32_t>(owner->owner) : 0u);
      if (object && object->animation != 0)
        kAllocateTextChannels(vdk::GuestPtr<AnimationComponent>(object->animation), full_length);
      text::SetByte(first_glyph, 0);
    }
    kPlaceGlyphChannel(owner, counters->glyph_slot, static_cast<uint32_t>(glyph), cursor->pen_x,
                       cursor->line_y, cursor->glyph_advance, cursor->jitter,
                       cursor->glyph_scale);
    counters->glyph_slot = static_cast<uint16_t>(counters->glyph_slot + 1);
    // In reveal mode this moves the index past the character just shown; in the all-at-once mode
    // it counts the glyphs placed.
    counters->working = static_cast<uint16_t>(counters->working + 1);
    U16At(reveal_index) = counters->working;
  }
  U16At(reveal_index) = counters->working;
  return counters->event_word;
}
VDK_GUEST_FUNCTION(kLayoutTextGlyphs, LayoutTextGlyphs);

}  // namespace tavo::engine::objects
