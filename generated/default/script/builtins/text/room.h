// How the built-ins write into a script's texts. A script's text is a block of the compiled
// script allocated for exactly its characters and its zero, rewritten in place: the room of a
// text written over is its current length and its zero, and, for a text starting a word, the
// rest of that word (the engine allocator's blocks are whole words), nothing past it. A result
// longer than the room is cut there and reported as a script error (text does not fit).
//
// A built-in writes only a TextToWrite, which the argument reader makes from a text value
// (arguments/reader.h): a script text the script-data construction made (a live text record,
// engine/objects/live_records.h), or the localized text a text id names. No script word is ever
// written through as an address.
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

// A text a built-in reads: its length, counted up to its zero or kMaxScriptTextLength (the
// reader has proved the bytes committed, ReadableText).
uint32_t ScriptTextLength(uint32_t text);
// The text when every byte up to its zero, found within kMaxScriptTextLength bytes, is committed
// guest memory; else 0.
uint32_t ReadableText(uint32_t text);
// The image's print format of a float (as a double) that the text built-ins of both families use.
inline constexpr uint32_t kFloatFormat = 0x8200ED44;
// The image's print format of a number that the text and event-track built-ins both use.
inline constexpr uint32_t kNumberFormat = 0x82014EF8;

// A text a built-in may write over: where it starts, its length and its room (the bytes it may
// be written with, its zero included). Empty (address 0, room 0) for no text.
struct TextToWrite {
  uint32_t address = 0;
  uint32_t length = 0;
  uint32_t room = 0;

  explicit operator bool() const { return address != 0; }
  // Whether a text of the given length, with its zero, fits the room.
  bool Holds(uint32_t text_length) const { return text_length < room; }
};

// The script text at a text value's address: a live text record starting there, its room within
// the record; empty for any other address.
TextToWrite ScriptTextToWrite(uint32_t text);
// The localized text a text id's look-up answered: a text outside the console image, the
// look-up's default text and every live record (the look-up reads the address at an index the
// script chooses, so it may be any word of guest memory), whose bytes up to its zero are
// committed; its room its length and zero. Empty for any other address.
TextToWrite LocalizedTextToWrite(uint32_t text);

// Writes the text over the destination, cut at its room, with the zero; nothing for an empty
// destination. A cut is reported; answers whether the text was cut.
bool WriteScriptText(const TextToWrite& destination, std::string_view text);
// The same with the guest text at source (nothing for a source of 0).
bool CopyScriptText(const TextToWrite& destination, uint32_t source);

}  // namespace tavo::script::builtins
