// How the built-ins write into a script's texts. A script's text is a block of the compiled
// script allocated for exactly its characters and its zero, rewritten in place: the room of a
// text written over is its current length and its zero, and, for a text starting a word, the
// rest of that word (the engine allocator's blocks are whole words), nothing past it. A result
// longer than the room is cut there and reported as a script error (text does not fit).
#pragma once

#include <cstdint>
#include <string_view>

namespace tavo::script::builtins {

// The longest result the template and float procedures build before it is written over its
// destination: their buffer, with the zero.
inline constexpr uint32_t kMaxScriptText = 200;
// The longest script text the built-ins measure and rewrite within its own length (a character
// replaced, a template printed over): the text keeps its length, so only the count is bounded.
inline constexpr uint32_t kMaxScriptTextLength = 4096;

// A script text's length, counted up to its zero or kMaxScriptTextLength.
uint32_t ScriptTextLength(uint32_t text);
// The image's print format of a float (as a double) that the text built-ins of both families use.
inline constexpr uint32_t kFloatFormat = 0x8200ED44;
// The image's print format of a number that the text and event-track built-ins both use.
inline constexpr uint32_t kNumberFormat = 0x82014EF8;

// The bytes a script text may be written with: its length (ScriptTextLength) and its zero, up to
// the end of the word holding the zero for a word-aligned text; 0 for no text.
uint32_t ScriptTextRoom(uint32_t text);
// Whether a text of the given length, with its zero, fits the room of the text at destination.
bool ScriptTextHolds(uint32_t destination, uint32_t length);

// Writes the text over destination, cut at its room, with the zero; nothing for a destination
// of 0. A cut is reported; answers whether the text was cut.
bool WriteScriptText(uint32_t destination, std::string_view text);
// The same with the guest text at source (nothing for a source of 0).
bool CopyScriptText(uint32_t destination, uint32_t source);

}  // namespace tavo::script::builtins
