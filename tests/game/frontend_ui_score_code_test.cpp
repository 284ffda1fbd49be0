// The score code: codes for three progress states computed by hand from the scheme (an
// independent reckoning of the packing, the seven passes and the check symbol), the caps on both
// values, the text's shape, a reader that decodes what the builder wrote and one whose constant
// differs and does not; and the random fill, empty requests included.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "frontend/ui/pages/score_code_api.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kAlphabet = 0x82B6A440;  // the code alphabet of the frame's constants
constexpr uint32_t kText = 0x82C98000;
constexpr uint32_t kWords = 0x82C98100;
constexpr char kAlphabetText[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

class FrontendUiScoreCodeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantString(kAlphabet, kAlphabetText);
  }
  std::string Code(uint32_t a, uint32_t b, uint32_t key) {
    for (uint32_t i = 0; i < 32; ++i) PlantU8(kText + i, 0xEE);
    ui::BuildScoreCode(kText, a, b, key);
    return ReadString(kText, 32);
  }
};

// A reader of codes: the builder's steps undone, with a scramble multiplier of its own.
struct Decoded {
  uint32_t a, b, key_mask;
};

uint32_t Inverse(uint32_t x) {
  uint32_t inv = x;
  for (int i = 0; i < 5; ++i) inv *= 2u - x * inv;
  return inv;
}

void Unchain(uint8_t* s, int n, int d) {
  uint32_t k1 = 0, k2 = 0;
  for (int step = 0; step < n; ++step) {
    uint8_t& y = s[d > 0 ? step : n - 1 - step];
    const uint32_t x = (y ^ k1 ^ k2) & 31;
    y = static_cast<uint8_t>(x);
    k1 = k2;
    k2 = (k2 + x - static_cast<uint32_t>(d) + ui::kScoreChainAddend) & 31;
  }
}

void Unscramble(uint8_t* s, int n, uint32_t multiplier) {
  const uint32_t inverse = Inverse(multiplier);
  const uint32_t quad = Inverse(ui::kScoreQuadFactor);
  Unchain(s, n, +1);
  for (int i = 0; i + 3 < n; i += 4) {
    const uint32_t m = (s[i + 1] << 15) | (s[i + 3] << 10) | (s[i] << 5) | s[i + 2];
    const uint32_t w = (m * quad) & 0xFFFFF;
    s[i + 1] = w >> 15;
    s[i + 3] = (w >> 10) & 31;
    s[i] = (w >> 5) & 31;
    s[i + 2] = w & 31;
  }
  Unchain(s, n, -1);
  for (int i = 0; i + 2 < n; i += 3) {
    const uint32_t v = (s[i + 1] << 10) | (s[i] << 5) | s[i + 2];
    const uint32_t w = (v * inverse) & 0x7FFF;
    s[i + 2] = w >> 10;
    s[i + 1] = (w >> 5) & 31;
    s[i] = w & 31;
  }
  Unchain(s, n, +1);
  for (int i = 0; i + 1 < n; i += 2) {
    const uint32_t v = (s[i + 1] << 5) | s[i];
    const uint32_t w = (v * inverse) & 0x3FF;
    s[i] = w >> 5;
    s[i + 1] = w & 31;
  }
  Unchain(s, n, -1);
}

uint32_t Unpack(const uint8_t* s, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(s[i]) << (5 * i);
  return v;
}

std::optional<Decoded> Read(const std::string& text, uint32_t multiplier) {
  if (text.size() != 15) return std::nullopt;
  std::array<uint8_t, 12> s{};
  int n = 0;
  for (size_t p = 0; p < text.size(); ++p) {
    if (p % 4 == 3) continue;
    const std::string alphabet(kAlphabetText);
    const size_t at = alphabet.find(text[p]);
    if (at == std::string::npos) return std::nullopt;
    s[n++] = static_cast<uint8_t>(at);
  }
  uint32_t sum = 0;
  for (int i = 0; i < 11; ++i) sum += s[i];
  if (((sum + ui::kScoreCheckAddend) & 31) != s[11]) return std::nullopt;
  Unscramble(s.data(), 11, multiplier);
  const uint32_t mask = Unpack(s.data(), 5);
  Unscramble(s.data() + 5, 6, multiplier);
  const uint32_t raw = Unpack(s.data() + 5, 6);  // value bytes b1, b0, b2, b3: bits 8..15 first
  const uint32_t x = ((raw & 0xFF) << 8) | ((raw >> 8) & 0xFF) | (raw & 0x3FFF0000);
  const uint32_t v =
      (((x ^ mask) - ui::kScoreValueAddend) * Inverse(ui::kScoreValueMultiplier)) & 0x3FFFFFFF;
  return Decoded{v / 61, v % 61, mask};
}

TEST_F(FrontendUiScoreCodeTest, ThreeProgressStatesGiveTheirHandComputedCodes) {
  EXPECT_EQ(Code(0, 0, 0), "9N7 S79 AG3 RV6");
  EXPECT_EQ(Code(123456, 17, 0xCAFE1234), "XSN CNC JAL K7A");
  EXPECT_EQ(Code(3500000, 60, 0x000ABCDE), "DAS 6NF 7QS KKW");
  // The terminator follows the fifteen characters.
  EXPECT_EQ(ReadU8(kText + 15), 0u);
  EXPECT_EQ(ReadU8(kText + 16), 0xEEu);
}

TEST_F(FrontendUiScoreCodeTest, ValuesAboveTheirCapsGiveTheCappedCode) {
  const std::string capped = Code(3500000, 60, 0x000ABCDE);
  EXPECT_EQ(Code(3500001, 61, 0x000ABCDE), capped);
  EXPECT_EQ(Code(0xFFFFFFFF, 255, 0x000ABCDE), capped);
  EXPECT_EQ(Code(1000, 61, 5), Code(1000, 60, 5));
  EXPECT_NE(Code(1000, 59, 5), Code(1000, 60, 5));
  // Only the key's low 20 bits count.
  EXPECT_EQ(Code(1000, 3, 0xFFF00005), Code(1000, 3, 5));
  EXPECT_NE(Code(1000, 3, 6), Code(1000, 3, 5));
}

TEST_F(FrontendUiScoreCodeTest, AReaderWithTheSameSchemeGetsTheValuesBackAndAnotherDoesNot) {
  struct Case {
    uint32_t a, b, key;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{123456, 17, 0xCAFE1234}, Case{3500000, 60, 0xABCDE},
                        Case{77, 1, 0x12345}}) {
    const std::string code = Code(c.a, c.b, c.key);
    ASSERT_EQ(code.size(), 15u);
    EXPECT_EQ(code[3], ' ');
    EXPECT_EQ(code[7], ' ');
    EXPECT_EQ(code[11], ' ');
    const std::optional<Decoded> same = Read(code, ui::kScoreScrambleMultiplier);
    ASSERT_TRUE(same.has_value()) << code;
    EXPECT_EQ(same->a, c.a);
    EXPECT_EQ(same->b, c.b);
    EXPECT_EQ(same->key_mask, ((c.key & 0xFFFFF) * ui::kScoreKeyMultiplier) & 0x1FFFFFF);
    const std::optional<Decoded> other = Read(code, ui::kScoreScrambleMultiplier + 2);
    EXPECT_FALSE(other.has_value() && other->a == c.a && other->b == c.b) << code;
  }
}

TEST_F(FrontendUiScoreCodeTest, PackingPutsTheNewSymbolsBeforeTheOldOnes) {
  std::array<uint8_t, 8> s{9, 8, 0, 0, 0, 0, 0, 0};
  const std::array<uint8_t, 2> bytes{0xA5, 0x03};  // bits 1010 0101, then 11
  EXPECT_EQ(ui::PackBitsToSymbols(s, 2, bytes, 10), 4u);
  EXPECT_EQ(s[0], 0x05);  // bits 0..4
  EXPECT_EQ(s[1], 0x1D);  // bits 5..9: 101 then 11
  EXPECT_EQ(s[2], 9);
  EXPECT_EQ(s[3], 8);
  // A last group of fewer than five bits is one more symbol; bits past N are not read.
  std::array<uint8_t, 8> t{};
  EXPECT_EQ(ui::PackBitsToSymbols(t, 0, bytes, 7), 2u);
  EXPECT_EQ(t[1], 0x01);  // bits 5, 6 of 0xA5
}

TEST_F(FrontendUiScoreCodeTest, TheRandomFillIsRepeatableAndAnEmptyRequestAnswersZero) {
  for (uint32_t i = 0; i < 8; ++i) PlantU32(kWords + 4 * i, 0xDDDDDDDD);
  EXPECT_EQ(ui::kFillRandomWords(kWords, 0, 0), 0u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ReadU32(kWords + 4 * i), 0xDDDDDDDDu);
  const uint32_t last = ui::kFillRandomWords(kWords, 4, 0);
  EXPECT_EQ(last, ReadU32(kWords + 12));
  EXPECT_EQ(ReadU32(kWords + 16), 0xDDDDDDDDu);
  const std::vector<uint8_t> first = ReadBytes(kWords, 16);
  EXPECT_EQ(ui::kFillRandomWords(kWords, 4, 0), last);
  EXPECT_EQ(ReadBytes(kWords, 16), first);
  EXPECT_NE(ui::kFillRandomWords(kWords, 4, 1), last);  // another seed word, other words
}

}  // namespace
