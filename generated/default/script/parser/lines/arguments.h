// Argument conversion: a line's stored arguments turned into plain texts, scanned values or one
// typed array, all in the argument pool (arguments_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/lines/arguments_records.h"

namespace tavo::script::parser {

// Converts by the header's first character: none: SplitArguments; '%': ScanArguments; 'a':
// ParseArrayArguments (result is then an ArrayArgument); anything else: nothing. result is the
// guest address of the caller's block of kArgumentBlockWords words.
void ConvertArguments(uint32_t header, uint32_t arguments, uint32_t result);
// One pool copy per argument text (the empty mark made an empty text), their pointers into
// result, then a null pointer. More than kMaxConvertedArguments arguments are refused.
void SplitArguments(uint32_t arguments, uint32_t result);
// Each argument scanned with its format (the header's format list) into a pool slot (a format
// whose second character is 's' copies the text). Each format must hold exactly one conversion
// with a bounded width; more than kMaxConvertedArguments arguments are refused.
void ScanArguments(uint32_t formats, uint32_t arguments, uint32_t result);
// All arguments converted into one array of the header's kind letter.
void ParseArrayArguments(uint32_t header, uint32_t arguments, vdk::GuestPtr<ArrayArgument> array);
// Kind r: count texts in pairs (script reference, option letters), each pair analysed with
// AnalyseScriptFile; the results form the array.
void AnalyseFileList(uint32_t texts, uint32_t count, vdk::GuestPtr<ArrayArgument> array);
// When the word at saved is not null it becomes the pool's fill position.
void ReleaseArgumentPool(uint32_t saved);
// An operation of the parser's interface that does nothing.
void ParserNoOp();

// Hands out size bytes of the pool (not aligned); raises error 18 with the given source line
// when the block would reach the pool's end (the fill position stays advanced).
uint32_t TakeArgumentPool(uint32_t size, uint32_t source_line);

}  // namespace tavo::script::parser
