// Directive records of the binary script form: settings by index, the force flag, and the
// directives that change nothing.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

namespace tavo::script::parser {

struct ParseLevel;

// Reads and carries out the directive whose code is the first byte of the level's lineArguments;
// returns the bytes to add to the level's bytePosition (the record's length + 2 for the codes -10
// to -1, else 0). Every record holds its length's worth of bytes after the length. A setting
// index outside the settings raises an error.
int32_t ExecuteBinaryDirective(vdk::GuestPtr<ParseLevel> level);

}  // namespace tavo::script::parser
