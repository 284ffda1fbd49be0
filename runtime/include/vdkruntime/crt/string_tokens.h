// strtok of the console C runtime on guest memory (memory_string.h's companion).
#pragma once

#include <cstdint>

namespace vdk::crt {

// The next token of s (s 0: of the text the last call on this host thread worked on), skipping
// the characters of delimiters before it and overwriting the one after it with a terminator; 0
// when only delimiters are left. The position is kept per host thread, as the console keeps it
// per thread.
uint32_t Strtok(uint32_t s, uint32_t delimiters);

}  // namespace vdk::crt
