// The bound of the texts the built-ins write into a script's texts. A script's text is rewritten
// in place and carries no room of its own: a written text keeps at most kMaxScriptText bytes with
// its terminating zero; a longer one is cut there and reported as a script error.
#pragma once

#include <cstdint>

namespace tavo::script::builtins {

inline constexpr uint32_t kMaxScriptText = 200;
// The longest script text the built-ins measure and rewrite within its own length (a character
// replaced, a template printed over): the text keeps its length, so only the count is bounded.
inline constexpr uint32_t kMaxScriptTextLength = 4096;

// Copies the text at source over the text at destination, cut at the bound, with its zero;
// nothing for a destination of 0. Reports a cut.
void CopyScriptText(uint32_t destination, uint32_t source);

}  // namespace tavo::script::builtins
