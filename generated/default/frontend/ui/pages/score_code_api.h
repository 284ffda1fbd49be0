// The score code: two progress values of the player and a per-game key packed into 5-bit
// symbols, scrambled and closed by a check symbol, written as four groups of three characters of
// the code alphabet ("ABC DEF GHJ KLM"). Whatever reads codes back uses the scheme constants
// below and the same alphabet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <vdk/guest/entry.h>

namespace tavo::frontend::ui {

// ---- The scheme (any consistent set works; a reader must use the same one)
inline constexpr uint32_t kScoreValueMultiplier = 0x2C9277B5u;  // odd
inline constexpr uint32_t kScoreValueAddend = 0x0A3D1E27u;
inline constexpr uint32_t kScoreKeyMultiplier = 0x0005DEEDu;
inline constexpr uint32_t kScoreScrambleMultiplier = 0x00004C3Bu;  // odd
// The quadruple step's four multipliers: one odd factor times 32, 32768, 1, 1024, so that the
// step is one-to-one on its 20 bits (m = factor * (32 q0 + q2 + 1024 q3 + 32768 q1)).
inline constexpr uint32_t kScoreQuadFactor = 0x9E3779B1u;
inline constexpr uint32_t kScoreQuadC0 = kScoreQuadFactor * 32u;
inline constexpr uint32_t kScoreQuadC1 = 0u - kScoreQuadFactor * 32768u;
inline constexpr uint32_t kScoreQuadC2 = kScoreQuadFactor;
inline constexpr uint32_t kScoreQuadC3 = 0u - kScoreQuadFactor * 1024u;
inline constexpr uint32_t kScoreChainAddend = 13;
inline constexpr uint32_t kScoreCheckAddend = 7;
// A above this is counted as this (V = 213,500,000 + B); B above 60 as 60.
inline constexpr uint32_t kScoreValueCap = 3500000;
inline constexpr uint32_t kScoreCountCap = 60;
// Symbols of a code and characters of its text (without the terminator).
inline constexpr uint32_t kScoreSymbolCount = 12;
inline constexpr uint32_t kScoreCodeLength = 15;

// Builds the code of (a, b, key) into the guest text (at least 16 bytes).
void BuildScoreCode(uint32_t text, uint32_t a, uint32_t b, uint32_t key);
// Packs bits bits of source (least significant first) into 5-bit symbols in front of the count
// symbols already in the buffer; returns the new count (count + ceil(bits / 5)). Bits that would
// not fit the buffer are left out.
uint32_t PackBitsToSymbols(std::span<uint8_t> symbols, uint32_t count,
                           std::span<const uint8_t> source, uint32_t bits);
// PackBitsToSymbols, then ScrambleSymbols over every symbol.
uint32_t PackAndScramble(std::span<uint8_t> symbols, uint32_t count,
                         std::span<const uint8_t> source, uint32_t bits);
// The seven passes: chains, pairs, chains, triples, chains, quadruples, chains.
void ScrambleSymbols(std::span<uint8_t> symbols);
// One chain pass, first to last for direction +1, last to first for -1.
void ChainSymbols(std::span<uint8_t> symbols, int32_t direction);
// The symbols as alphabet characters, a space before every fourth position, and a zero.
void SymbolsToCodeText(uint32_t text, std::span<const uint8_t> symbols);

// Fills n words at out from a generator seeded by the running game and the arguments; returns the
// last word written (0 for n 0, or when the n words do not all lie in guest memory: then nothing
// is written).
inline constexpr vdk::guest::Entry<0x82139AF0, uint32_t(uint32_t out, uint32_t n, uint32_t extra)>
    kFillRandomWords;
uint32_t FillRandomWords(uint32_t out, uint32_t n, uint32_t extra);

}  // namespace tavo::frontend::ui
