// How deep a TOML text nests, measured before the TOML parser sees it: the parser and the
// configuration's readers walk the document recursively, so a key of thousands of dotted names
// would overflow the stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vdk::cvar::internal {

// Levels a key path may have, counted as written: each name of a table header (one more for an
// array of tables), each name of a dotted key, each array and each inline table's key names. Real
// configuration files use three or four.
inline constexpr size_t kMaxTomlNesting = 64;

struct TomlPosition {
  size_t line = 1;  // from 1, as the parser's messages count
  size_t column = 1;
};

// Where the text first nests deeper than kMaxTomlNesting, or nothing. Only the nesting is judged:
// a text that is not valid TOML may pass, and the parser then reports it. Never under-counts a
// text the parser accepts; linear in the text's length, with no recursion.
std::optional<TomlPosition> FindExcessiveNesting(std::string_view text);

}  // namespace vdk::cvar::internal
