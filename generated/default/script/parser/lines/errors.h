// Raising and reporting errors of the line reader, the tokenizer and the argument conversion:
// the location is the standard location text, the source file the raising routine's own.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "script/parser/lines/analysis.h"
#include "script/parser/recovery/errors.h"

namespace tavo::script::parser {

[[noreturn]] inline void RaiseAtLine(uint32_t code, uint32_t source_line,
                                     std::string_view context = {},
                                     std::source_location where = std::source_location::current()) {
  RaiseParse(code, SourceLine(source_line), StandardLocationText(), context, where);
}

inline void WarnAtLine(uint32_t code, uint32_t source_line, std::string_view context = {},
                       std::source_location where = std::source_location::current()) {
  WarnParse(code, SourceLine(source_line), StandardLocationText(), context, where);
}

// A character named in an error context: printable ones between quotes, others by their code.
std::string DescribeCharacter(int32_t c);

}  // namespace tavo::script::parser
