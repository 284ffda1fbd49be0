// Splitting one line of options into an argument vector as a program's command line is split:
// arguments are separated by runs of spaces (0x20 only; a tab belongs to its argument); a double
// quote (0x22) starts a section, up to the next quote or the end of the text, whose characters,
// spaces included, belong to the argument while both quotes are dropped. A text with no argument
// (empty, or spaces only) gives one empty argument.
//
// The vector is a counted array (strings_text_records.h) of count + 1 character references, its
// count word `count`, the last slot 0; each argument is a string block of its own (category 9,
// count = the argument's span in the text + 1). Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The number of arguments in the first `length` bytes of `text` (at least 1).
uint32_t CountArguments(uint32_t text, int32_t length);
// Writes one new string block per argument of the first `length` bytes of `text` into the
// consecutive slots at `vector`, at most `slots` of them; returns the number written.
uint32_t SplitArgumentsFill(uint32_t text, int32_t length, uint32_t vector, uint32_t slots);
// CountArguments, the vector and SplitArgumentsFill: the vector's first slot goes to
// `out_vector` and the count to `out_count`; both 0 when the vector cannot be had (an argument
// whose block cannot be had leaves its slot 0). A null text is taken as empty.
void SplitCommandLine(uint32_t text, uint32_t out_vector, uint32_t out_count);
// Releases a vector of SplitCommandLine and its arguments (0 is ignored).
void FreeArgumentVector(uint32_t vector);

}  // namespace tavo::online::strings
