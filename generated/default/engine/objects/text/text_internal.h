// What the text files share: the image's layout constants, bounded reads of a text and the
// scale and width of one character.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_text_api.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

// The cursor's operations the layouts call directly (the entries of objects_text_api.h).
void InitTextCursor(TextCursorPtr cursor, scene::NodePtr owner, float width);
uint32_t ParseTextOption(TextCursorPtr cursor, uint32_t letter, uint32_t line_break,
                         uint32_t second_flag);
uint32_t AdvanceTextCursor(TextCursorPtr cursor, scene::NodePtr owner, uint32_t position,
                           uint32_t character, uint32_t line_break);
int16_t MeasureTextLine(TextCursorPtr cursor, scene::NodePtr owner, uint32_t position,
                        vdk::GuestPtr<vdk::be_f32> used_out);

}  // namespace tavo::engine::objects

namespace tavo::engine::objects::text {

// The unset value of pen x, the advance and the fixed advance (also where every line starts).
inline float Unset() {
  return *image::kZero;
}
// The default text scale.
inline float DefaultScale() {
  return *image::kOne;
}
// Multiplies every decimal value of the option groups and of the number lists.
inline float UnitScale() {
  return *image::kImageFloat5DA0;
}

inline uint8_t CharAt(uint32_t text, uint32_t offset) {
  return vdk::guest::At<vdk::be_u8>(text + offset);
}
inline void SetByte(uint32_t address, uint8_t value) {
  vdk::guest::At<vdk::be_u8>(address) = value;
}

// The address of the first colon from position on; the text's terminating zero when the text
// ends first (a group without its colon ends at the end of the text, never past it).
inline uint32_t ColonOrEnd(uint32_t position) {
  for (;;) {
    const uint8_t c = CharAt(position, 0);
    if (c == ':' || c == 0) return position;
    ++position;
  }
}

// The decimal value that starts at the address (C runtime conversion, base 10).
int32_t DecimalAt(uint32_t address);

// The scale of a glyph: the cursor's text scale unless it is zero (either sign), else entry
// (position modulo count) of the scale list when it has entries, else the default scale.
float GlyphScaleAt(TextCursorPtr cursor, uint32_t position);
// The advance of a character at scale 1: the fixed advance when set, else its glyph's width.
float CharacterWidth(TextCursorPtr cursor, uint8_t character);

// Splits a writable text in place as the C runtime's tokenizer does: separators before a token
// are skipped, the first separator after it becomes 0.
class Tokens {
 public:
  Tokens(uint32_t text, uint32_t separators);
  // The next token's address, 0 when none is left.
  uint32_t Next();

 private:
  bool IsSeparator(uint8_t c) const;
  uint32_t position_;
  char separators_[16] = {};
};

}  // namespace tavo::engine::objects::text
