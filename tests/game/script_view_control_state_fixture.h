// Shared set-up of the object state tests: the owner's object state record with its four blocks
// (default, current, initial, saved; 124 bytes each) at literal addresses, the image's fallback
// and unit constants, and readers of one block's variables.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

class StateBlockTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kStateRecord = 0x82960100;
  static constexpr uint32_t kDefaultBlock = 0x82960380;
  static constexpr uint32_t kCurrentBlock = 0x82960400;
  static constexpr uint32_t kInitialBlock = 0x82960480;
  static constexpr uint32_t kSavedBlock = 0x82960500;
  static constexpr uint32_t kBlocks[4] = {kDefaultBlock, kCurrentBlock, kInitialBlock,
                                          kSavedBlock};
  static constexpr uint32_t kSnapshotByte = kStateRecord + 116;
  // The image's zero (the fallback of unknown operations) planted as a value no case writes.
  static constexpr float kFallback = 7.5f;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(kObject + 16, kStateRecord);
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(kStateRecord + 4 * k, kBlocks[k]);
    PlantU8(kSnapshotByte, 0);
    PlantFloat(0x82005390, kFallback);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x820056A8, 0.5f);
  }

  // The float at +offset of block b (0 default, 1 current, 2 initial, 3 saved).
  float BlockFloat(uint32_t b, uint32_t offset) const { return ReadFloat(kBlocks[b] + offset); }
  // The same float in all four blocks: default, current, initial, saved.
  void PlantFloats(uint32_t offset, float d, float c, float i, float s) {
    const float v[4] = {d, c, i, s};
    for (uint32_t b = 0; b < 4; ++b)
      PlantFloat(kBlocks[b] + offset, v[b]);
  }
  void PlantViewSlot(int32_t slot) {
    for (uint32_t b = 0; b < 4; ++b)
      PlantU32(kBlocks[b] + 116, static_cast<uint32_t>(slot));
  }
};

}  // namespace tavo::test::script
