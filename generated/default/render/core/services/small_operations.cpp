// One-line operations that only the image's operation tables reach.
#include <bit>

#include <vdk/guest/guest.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

namespace {
// The value is rounded to single precision before its bits are taken, so digits beyond a float are
// lost. 1.0 becomes 0x3F800000, and be_u32 lays it down as the bytes 3F 80 00 00.
void StoreSingle(uint32_t address, double value) {
  vdk::guest::At<vdk::be_u32>(address) = std::bit_cast<uint32_t>(static_cast<float>(value));
}
}  // namespace

void RendererEmptyCallback() {
  vdk::guest::Enter<"RendererEmptyCallback">();
}
void RendererNoOpA() {
  vdk::guest::Enter<"RendererNoOpA">();
}
void RendererNoOpB() {
  vdk::guest::Enter<"RendererNoOpB">();
}

// Same narrowing as StoreSingle, but the bits are returned as an integer: 1.0 gives 0x3F800000,
// not 1.
uint32_t FloatBits(double x) {
  vdk::guest::Enter<"FloatBits">();
  return std::bit_cast<uint32_t>(static_cast<float>(x));
}

// Writes 12 bytes from out, one float every 4.
void SetFloat3(uint32_t out, double x, double y, double z) {
  vdk::guest::Enter<"SetFloat3">();
  StoreSingle(out, x);
  StoreSingle(out + 4, y);
  StoreSingle(out + 8, z);
}

// Fills 20 bytes, a at out and e at out + 16.
void SetFiveWords(uint32_t out, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  vdk::guest::Enter<"SetFiveWords">();
  const uint32_t words[] = {a, b, c, d, e};
  for (uint32_t i = 0; i < 5; ++i)
    vdk::guest::At<vdk::be_u32>(out + 4 * i) = words[i];
}

// Pure address arithmetic: p is not read, and 0 gives 4.
uint32_t OffsetByFour(uint32_t p) {
  vdk::guest::Enter<"OffsetByFour">();
  return p + 4;
}

}  // namespace tavo::render::core
