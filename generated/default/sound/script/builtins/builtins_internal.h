// What the built-in files share: the argument area's cells as a built-in reads them.
#pragma once

#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/strings/sound_string_records.h"
#include "sound/script/cursor/cursor_api.h"

namespace tavo::sound::script::builtins {

// The cells of a call's argument area. The area is the run's stack from the argument base on;
// a cell that does not lie whole inside the stack block reads as 0 (a missing argument), so a
// built-in never reads past the block whatever the script pushed.
class ArgumentCells {
 public:
  ArgumentCells(CursorPtr cursor, uint32_t area) {
    if (area == 0) return;
    const uint32_t offset = area - cursor->stack_base;
    const uint32_t size = cursor->stack_size;
    if (cursor->stack_base == 0 || offset >= size) return;
    area_ = area;
    bytes_ = size - offset;
  }

  bool present() const { return area_ != 0; }

  uint32_t Word(uint32_t index) const {
    const uint32_t offset = 4 * index;
    return offset + 4 <= bytes_ ? uint32_t{vdk::guest::At<vdk::be_u32>(area_ + offset)} : 0;
  }
  int32_t Int(uint32_t index) const { return static_cast<int32_t>(Word(index)); }
  float Float(uint32_t index) const { return std::bit_cast<float>(Word(index)); }
  // The characters of the string object the cell holds; 0 when it holds none (a null word, or a
  // word that is no live string object of the scripts).
  uint32_t Text(uint32_t index) const {
    const uint32_t string = Word(index);
    if (!IsScriptStringObject(string)) return 0;
    return vdk::guest::At<vdk::be_u32>(string + offsetof(framework::SoundString, text));
  }

 private:
  uint32_t area_ = 0;
  uint32_t bytes_ = 0;
};

}  // namespace tavo::sound::script::builtins
