// The object state record of the view control benchmarks' native baselines: four blocks of
// native words and the snapshot flag, and the float write rule on them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tavo::bench {

// The words of a 124-byte state block; the float variables 573 to 590 are words 6 to 23.
inline constexpr uint32_t kHostBlockWords = 31;

struct HostState {
  uint32_t blocks[4][kHostBlockWords];  // default, current, initial, saved
  uint8_t flags_74;
};

inline float AsFloat(uint32_t w) {
  return std::bit_cast<float>(w);
}
inline uint32_t AsWord(float f) {
  return std::bit_cast<uint32_t>(f);
}
inline constexpr uint32_t HostFloatWord(uint32_t id) {
  return 6 + (id - 573);
}

// The write rule: scope 1 writes the saved block alone (its copy of the current block taken
// first, once); other scopes the current block and then the initial and saved blocks. Reset
// takes the default block's value, add adds the value to the saved block's (snapshot taken) or
// the target's, set stores it, any other operation stores the image's zero. Kept out of line, as
// the guest's write is a call.
[[gnu::noinline]] inline void HostSetStateFloat(HostState& s, uint32_t id, uint32_t scope,
                                                uint32_t op, float value) {
  if (id < 573 || id > 590) return;
  const uint32_t k = HostFloatWord(id);
  const int32_t scope_s = static_cast<int32_t>(scope);
  uint32_t* target = &s.blocks[1][k];
  if (scope_s == 1) {
    if ((s.flags_74 & 1) == 0) {
      s.flags_74 |= 1;
      std::memcpy(s.blocks[3], s.blocks[1], sizeof(s.blocks[1]));
    }
    target = &s.blocks[3][k];
  }
  uint32_t v;
  switch (static_cast<int32_t>(op)) {
    case -1:
      v = s.blocks[0][k];
      break;
    case 0:
      v = AsWord(value + AsFloat((s.flags_74 & 1) ? s.blocks[3][k] : *target));
      break;
    case 1:
      v = AsWord(value);
      break;
    default:
      v = 0;
      break;
  }
  *target = v;
  if (scope_s == 1) return;
  s.blocks[2][k] = v;
  s.blocks[3][k] = v;
}

}  // namespace tavo::bench
