// The built-in data blocks that protocol registrars hand to the instance's data-block sink when
// they are first acquired: fixed texts of this program in guest memory (our own contents; only
// their lengths and order matter to the framework, and this program installs no sink).
//
// Block A (1,295 characters) and block B (495) lie back to back, each followed by its NUL, so B
// starts 1,296 bytes after A. The protocol block has 2,743 characters. Each block is the phrase
// of kBuiltinBlockPhrase with its letter, repeated and cut to the block's length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavo::online::protocol_types {

inline constexpr uint32_t kBuiltinBlockALength = 1295;
inline constexpr uint32_t kBuiltinBlockBLength = 495;
inline constexpr uint32_t kProtocolDataBlockLength = 2743;
// The id-mapping module's own block (letter M).
inline constexpr uint32_t kIdMappingModuleBlockLength = 3244;
// Block B's distance from block A: A's characters and its NUL.
inline constexpr uint32_t kBuiltinBlockBOffset = kBuiltinBlockALength + 1;

// The text every block repeats; '?' stands for the block's letter (A, B, or P for the protocol
// block).
inline constexpr const char* kBuiltinBlockPhrase = "online framework data block ?; ";

// Writes `length` characters of the phrase with `letter` into `out` from `at` (at compile time:
// the blocks are constants of the program).
template <size_t N>
constexpr void FillBuiltinBlock(std::array<char, N>& out, size_t at, size_t length, char letter) {
  const std::string_view phrase{kBuiltinBlockPhrase};
  for (size_t i = 0; i < length; ++i) {
    const char c = phrase[i % phrase.size()];
    out[at + i] = c == '?' ? letter : c;
  }
}

// Guest addresses of the blocks' first characters, copied into guest memory on first use in a
// framework generation; 0 (logged) when the guest heap refuses them.
uint32_t BuiltinBlockA();
uint32_t BuiltinBlockB();
uint32_t ProtocolDataBlock();
uint32_t IdMappingModuleBlock();

}  // namespace tavo::online::protocol_types
