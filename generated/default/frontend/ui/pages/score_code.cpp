// The score code builder: the mixed-radix value, the key mask, the bit packer, the seven-pass
// scramble, the check symbol and the text; and the random fill that makes the per-game key.
#include <array>
#include <cstdint>
#include <span>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "frontend/ui/pages/score_code_api.h"
#include "frontend/ui/frame/ui_frame_records.h"

namespace tavo::frontend::ui {
namespace {

constexpr uint32_t kSymbolMask = 31;
constexpr uint32_t kKeyBits = 0xFFFFF;     // the key's low 20 bits
constexpr uint32_t kMaskBits = 0x1FFFFFF;  // the key mask's low 25 bits
// One more than kScoreCountCap, so the count stays a remainder: v / 61 gives a back and v % 61
// gives b.
constexpr uint32_t kValueRadix = 61;
// Six value symbols, five key-mask symbols and the check symbol make up the 12 of
// kScoreSymbolCount, so these widths and that count must change together.
constexpr uint32_t kValueSymbolsBits = 30;
constexpr uint32_t kKeySymbolsBits = 25;

// The generator: its two multipliers, its addend and the scale of the float seed.
constexpr uint32_t kRandomMultiplierA = 0x5851F42Du;
constexpr uint32_t kRandomMultiplierB = 0x2545F491u;
constexpr uint32_t kRandomAddend = 0x3C6EF35Fu;
constexpr float kRandomSeedScale = 1000000.0f;

// The five bits of v from bit low upwards: for v = 997, low 5 gives 31 and low 0 gives 5.
uint32_t Bits(uint32_t v, uint32_t low) { return (v >> low) & kSymbolMask; }

}  // namespace

uint32_t PackBitsToSymbols(std::span<uint8_t> symbols, uint32_t count,
                           std::span<const uint8_t> source, uint32_t bits) {
  vdk::guest::Enter<"PackBitsToSymbols">();
  if (count > symbols.size()) count = static_cast<uint32_t>(symbols.size());
  // What fits: the new symbols and the saved ones, and no more bits than the source holds.
  const uint32_t room = static_cast<uint32_t>(symbols.size()) - count;
  // Each free slot takes five bits. The key call of BuildScoreCode has 11 slots with 6 filled, so
  // its 25 bits fit exactly.
  if (bits > 5 * room) bits = 5 * room;
  if (bits > 8 * source.size()) bits = static_cast<uint32_t>(8 * source.size());
  // The new symbols are written from index 0 over the old ones, so the old ones are copied out
  // first and put back behind them; at most 64 are carried.
  std::array<uint8_t, 64> saved{};
  const uint32_t kept = count < saved.size() ? count : static_cast<uint32_t>(saved.size());
  for (uint32_t i = 0; i < kept; ++i) saved[i] = symbols[i];

  uint32_t made = 0;
  uint32_t held = 0;
  uint32_t accumulator = 0;
  for (uint32_t i = 0; 8 * i < bits; ++i) {
    const uint32_t take = bits - 8 * i < 8 ? bits - 8 * i : 8;
    // The last byte may be partial and gives only its low bits: 30 bits are taken as 8, 8, 8 and
    // 6. At most four bits wait in the accumulator between bytes.
    accumulator |= (source[i] & ((1u << take) - 1)) << held;
    held += take;
    while (held >= 5) {
      symbols[made++] = static_cast<uint8_t>(accumulator & kSymbolMask);
      accumulator >>= 5;
      held -= 5;
    }
  }
  if (held > 0) symbols[made++] = static_cast<uint8_t>(accumulator & kSymbolMask);
  for (uint32_t i = 0; i < kept; ++i) symbols[made + i] = saved[i];
  return made + kept;
}

// Each symbol is XORed with two running keys built from the input values before it, so a reader
// going the same way can rebuild the keys as it recovers each symbol. The first symbol meets zero
// keys and stays as it was: 1, 2, 3 with direction +1 become 1, 15, 21.
void ChainSymbols(std::span<uint8_t> symbols, int32_t direction) {
  const size_t n = symbols.size();
  uint32_t k1 = 0;
  uint32_t k2 = 0;
  for (size_t step = 0; step < n; ++step) {
    uint8_t& s = symbols[direction > 0 ? step : n - 1 - step];
    const uint32_t x = s;
    s = static_cast<uint8_t>((x ^ k1 ^ k2) & kSymbolMask);
    k1 = k2;
    k2 = (k2 + x - static_cast<uint32_t>(direction) + kScoreChainAddend) & kSymbolMask;
  }
}

// Groups that would run past the end are skipped: with 11 symbols the pairs leave out the last
// one, the triples the last two and the quadruples the last three. The chains between them still
// reach those symbols. Undoing it means running the inverse passes in reverse order.
void ScrambleSymbols(std::span<uint8_t> s) {
  vdk::guest::Enter<"ScrambleSymbols">();
  const size_t n = s.size();
  ChainSymbols(s, -1);
  for (size_t i = 0; i + 1 < n; i += 2) {
    // The product is taken before either symbol is overwritten. An odd multiplier is one-to-one on
    // the low 10 bits, so no two pairs merge; the halves go back swapped.
    const uint32_t v = (s[i] * 32u + s[i + 1]) * kScoreScrambleMultiplier;
    s[i + 1] = static_cast<uint8_t>(Bits(v, 5));
    s[i] = static_cast<uint8_t>(Bits(v, 0));
  }
  ChainSymbols(s, +1);
  for (size_t i = 0; i + 2 < n; i += 3) {
    const uint32_t v = (s[i + 2] * 1024u + s[i + 1] * 32u + s[i]) * kScoreScrambleMultiplier;
    s[i + 1] = static_cast<uint8_t>(Bits(v, 10));
    s[i] = static_cast<uint8_t>(Bits(v, 5));
    s[i + 2] = static_cast<uint8_t>(Bits(v, 0));
  }
  ChainSymbols(s, -1);
  for (size_t i = 0; i + 3 < n; i += 4) {
    // C1 and C3 are stored negated, so subtracting them adds their terms modulo 2^32.
    const uint32_t m = s[i] * kScoreQuadC0 + s[i + 2] * kScoreQuadC2 - s[i + 3] * kScoreQuadC3 -
                       s[i + 1] * kScoreQuadC1;
    s[i + 1] = static_cast<uint8_t>(Bits(m, 15));
    s[i + 3] = static_cast<uint8_t>(Bits(m, 10));
    s[i] = static_cast<uint8_t>(Bits(m, 5));
    s[i + 2] = static_cast<uint8_t>(Bits(m, 0));
  }
  ChainSymbols(s, +1);
}

// The scramble covers the symbols already there too, so in BuildScoreCode the value symbols are
// scrambled twice, the second time mixed with the key symbols in front of them.
uint32_t PackAndScramble(std::span<uint8_t> symbols, uint32_t count,
                         std::span<const uint8_t> source, uint32_t bits) {
  vdk::guest::Enter<"PackAndScramble">();
  const uint32_t total = PackBitsToSymbols(symbols, count, source, bits);
  ScrambleSymbols(symbols.first(total));
  return total;
}

void SymbolsToCodeText(uint32_t text, std::span<const uint8_t> symbols) {
  vdk::guest::Enter<"SymbolsToCodeText">();
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  uint32_t p = 0;
  for (const uint8_t s : symbols) {
    // The space goes in only ahead of a further symbol, so none trails: 12 symbols fill positions
    // 0 to 14 and the zero lands at 15.
    if (p % 4 == 3) vdk::guest::At<vdk::be_u8>(text + p++) = ' ';
    vdk::guest::At<vdk::be_u8>(text + p++) = c->score_alphabet[s & kSymbolMask];
  }
  vdk::guest::At<vdk::be_u8>(text + p) = 0;
}

void BuildScoreCode(uint32_t text, uint32_t a, uint32_t b, uint32_t key) {
  vdk::guest::Enter<"BuildScoreCode">();
  if (b > kScoreCountCap) b = kScoreCountCap;
  // The cap is tested before multiplying, so the product cannot overflow; the largest v is
  // 213,500,060, well within the 30 bits packed below.
  uint32_t v = a > kScoreValueCap ? kScoreValueCap * kValueRadix : a * kValueRadix;
  v += b;
  uint32_t x = v * kScoreValueMultiplier + kScoreValueAddend;
  // Only the key's low 20 bits count. The mask itself is packed into the code as well, so a reader
  // can take it off x again.
  const uint32_t m = ((key & kKeyBits) * kScoreKeyMultiplier) & kMaskBits;
  x ^= m;

  std::array<uint8_t, kScoreSymbolCount> symbols{};
  // The two low bytes go in swapped, and the 30-bit limit drops the top two bits of x; a reader
  // must restore this order.
  const std::array<uint8_t, 4> value_bytes{static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x),
                                           static_cast<uint8_t>(x >> 16),
                                           static_cast<uint8_t>(x >> 24)};
  uint32_t count = PackAndScramble(symbols, 0, value_bytes, kValueSymbolsBits);
  const std::array<uint8_t, 4> key_bytes{static_cast<uint8_t>(m), static_cast<uint8_t>(m >> 8),
                                         static_cast<uint8_t>(m >> 16),
                                         static_cast<uint8_t>(m >> 24)};
  // The span stops one short to keep the last slot for the check symbol.
  count = PackAndScramble(std::span<uint8_t>(symbols).first(kScoreSymbolCount - 1), count,
                          key_bytes, kKeySymbolsBits);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += symbols[i];
  // Taken over the scrambled symbols and not scrambled itself: a sum of 100 gives 107 & 31 = 11.
  symbols[kScoreSymbolCount - 1] = static_cast<uint8_t>((sum + kScoreCheckAddend) & kSymbolMask);
  SymbolsToCodeText(text, symbols);
}

uint32_t FillRandomWords(uint32_t out, uint32_t n, uint32_t extra) {
  vdk::guest::Enter(kFillRandomWords);
  // Seed material: the engine's frame-time scale (scaled to an integer), a word of the menu
  // animation, the frame counter and the game time, the buffer's address and the extra word.
  const vdk::GuestPtr<engine::game::EngineStateBlock> engine = engine::game::kEngineStateBlock;
  const float scale = engine->frame_time_scale;
  // Truncated, then cut to its low 32 bits: a scale of 1.0 gives 1000000.
  const uint32_t scaled = static_cast<uint32_t>(
      vdk::ppc::ConvertToInt64TowardZero(static_cast<double>(scale * kRandomSeedScale)));
  uint32_t state = scaled;
  state = state * kRandomMultiplierA ^ vdk::guest::At<vdk::be_u32>(kTitleOffset.address());
  state = state * kRandomMultiplierB ^ engine->frame_counter;
  state = state * kRandomMultiplierA ^ engine->game_time_ms;
  state = state * kRandomMultiplierB ^ out;
  state = state * kRandomMultiplierA ^ extra;
  // An empty request, or one whose words do not all lie in guest memory, writes nothing and
  // answers 0.
  uint32_t last = 0;
  if (!vdk::guest::Holds<vdk::be_u32>(out, n)) return last;
  for (uint32_t i = 0; i < n; ++i) {
    state = state * kRandomMultiplierA + kRandomAddend;
    // The output is mixed from a copy, so state advances by the multiply and add alone. Folding
    // the high half down helps the low bits, which repeat soonest in such a generator.
    uint32_t word = state ^ (state >> 16);
    word *= kRandomMultiplierB;
    word ^= word >> 13;
    vdk::guest::At<vdk::be_u32>(out + 4 * i) = word;
    last = word;
  }
  return last;
}
VDK_GUEST_FUNCTION(kFillRandomWords, FillRandomWords);

}  // namespace tavo::frontend::ui
