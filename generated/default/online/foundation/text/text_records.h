// Records of the foundation's text helpers as they lie in guest memory (big-endian, 32-bit guest
// pointers): the UTF-8 conversion buffer, the growable text builder, the string stream source and
// the (count, sum) pair.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// The UTF-8 form of an 8-bit text: `data` is the payload of a counted block (category 9), `size`
// the bytes it holds, terminator room included.
struct Utf8Buffer {
  vdk::be_u32 data;
  vdk::be_u32 size;
};
VDK_RECORD_SIZE(Utf8Buffer, 8);

// Growable text: starts in the inline buffer, moves to counted blocks (category 9, the size word
// in front of `begin`) when it outgrows it. `cursor` is the text's terminator.
inline constexpr uint32_t kTextBuilderInlineSize = 256;
struct TextBuilder {
  vdk::be_u32 begin;
  vdk::be_u32 capacity;
  vdk::be_u32 cursor;
  vdk::be_u8 inline_buffer[kTextBuilderInlineSize];
  vdk::be_u8 alternate_format;  // integers in the alternate (hexadecimal) form
  vdk::be_u8 prefix_on;         // the alternate form preceded by the prefix
  vdk::be_u8 bool_words;        // booleans as words rather than numbers
};
VDK_RECORD_SIZE(TextBuilder, 271);
VDK_RECORD_OFFSET(TextBuilder, inline_buffer, 12);
VDK_RECORD_OFFSET(TextBuilder, alternate_format, 268);
VDK_RECORD_OFFSET(TextBuilder, bool_words, 270);

// A read-only byte stream over a zero-terminated text (`text` may be 0).
struct StringSource {
  vdk::be_u32 table;
  vdk::be_u32 text;
  vdk::be_u32 position;  // bytes already delivered
};
VDK_RECORD_SIZE(StringSource, 12);

// A sample count and their sum.
struct CountAndSum {
  vdk::be_u32 count;
  vdk::be_f32 sum;
};
VDK_RECORD_SIZE(CountAndSum, 8);

// The part of a loop-driven object the loop runner reads: its seventh word, 0 = keep running.
inline constexpr uint32_t kLoopRunnerStopWordOffset = 24;

}  // namespace tavo::online::foundation
