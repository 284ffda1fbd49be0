// The entry every fuzz target defines. libFuzzer calls it with each input it makes; the
// corpus-replay programs (replay_main.cpp) call it with each file of the seed corpus and of the
// regression inputs. A target returns 0 and aborts (FuzzCheck) when an invariant breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace tavo::fuzz {

// Ends the run with a message when an invariant of the reader does not hold: libFuzzer records
// the input as a crash, the replay test fails.
inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

}  // namespace tavo::fuzz
