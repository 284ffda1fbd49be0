// The line tokenizer of the text form: classifies a line by its first character and splits it
// into type word, qualifier, header field and arguments, replacing text macro references.
// Every destination is a guest text with the size of the level field it is (line_records.h);
// a part that does not fit is refused with an error, never written past its field.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::parser {

struct ScriptStream;

// Whether c (a character as the stream reader returns it) may be part of a word: letters,
// digits, the underscore, the full stop and the bytes 128 to 255; never the end of input.
bool IsWordCharacter(int32_t c);

// Reads one line of the stream into the four destinations (the level's lineWord,
// lineQualifier, lineHeader and lineArguments) and stores its LineKind into kind and its byte
// count (every character read, the last one included) into byte_count. Returns the character
// that ended the line: 10, or -1 at the end of input; after the section-end marker, the
// character that followed the marker's word. On an error kind keeps its value.
int32_t TokenizeLine(vdk::GuestPtr<ScriptStream> stream, uint32_t word, uint32_t qualifier,
                     uint32_t header, uint32_t arguments, vdk::GuestPtr<vdk::be_u32> kind,
                     uint32_t& byte_count);

// A word (possibly empty) into dest, a text of capacity bytes; returns the first non-blank
// character after it.
int32_t ReadScriptWord(vdk::GuestPtr<ScriptStream> stream, uint32_t dest, uint32_t capacity);
// After a '{': the type word and the qualifier after a colon; returns the first non-blank
// character after the header.
int32_t ReadSectionHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t word, uint32_t qualifier);
// The header field, inline comment and argument list that may follow c; returns the character
// that ended the line (10 or -1).
int32_t ReadLineTail(vdk::GuestPtr<ScriptStream> stream, int32_t c, uint32_t header,
                     uint32_t arguments);
// After a '[': the header field in its stored form; returns the first non-blank character
// after the closing bracket.
int32_t ReadLineHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t header);
// The format list or the array type of a header field, written at position (moved past what
// was stored) and never at or beyond limit; each returns the first non-blank character after
// the closing bracket.
int32_t ReadFormatHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t& position, uint32_t limit);
int32_t ReadArrayHeader(vdk::GuestPtr<ScriptStream> stream, uint32_t& position, uint32_t limit);
// After a '(': the arguments in their stored form; returns the first non-blank character after
// the closing parenthesis.
int32_t ReadArgumentList(vdk::GuestPtr<ScriptStream> stream, uint32_t arguments);

}  // namespace tavo::script::parser
