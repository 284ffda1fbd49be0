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

// Whether the walks of the whole heap that a target makes on some of its runs only (they cost
// more than a run) are made after every input. They are in the corpus replays (replay_main.cpp
// sets this), so that a seed or a regression input that breaks the heap fails the test command,
// and in a libFuzzer run with TAVO_FUZZ_WALK_EVERY_INPUT=1: scripts/fuzz.sh re-runs a run whose
// periodic walk reported so, since the input a periodic walk stops at need not be the one that
// did the damage.
inline bool& WalkEveryInput() {
  static bool every = [] {
    const char* value = std::getenv("TAVO_FUZZ_WALK_EVERY_INPUT");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
  }();
  return every;
}

// Whether the walk is due on run number run of a target that walks every every-th run.
inline bool WalkDue(uint64_t run, uint64_t every) {
  return WalkEveryInput() || run % every == 0;
}

// The text every failed whole-heap walk begins with (scripts/fuzz.sh looks for it).
#define TAVO_FUZZ_HEAP_WALK "heap walk: "

}  // namespace tavo::fuzz
