// The line readers' results, the text syntax's fixed words and the line globals of the text
// reader. (The line kinds are LineKind of parser_records.h.)
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// Result of the line readers at the end of input; a line otherwise ends with a newline.
inline constexpr int32_t kEndOfInput = -1;
// ReadNextLine's result for every binary line.
inline constexpr int32_t kBinaryLineResult = 97;

// Four-character words compared as the first four bytes of a text read as one big-endian word.
constexpr uint32_t FourCharacterWord(const char (&text)[5]) {
  return (uint32_t{static_cast<uint8_t>(text[0])} << 24) |
         (uint32_t{static_cast<uint8_t>(text[1])} << 16) |
         (uint32_t{static_cast<uint8_t>(text[2])} << 8) | uint32_t{static_cast<uint8_t>(text[3])};
}

// The word after a colon that closes a section, and the word after a dollar sign that does not
// end a comment block: both kept as the program holds them, the keywords' bytes reversed
// ("SdnE", "CdnE"), so no written word matches the first and every dollar line ends a block.
inline constexpr uint32_t kSectionEndMarker = 0x53646E45;
inline constexpr uint32_t kCommentEndException = 0x43646E45;

// ---- Globals of the line reader, the tokenizer and the argument conversion -------------------
// Placed by this port in the image's free uninitialised data, inside 0x82CBE000..0x82CC1FFF:
// the argument pool (arguments_records.h) at the start, then the line byte count.
inline constexpr uint32_t kLineGlobalsFirst = kLinesRangeFirst;
inline constexpr uint32_t kLineGlobalsEnd = kLinesRangeEnd;

// Characters read for the current text line: its byte count.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLineByteCount{0x82CC1E84};
static_assert(0x82CC1E84 + 4 <= kLineGlobalsEnd);

}  // namespace tavo::script::parser
