// Four 32-bit words between guest (big-endian) and host order in one 16-byte vector: a load and a
// byte shuffle instead of a swap per word. Only bytes move, so every float keeps its bits (a NaN
// payload survives).
#pragma once

#include <immintrin.h>

namespace vdk::ppc {

inline __m128i SwapWordBytes(__m128i words) {
  const __m128i order = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  return _mm_shuffle_epi8(words, order);
}

// The four floats stored big-endian in the 16 bytes at p, in host order (lane i is word i).
inline __m128 LoadGuestFloats4(const void* p) {
  return _mm_castsi128_ps(SwapWordBytes(_mm_loadu_si128(static_cast<const __m128i*>(p))));
}

// Stores four host-order floats (lane i as word i) big-endian into the 16 bytes at p.
inline void StoreGuestFloats4(void* p, __m128 host) {
  _mm_storeu_si128(static_cast<__m128i*>(p), SwapWordBytes(_mm_castps_si128(host)));
}

// Lane i of a vector of four floats.
template <int i>
inline float Lane(__m128 v) {
  return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i)));
}

}  // namespace vdk::ppc
