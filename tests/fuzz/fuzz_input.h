// A fuzz input read from the front, one byte at a time; past its end every byte is 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavo::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Four bytes, the first the most significant.
  uint32_t Word() {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k)
      word = word << 8 | Byte();
    return word;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace tavo::fuzz
