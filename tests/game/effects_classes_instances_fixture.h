// A fixture for the effect instance table's tests: planted kinds whose routines are doubles
// that log their calls, and a creation helper with fifteen distinct arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects/classes/kinds/kind_forms.h"
#include "support/guest_test.h"

namespace tavo::test {

namespace fx = effects::classes;

// Records of 208 bytes start here. The tests fill 300 of them, which takes 0xF3C0 bytes and ends
// at 0x82C18380, just below the kinds at kKinds.
inline constexpr uint32_t kTable = 0x82C08FC0;
inline constexpr uint32_t kCount = 0x8288D6B0;
inline constexpr uint32_t kKinds = 0x82C183C0;
inline constexpr uint32_t kClock = 0x8288B40C;
inline constexpr uint32_t kPosition = 0x82400000;
inline constexpr uint32_t kDirection = 0x82400010;
// Guest code addresses the tests' kind routines answer at.
inline constexpr uint32_t kSetup = 0x821A5E88, kDraw = 0x821A5ED0, kUpdate1 = 0x821A5EC8,
                          kUpdate2 = 0x821A58F0, kUpdate3 = 0x821A5A08, kBegin = 0x821D3758,
                          kEnd = 0x821D38A0, kDrawB = 0x821A5820, kDrawC = 0x821A5D18;

inline uint32_t Record(uint32_t i) { return kTable + 208 * i; }

// Field order follows the set-up routine's sixteen arguments: ten words, four floats, two words.
// The double fills it by position, so swapping two fields of the same type would still compile and
// make the tests compare the wrong arguments.
struct SetupCall {
  uint32_t kind, record, position, direction, a, b, c, d, material, word9;
  float f1, f2, f3, f4;
  uint32_t word14, count;
};

class EffectsClassesInstancesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // Creation reads its constants from guest memory, so they must be planted before any Create.
    // 1.0, 255.0 and 4.5 turn up again in the new record at +0x30 and +0x68, at +0x58 and at
    // +0x5C.
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005DC0, 4.5f);
    PlantFloat(kClock, 12.75f);
    PlantU32(kCount, 0);
    // Position becomes 1, 2, 3, 4 and direction -1, -2, -3, -4, so exchanged vectors or components
    // show up in a comparison.
    for (uint32_t i = 0; i < 4; ++i) {
      PlantFloat(kPosition + 4 * i, 1.0f + i);
      PlantFloat(kDirection + 4 * i, -1.0f - i);
    }
    // Kind 3 has one update routine and kind 4 has all three, which lets a call log tell the two
    // kinds apart.
    PlantKind(3, kSetup, 0, kDraw, 0, kUpdate1, 0, 0);
    PlantKind(4, kSetup, 0, kDraw, 0, kUpdate1, kUpdate2, kUpdate3);
    // The double reads accept when it is called, so a test can change the answer between two
    // creations without registering again.
    RegisterDouble<fx::EffectKindSetupSignature>(
        kSetup, [this](uint32_t kind, uint32_t record, uint32_t position, uint32_t direction,
                       uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t material,
                       uint32_t word9, float f1, float f2, float f3, float f4, uint32_t word14,
                       uint32_t count) -> uint32_t {
          setups.push_back({kind, record, position, direction, a, b, c, d, material, word9, f1,
                            f2, f3, f4, word14, count});
          return accept;
        });
    RegisterDouble<void(uint32_t)>(kUpdate1, [this](uint32_t r) { Log("u1", r); });
    RegisterDouble<void(uint32_t)>(kUpdate2, [this](uint32_t r) { Log("u2", r); });
    RegisterDouble<void(uint32_t)>(kUpdate3, [this](uint32_t r) { Log("u3", r); });
    // Only the handle is noted and no heap block is released, so tests can plant made-up handles
    // such as 0x11 in a record.
    RegisterDouble(fx::kFreeEffectObject, [this](uint32_t h) { freed.push_back(h); });
  }

  // An entry is seven words, 28 bytes, in parameter order. For kind 4 it starts at kKinds + 112,
  // with update1 at +16; a 0 means the kind lacks that routine.
  void PlantKind(uint32_t kind, uint32_t setup, uint32_t begin, uint32_t draw, uint32_t end,
                 uint32_t update1, uint32_t update2, uint32_t update3) {
    const uint32_t e = kKinds + 28 * kind;
    const uint32_t words[7] = {setup, begin, draw, end, update1, update2, update3};
    for (uint32_t i = 0; i < 7; ++i) PlantU32(e + 4 * i, words[i]);
  }

  // Turns the record's address back into its index, so Record(2) logs as "u1 2". The index is the
  // one at call time: a record that a removal has shifted logs under its new place.
  void Log(const char* what, uint32_t record) {
    calls.push_back(std::string(what) + " " + std::to_string((record - kTable) / 208));
  }

  // The arguments differ from one another so that a misplaced one is noticed. The set-up sees
  // sixteen because the table adds the new record's address after the kind.
  uint32_t Create(uint32_t kind, uint32_t material = 0x82500000, uint32_t count = 7) {
    return fx::kCreateEffectInstance(kind, kPosition, kDirection, 0x82410000, 0x82410010,
                                     0x82410020, 0x82410030, material, 0x99, 0.5f, 1.5f, 2.5f,
                                     3.5f, 0x1414, count);
  }

  std::vector<SetupCall> setups;
  std::vector<std::string> calls;
  std::vector<uint32_t> freed;
  uint32_t accept = 1;
};

}  // namespace tavo::test
