// The glyph metrics every text shares: the character-to-glyph mapping, the advance-width table,
// the per-character scale list and the spacing defaults a new cursor takes.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/convert.h>

#include "engine/objects/objects_text_api.h"
#include "engine/objects/text/text_internal.h"

namespace tavo::engine::objects {

namespace text {

int32_t DecimalAt(uint32_t address) {
  return vdk::crt::Atoi(address);
}

float GlyphScaleAt(TextCursorPtr cursor, uint32_t position) {
  const float scale = cursor->text_scale;
  if (scale != 0.0f) return scale;
  const uint32_t count = *kCharacterScaleCount;
  // A count past the list's room (left by an older load) cycles over the entries it has.
  const uint32_t cycle = count < kCharacterScaleCapacity ? count : kCharacterScaleCapacity;
  if (cycle != 0) return kCharacterScaleList[position % cycle];
  return DefaultScale();
}

float CharacterWidth(TextCursorPtr cursor, uint8_t character) {
  if (cursor->fixed_advance != Unset()) return cursor->fixed_advance;
  return kGlyphWidthTable[kGlyphIndexOfChar(character)];
}

Tokens::Tokens(uint32_t text, uint32_t separators) : position_(text) {
  for (uint32_t k = 0; k + 1 < sizeof(separators_); ++k) {
    const uint8_t c = CharAt(separators, k);
    if (c == 0) break;
    separators_[k] = static_cast<char>(c);
  }
}

bool Tokens::IsSeparator(uint8_t c) const {
  for (const char s : separators_) {
    if (s == 0) return false;
    if (static_cast<uint8_t>(s) == c) return true;
  }
  return false;
}

uint32_t Tokens::Next() {
  if (position_ == 0) return 0;
  while (CharAt(position_, 0) != 0 && IsSeparator(CharAt(position_, 0)))
    ++position_;
  if (CharAt(position_, 0) == 0) {
    position_ = 0;
    return 0;
  }
  const uint32_t token = position_;
  while (CharAt(position_, 0) != 0 && !IsSeparator(CharAt(position_, 0)))
    ++position_;
  if (CharAt(position_, 0) == 0) {
    position_ = 0;
  } else {
    SetByte(position_, 0);
    ++position_;
  }
  return token;
}

namespace {

// Converts the list's numbers into entries of the table (at most capacity of them), restoring a
// colon before each token after the first; the count stored.
uint32_t LoadNumberList(uint32_t list, vdk::GuestPtr<vdk::be_f32> table, uint32_t capacity) {
  Tokens tokens(list, kTextListSeparators);
  uint32_t count = 0;
  while (count < capacity) {
    const uint32_t token = tokens.Next();
    if (token == 0) break;
    table[count] = static_cast<float>(DecimalAt(token)) * UnitScale();
    if (count != 0) SetByte(token - 1, ':');
    ++count;
  }
  return count;
}

}  // namespace

}  // namespace text

uint8_t GlyphIndexOfChar(uint8_t character) {
  vdk::guest::Enter(kGlyphIndexOfChar);
  if (character < 0x20) return 0;
  if (character >= 'a' && character <= 'z') return static_cast<uint8_t>(character - 0x40);
  if (character >= 0xA0) return static_cast<uint8_t>(character - 0x40);
  return static_cast<uint8_t>(character - 0x20);
}
VDK_GUEST_FUNCTION(kGlyphIndexOfChar, GlyphIndexOfChar);

void FillGlyphWidths(float width) {
  vdk::guest::Enter(kFillGlyphWidths);
  // The first entry's word replicated: the value moves as its bits.
  kGlyphWidthTable[0] = width;
  const uint32_t word = vdk::guest::At<vdk::be_u32>(kGlyphWidthTable.address());
  for (uint32_t i = 1; i < kGlyphCount; ++i)
    vdk::guest::At<vdk::be_u32>(kGlyphWidthTable.address() + 4 * i) = word;
}
VDK_GUEST_FUNCTION(kFillGlyphWidths, FillGlyphWidths);

void SetTextSpacing(float width, float line_height, float scale) {
  vdk::guest::Enter(kSetTextSpacing);
  const float unset = text::Unset();
  kTextSpacingSettings[0] = unset;
  if (!(line_height < unset)) kTextSpacingSettings[1] = line_height;
  if (!(scale < unset)) kTextSpacingSettings[2] = scale;
  FillGlyphWidths(width);
}
VDK_GUEST_FUNCTION(kSetTextSpacing, SetTextSpacing);

void LoadGlyphWidths(uint32_t list) {
  vdk::guest::Enter(kLoadGlyphWidths);
  text::LoadNumberList(list, kGlyphWidthTable, kGlyphCount);
}
VDK_GUEST_FUNCTION(kLoadGlyphWidths, LoadGlyphWidths);

// The list has room for 56 entries: the width table follows it, and longer lists stop there
// instead of overwriting the widths.
void LoadCharacterScaleList(uint32_t list) {
  vdk::guest::Enter(kLoadCharacterScaleList);
  *kCharacterScaleCount = text::LoadNumberList(list, kCharacterScaleList, kCharacterScaleCapacity);
}
VDK_GUEST_FUNCTION(kLoadCharacterScaleList, LoadCharacterScaleList);

}  // namespace tavo::engine::objects
