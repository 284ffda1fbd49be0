// The overlay slot tests' fixture: the slot table, the default colour word, the pass's words and
// constants at their literal addresses, and a slot's 40 bytes built from literal field values.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/guest_test.h"

namespace tavo::test {

inline constexpr uint32_t kSlotTable = 0x82C5C6E0;  // 200 slots of 40 bytes
inline constexpr uint32_t kPastTable = 0x82C5E620;  // slot 200's place: not a slot
inline constexpr uint32_t kDefaultColour = 0x82C5C588;
inline constexpr uint32_t kCurrentView = 0x82875A70;   // one byte
inline constexpr uint32_t kDefaultScale = 0x82B58844;  // 1.0
inline constexpr uint32_t kColourRange = 0x82005DB8;
// The pass's words.
inline constexpr uint32_t kSpecialSlot = 0x82B5A000;
inline constexpr uint32_t kSpecialShown = 0x82B5A004;
inline constexpr uint32_t kSpecialTimer = 0x82B5A008;
inline constexpr uint32_t kSpecialSeen = 0x82B5A00C;
inline constexpr uint32_t kMenuOptionC = 0x82B5A010;
inline constexpr uint32_t kSpecialUpdate = 0x82B5A014;
inline constexpr uint32_t kPauseOverlaySwitch = 0x82B5A018;
// The constants.
inline constexpr uint32_t kFadeInRate = 0x82B5A020;
inline constexpr uint32_t kFadeOutRate = 0x82B5A024;
inline constexpr uint32_t kRectOffset = 0x82B5A028;    // K0
inline constexpr uint32_t kDScale = 0x82B5A02C;        // K1
inline constexpr uint32_t kDBase = 0x82B5A030;         // K2
inline constexpr uint32_t kAcScale = 0x82B5A034;       // K3
inline constexpr uint32_t kAcBase = 0x82B5A038;        // K4
inline constexpr uint32_t kBBase = 0x82B5A03C;         // K5
inline constexpr uint32_t kWideFactor = 0x82B5A040;    // K6
inline constexpr uint32_t kNarrowFactor = 0x82B5A044;  // K7
inline constexpr uint32_t kUpperAspect = 0x82B5A048;
inline constexpr uint32_t kLowerAspect = 0x82B5A04C;

inline constexpr uint32_t SlotAddress(uint32_t n) {
  return kSlotTable + 40 * n;
}

// A slot's fields by value (floats as their bit patterns).
struct SlotFields {
  uint32_t text, x, y, z, scale, colour;
  uint8_t alpha, view_alpha, spare, state;
  uint32_t counter;
  uint8_t mode, view, run, spare_flag, paused;

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    const auto word = [&b](uint32_t w) {
      for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(w >> shift));
    };
    word(text), word(x), word(y), word(z), word(scale), word(colour);
    b.insert(b.end(), {alpha, view_alpha, spare, state});
    word(counter);
    b.insert(b.end(), {mode, view, run, spare_flag, paused, 0xEE, 0xEE, 0xEE});
    return b;
  }
};

// On GuestTest, or on a fixture derived from it (the recording sprite double's).
template <class Base>
class OverlaySlotsFixtureOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    this->InstallRegisteredFunctions();
    this->PlantFloat(kDefaultScale, 1.0f);
    this->PlantFloat(kColourRange, 255.0f);
    this->PlantU32(kDefaultColour, 0x00A0B0C0);
    this->PlantU32(kSpecialSlot, 0xFFFFFFFF);  // no special slot unless a test names one
  }
  void PlantSlot(uint32_t n, const SlotFields& fields) {
    this->PlantBytes(SlotAddress(n), fields.Bytes());
  }
  std::vector<uint8_t> SlotBytes(uint32_t n) const { return this->ReadBytes(SlotAddress(n), 40); }
};
using OverlaySlotsFixture = OverlaySlotsFixtureOn<GuestTest>;

}  // namespace tavo::test
