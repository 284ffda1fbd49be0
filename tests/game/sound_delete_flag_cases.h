// The flag words the sound engine's deleting destructors are called with, and whether each frees
// the object's block: bit 0 asks for the free, bit 1 alone does not.
#pragma once

#include <cstdint>

namespace tavo::test {

struct DeleteFlagCase {
  uint32_t flags;
  bool frees;
};

inline constexpr DeleteFlagCase kDeleteFlagCases[] = {{0, false}, {2, false}, {1, true}, {3, true}};

}  // namespace tavo::test
