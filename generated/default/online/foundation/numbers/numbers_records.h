// Records of the foundation's numbers: the Mersenne Twister generator state and the variant
// value, as they lie in guest memory (big-endian).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// MT19937 (1998 seeding by 69069): 624 state words, the index of the next word to hand out
// (624: regenerate first; 625: never seeded, the next draw seeds with 4357), then the two-entry
// twist table {0, 0x9908B0DF}, which the draws read from the record.
inline constexpr uint32_t kMersenneTwisterWords = 624;
inline constexpr uint32_t kMersenneTwisterUnseeded = 625;
struct MersenneTwisterState {
  vdk::be_u32 mt[kMersenneTwisterWords];
  vdk::be_u32 index;
  vdk::be_u32 twist[2];
};
VDK_RECORD_SIZE(MersenneTwisterState, 627 * 4);
VDK_RECORD_OFFSET(MersenneTwisterState, index, 624 * 4);
VDK_RECORD_OFFSET(MersenneTwisterState, twist, 625 * 4);

// A tagged protocol value: eight payload bytes read by `type`.
enum class VariantKind : uint32_t {
  kNone = 0,
  kSigned = 1,    // 64-bit signed
  kReal = 2,      // double
  kFlag = 3,      // first payload byte
  kString = 4,    // first word: the characters of a framework string (the string layer's)
  kValue8 = 5,    // eight bytes as they are
  kUnsigned = 6,  // 64-bit unsigned
};
struct Variant {
  vdk::be_u64 value;
  vdk::be_u32 type;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(Variant, 16);
VDK_RECORD_OFFSET(Variant, type, 8);

}  // namespace tavo::online::foundation
