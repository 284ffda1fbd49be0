// The binary script form's line tokens: what the text form writes as lines, read as the same line
// parts, with the section closes that each block's close-count byte announces; skipping a whole
// section block; analysing another file from inside a block.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/stream/stream_records.h"

namespace tavo::script::parser {

struct ParseLevel;

// What ReadBinaryLineToken read: the line's kind (a LineKind value), its byte count (with the
// bytes of a block that ended before it) and the line's end: 97 (kBinaryLineResult), or -1
// (kEndOfInput) at the end of the file.
struct BinaryLine {
  uint32_t kind;
  uint32_t byte_count;
  int32_t end;
};

// Reads the next line token into the line parts: word and qualifier (each text_capacity bytes)
// for a section open, the entry's code as the first byte of word, the directive's code as the
// first byte of arguments. At the end of the file (no token byte left, and no close pending) the
// line is of kind None with end kEndOfInput, so that a reader stops.
BinaryLine ReadBinaryLineToken(vdk::GuestPtr<ScriptStream> stream, uint32_t word,
                               uint32_t qualifier, uint32_t arguments, uint32_t text_capacity);
// Reads a block's close-count byte into pending_closes.
void ReadCloseCount(vdk::GuestPtr<ScriptStream> stream);
// Skips the block after a SectionOpen line on the level's file; returns the block's size with
// its prefix (the caller adds it to bytePosition and clears the stream's block_size).
uint32_t SkipBinarySection(vdk::GuestPtr<ParseLevel> level);
// Analyses the script file the reference names (AnalyseScriptFile(reference, 0)) and puts the
// current level's stream back where it was; returns that analysis's result.
uint32_t AnalyseIncludedFile(uint32_t reference);

}  // namespace tavo::script::parser
