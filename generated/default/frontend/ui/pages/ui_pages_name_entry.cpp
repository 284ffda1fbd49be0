// The name-entry page (page 0): the prompt, the name typed so far with its cursor, the on-screen
// keyboard as a grid of single-character keys (the last key deletes) and the confirm row; and the
// two services that change the name, accept on a key and a typed character.
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>

#include "frontend/ui/pages/ui_pages_internal.h"

namespace tavo::frontend::ui {

namespace {

constexpr uint32_t kKeyboardEntry = 39;
constexpr uint32_t kPromptEntry = 40;
constexpr uint32_t kConfirmEntry = 64;
// The longest keyboard text read; keys past it are not shown and cannot be pressed.
constexpr uint32_t kMaxKeys = 255;
constexpr int32_t kFirstKeyRowY = 400;
constexpr int32_t kKeyRowPitch = 80;
constexpr int32_t kConfirmRowY = 430;
// The name's characters end one byte before the buffer's end, which keeps the terminator.
constexpr int32_t kLongestName = static_cast<int32_t>(kNameBufferBytes) - 1;

NameEntryKeyboard& Keyboard() {
  return *kNameEntryKeyboard;
}

std::string KeyText() {
  return vdk::guest::ReadString(GetFrontEndText(kKeyboardEntry), kMaxKeys);
}

// The cells the name may use: the capacity, within the buffer.
int32_t NameCells() {
  const int32_t capacity = Keyboard().name_capacity;
  return capacity < kLongestName ? capacity : kLongestName;
}

int32_t NameLength() {
  return static_cast<int32_t>(vdk::guest::ReadString(kNameBuffer, kLongestName).size());
}

// One character into a cell's buffer with one of the single-character formats.
uint32_t FormatCell(vdk::guest::StackLocal<pages::CellBuffer>& cell, const PageFormat& format,
                    uint32_t character) {
  return pages::FormatLine(cell, format, {character});
}

// The deletion and the typing that the keystroke handler and the keys share; a cursor outside
// the name's cells changes nothing.
void DeleteCharacter() {
  NameEntryKeyboard& k = Keyboard();
  const int32_t cells = NameCells();
  int32_t cursor = k.name_cursor;
  if (cursor < 0 || cursor >= cells) return;
  if (cursor > 0) {
    const bool last_filled = cursor == cells - 1 && k.name_buffer[cells - 1] != 0;
    if (!last_filled) cursor -= 1;
  }
  k.name_cursor = cursor;
  k.name_buffer[cursor] = 0;
}

void StoreCharacter(uint8_t ch) {
  NameEntryKeyboard& k = Keyboard();
  const int32_t cells = NameCells();
  const int32_t cursor = k.name_cursor;
  if (cursor < 0 || cursor >= cells) return;
  k.name_buffer[cursor] = ch;
  if (cursor < cells - 1) {
    k.name_cursor = cursor + 1;
  } else {
    k.key_row = pages::WrapSubtract(k.key_rows, 1);
  }
}

}  // namespace

void DrawNameEntryPage() {
  vdk::guest::Enter<"DrawNameEntryPage">();
  const UiPageConstants& constants = pages::Constants();
  const NameEntryConstants& c = constants.name_entry;
  const UiPageFormats& f = constants.formats;
  NameEntryKeyboard& k = Keyboard();
  const std::string key_text = KeyText();
  const int32_t key_count = static_cast<int32_t>(key_text.size());
  const float slide = pages::SlideX();
  const float scale = pages::PositionScale();

  DrawUiFrame(slide - c.frame_left_offset, c.frame_top, slide + c.frame_right_offset,
              c.frame_bottom);

  vdk::guest::StackLocal<pages::LineBuffer> prompt;
  pages::FormatLine(prompt, f.name_prompt, {GetFrontEndText(kPromptEntry)});
  const float prompt_y = c.prompt_y;
  DrawUiText(prompt.address(), pages::kPageTextColour, slide * scale, prompt_y);
  const float prompt_width = MeasureUiText(prompt.address()).width * scale;

  const int32_t cells = NameCells();
  const int32_t length = NameLength();
  const float name_x = slide * scale + prompt_width;
  vdk::guest::StackLocal<pages::CellBuffer> cell;
  for (int32_t i = 0; i < cells; ++i) {
    const float x = name_x + static_cast<float>(i) * c.name_pitch;
    if (i < length) {
      const uint32_t ch = k.name_buffer[i];
      if (i == cells - 1) {
        DrawSelectedItem(FormatCell(cell, f.name_highlighted, ch), x, prompt_y);
      } else {
        DrawUiText(FormatCell(cell, f.name_normal, ch), pages::kPageTextColour, x, prompt_y);
      }
    } else if (i == length) {
      DrawSelectedItem(FormatCell(cell, f.name_cursor, 0), x, prompt_y);
    } else {
      DrawUiText(FormatCell(cell, f.name_placeholder, 0), pages::kPageTextColour, x, prompt_y);
    }
  }

  const int32_t columns = k.key_columns;
  const int32_t confirm_row = pages::WrapSubtract(k.key_rows, 1);
  if (k.key_row < confirm_row && pages::GridIndex(k.key_row, columns, k.key_column) >= key_count) {
    k.key_column = pages::WrapSubtract(key_count - 1, pages::WrapMultiply(k.key_row, columns));
  }

  int32_t key_rows = 0;
  if (key_count >= 1 && columns >= 1) {
    // Row by row while keys remain; the last row stops at the last key.
    int32_t index = 0;
    for (int32_t r = 0; index < key_count; ++r) {
      const float y = static_cast<float>(kFirstKeyRowY + kKeyRowPitch * r);
      for (int32_t col = 0; col < columns && index < key_count; ++col, ++index) {
        const uint32_t ch = static_cast<uint8_t>(key_text[static_cast<size_t>(index)]);
        const float x = (slide + static_cast<float>(col) * c.column_pitch) * scale;
        if (r == k.key_row && col == k.key_column) {
          DrawSelectedItem(FormatCell(cell, f.name_highlighted, ch), x, y);
        } else {
          DrawUiText(FormatCell(cell, f.name_normal, ch), pages::kPageTextColour, x, y);
        }
      }
      key_rows = r + 1;
    }
  }

  const uint32_t label = GetFrontEndText(kConfirmEntry);
  const float confirm_y = static_cast<float>(kConfirmRowY + kKeyRowPitch * key_rows);
  vdk::guest::StackLocal<pages::LineBuffer> line;
  if (k.key_row < confirm_row) {
    pages::FormatLine(line, f.confirm_normal, {label});
    DrawUiText(line.address(), pages::kPageTextColour, c.confirm_x, confirm_y);
  } else {
    pages::FormatLine(line, f.confirm_highlighted, {label});
    DrawSelectedItem(line.address(), c.confirm_x, confirm_y);
  }
}

void PressNameEntryKey() {
  vdk::guest::Enter<"PressNameEntryKey">();
  NameEntryKeyboard& k = Keyboard();
  const std::string key_text = KeyText();
  if (key_text.empty()) return;  // no keys: nothing to press
  const uint32_t last = static_cast<uint32_t>(key_text.size() - 1);
  const int32_t base = pages::WrapMultiply(k.key_row, k.key_columns);
  uint32_t index = static_cast<uint32_t>(pages::WrapAdd(base, k.key_column));
  if (index >= last) {
    k.key_column = static_cast<int32_t>(last - static_cast<uint32_t>(base));
    index = last;
  }
  if (index == last) {
    DeleteCharacter();
  } else {
    StoreCharacter(static_cast<uint8_t>(key_text[index]));
  }
}

void TypeNameCharacter(uint8_t ch, int32_t is_delete) {
  vdk::guest::Enter<"TypeNameCharacter">();
  if (is_delete != 0) {
    DeleteCharacter();
    return;
  }
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
  StoreCharacter(ch);
}

}  // namespace tavo::frontend::ui
