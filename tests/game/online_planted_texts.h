// C texts a case plants one after another from an address of its own, each with its NUL.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <vdk/guest/guest.h>

class PlantedTexts {
 public:
  explicit PlantedTexts(uint32_t first) : next_(first) {}

  // The text's guest address.
  uint32_t operator()(const std::string& text) {
    const uint32_t at = next_;
    std::memcpy(vdk::guest::HostOf(at), text.c_str(), text.size() + 1);
    next_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }

 private:
  uint32_t next_;
};
