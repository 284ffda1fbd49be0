// MT19937, 1998 form: seeding by the 69069 recurrence, the twist table read from the record.
#include "online/foundation/numbers/mersenne_twister.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {
namespace {

constexpr uint32_t kN = kMersenneTwisterWords;
constexpr uint32_t kM = 397;
constexpr uint32_t kUpperMask = 0x80000000;
constexpr uint32_t kLowerMask = 0x7FFFFFFF;
constexpr uint32_t kMatrix = 0x9908B0DF;
constexpr uint32_t kSeedMultiplier = 69069;
constexpr uint32_t kDefaultSeed = 4357;

// Replaces all 624 words in one pass. It works on a host-order copy and writes the record back at
// the end. The twist table must already be filled, as it supplies the value mixed in for odd y.
void Regenerate(MersenneTwisterState& s) {
  const uint32_t mag01[2] = {s.twist[0], s.twist[1]};
  uint32_t mt[kN];
  for (uint32_t k = 0; k < kN; ++k)
    mt[k] = s.mt[k];
  uint32_t k = 0;
  // Covers k = 0 to 226, where the partner word mt[k + 397] still belongs to the previous block.
  for (; k < kN - kM; ++k) {
    const uint32_t y = (mt[k] & kUpperMask) | (mt[k + 1] & kLowerMask);
    mt[k] = mt[k + kM] ^ (y >> 1) ^ mag01[y & 1];
  }
  // From k = 227 on, the partner is mt[k - 227], already renewed in this pass. Updating in
  // ascending order is therefore part of the algorithm.
  for (; k < kN - 1; ++k) {
    const uint32_t y = (mt[k] & kUpperMask) | (mt[k + 1] & kLowerMask);
    mt[k] = mt[k + kM - kN] ^ (y >> 1) ^ mag01[y & 1];
  }
  // The last word has no successor, so it wraps round to the new mt[0].
  const uint32_t y = (mt[kN - 1] & kUpperMask) | (mt[0] & kLowerMask);
  mt[kN - 1] = mt[kM - 1] ^ (y >> 1) ^ mag01[y & 1];
  for (k = 0; k < kN; ++k)
    s.mt[k] = mt[k];
  s.index = 0;
}

}  // namespace

void MersenneTwisterSeedIn(MersenneTwisterState& state, uint32_t seed) {
  // A zero seed would make every word zero, and the generator would then yield only zeros. Seed 1
  // gives 1, 69069, 475559465 and so on, modulo 2^32.
  uint32_t word = seed == 0 ? 1 : seed;
  state.mt[0] = word;
  for (uint32_t i = 1; i < kN; ++i) {
    word *= kSeedMultiplier;
    state.mt[i] = word;
  }
  // Marks the block as used up, so the next draw regenerates before handing out a word.
  state.index = kN;
}

void MersenneTwisterInitIn(MersenneTwisterState& state) {
  state.twist[0] = 0;
  state.twist[1] = kMatrix;
  MersenneTwisterSeedIn(state, 1);
}

uint32_t MersenneTwisterNextIn(MersenneTwisterState& state, uint32_t range) {
  uint32_t index = state.index;
  if (index >= kN) {
    // Seeding leaves the twist table alone, so even an unseeded record needs its table filled
    // before the first draw.
    if (index == kMersenneTwisterUnseeded) MersenneTwisterSeedIn(state, kDefaultSeed);
    Regenerate(state);
    index = 0;
  }
  uint32_t y = state.mt[index];
  // Also replaces the 0 that Regenerate left, and advances before the range check, so a draw with
  // range 0 still uses up a word.
  state.index = index + 1;
  // Tempering changes only the local y; the record must keep the raw words, from which the next
  // block is computed.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680;
  y ^= (y << 15) & 0xEFC60000;
  y ^= y >> 18;
  if (range == 0) [[unlikely]] {
    vdk::guest::Trap(vdk::trap::kRegisterForm);  // the divide-by-zero check
    return y;
  }
  return y % range;
}

float RandomScaledIn(MersenneTwisterState& state, float x) {
  // The draw is 0 to 65535, which a float holds exactly. A draw of 32768 scales to 0.5, so x = 10
  // gives 5.
  const float r = static_cast<float>(MersenneTwisterNextIn(state, 65536));
  const float scaled = r * kRandomScaleFactor;
  return x * scaled;
}

uint32_t MersenneTwisterInit(uint32_t state) {
  vdk::guest::Enter<"MersenneTwisterInit">();
  MersenneTwisterInitIn(vdk::guest::At<MersenneTwisterState>(state));
  return state;
}

void MersenneTwisterSeed(uint32_t state, uint32_t seed) {
  vdk::guest::Enter<"MersenneTwisterSeed">();
  MersenneTwisterSeedIn(vdk::guest::At<MersenneTwisterState>(state), seed);
}

uint32_t MersenneTwisterNext(uint32_t state, uint32_t range) {
  vdk::guest::Enter<"MersenneTwisterNext">();
  return MersenneTwisterNextIn(vdk::guest::At<MersenneTwisterState>(state), range);
}

float RandomScaled(uint32_t state, float x) {
  vdk::guest::Enter<"RandomScaled">();
  return RandomScaledIn(vdk::guest::At<MersenneTwisterState>(state), x);
}

}  // namespace tavo::online::foundation
