// The initialised data of the end-to-end runs' console image, one datum per guest address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::test {

struct GameImageDatum {
  enum Kind { kText, kWords, kBytes };
  uint32_t address;
  Kind kind;
  std::string text;             // kText: written with its terminating zero
  std::vector<uint32_t> words;  // kWords: big-endian words
  std::vector<uint8_t> bytes;   // kBytes
};

std::vector<GameImageDatum> GameImageData();

}  // namespace tavo::test
