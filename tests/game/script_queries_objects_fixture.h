// Object nodes with planted transforms for the object query built-ins: a node (128 bytes: +0
// kind, +4 game object, +28 parent, +32 local and +36 global transform), a transform (84 bytes:
// +0 kind, rows of the 4x4 matrix from +4, the translation row at +52, the trailing floats from
// +68), and the image's constants the queries read.
#pragma once

#include <cstdint>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

class ObjectQueryTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kGlobalTransform = 0x82976000;
  static constexpr uint32_t kLocalTransform = 0x82976100;
  static constexpr uint32_t kComputeGlobal = 0x822F7370;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x8200FC00, 0.5f);    // script angles to radians (a test value)
    PlantFloat(0x82012B4C, 2.0f);    // radians to script angles (a test value)
    PlantFloat(0x8200938C, 6.2831855f);
    PlantU32(kOwner, 2);
    PlantU32(kOwner + 32, kLocalTransform);
    PlantU32(kOwner + 36, kGlobalTransform);
    // The global transforms are planted as they are: the scene's recomputation is a double.
    RegisterDouble<void(uint32_t)>(kComputeGlobal, [](uint32_t) {});
  }

  // A transform of the kind with rotation rows x, y, z and translation t; trailing floats 1.
  void PlantTransform(uint32_t at, uint32_t kind, const float (&rows)[9], const float (&t)[3]) {
    PlantU32(at, kind);
    for (uint32_t r = 0; r < 3; ++r) {
      for (uint32_t c = 0; c < 3; ++c) PlantFloat(at + 4 + 16 * r + 4 * c, rows[3 * r + c]);
      PlantFloat(at + 4 + 16 * r + 12, 0.0f);
    }
    for (uint32_t c = 0; c < 3; ++c) PlantFloat(at + 52 + 4 * c, t[c]);
    PlantFloat(at + 64, 1.0f);
    for (uint32_t i = 0; i < 4; ++i) PlantFloat(at + 68 + 4 * i, 1.0f);
  }
  void ExpectWords(uint32_t x, uint32_t y, uint32_t z, const char* what) {
    EXPECT_EQ(ValueWord(0), x) << what;
    EXPECT_EQ(ValueWord(1), y) << what;
    EXPECT_EQ(ValueWord(2), z) << what;
    EXPECT_EQ(ValueType(), 21u) << what;
  }
  void ExpectVector(float x, float y, float z, const char* what) {
    ExpectWords(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z),
                what);
  }
};

}  // namespace tavo::test::script
