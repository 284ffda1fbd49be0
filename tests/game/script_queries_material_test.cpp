// The material query built-in run from assembled nodes through the image's function table.
//   Material: +4, +20, +52 colours (four floats), +72/+76 first and last layer (linked through
//   +8), +80 settings word, +124/+128 the first stage's motion speeds. Colour scale: the float
//   at 0x82005DC0.

#include <gtest/gtest.h>

#include <cstdint>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::kValue;

constexpr uint32_t kMaterialQuery = 0x82257FD0;
constexpr uint32_t kMaterial = 0x82970000;
constexpr uint32_t kLayers = 0x82971000;

class MaterialQueryTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005DC0, 255.0f);
    PlantBytes(kMaterial, std::vector<uint8_t>(256, 0));
    const float colours[3][4] = {{1.0f, 0.0f, 0.5f, 1.0f},
                                 {0.0f, 1.0f, 0.0f, 0.2f},
                                 {0.1f, 0.2f, 0.3f, 0.4f}};
    const uint32_t at[3] = {4, 20, 52};
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 4; ++k) PlantFloat(kMaterial + at[c] + 4 * k, colours[c][k]);
    PlantU32(kMaterial + 80, 0x13572468);
    PlantFloat(kMaterial + 124, 0.75f);
    PlantFloat(kMaterial + 128, -1.25f);
    // Three layers: first -> second -> last.
    PlantU32(kMaterial + 72, kLayers);
    PlantU32(kMaterial + 76, kLayers + 0x40);
    PlantU32(kLayers + 8, kLayers + 0x20);
    PlantU32(kLayers + 0x20 + 8, kLayers + 0x40);
    PlantU32(kLayers + 0x40 + 8, kLayers + 0x60);
    // The renderer's texture-motion query: mode, then the first stage's two speeds.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821CA880, [this](uint32_t material, uint32_t stage, uint32_t mode, uint32_t u,
                           uint32_t v) {
          EXPECT_EQ(stage, 0u);
          PlantU32(mode, 1);
          PlantU32(u, ReadU32(material + 124));
          PlantU32(v, ReadU32(material + 128));
        });
  }
  void Query(uint32_t index, uint32_t material) {
    PlantU32(kValue, 0xDEAD);
    PlantU32(kValue + 12, 99);
    EXPECT_EQ(CallFunction(index, kMaterialQuery, {IntArg(static_cast<int32_t>(material))}),
              AfterArgs(1));
  }
};

TEST_F(MaterialQueryTest, FieldsByIndex) {
  const struct {
    uint32_t index, word, type;
  } cases[] = {
      {98, 0x19334C66, 40},  // 25.5, 51, 76.5, 102 truncated: 25, 51, 76, 102
      {101, 0x00FF0033, 40},
      {102, 0xFF007FFF, 40},
      {99, 0, 40},
      {100, 0, 6},
      {103, 0x3F400000, 8},
      {104, 0xBFA00000, 8},
      {105, 3, 6},
      {106, 0x13572468, 6},
  };
  for (const auto& c : cases) {
    Query(c.index, kMaterial);
    EXPECT_EQ(ValueWord(0), c.word) << c.index;
    EXPECT_EQ(ValueType(), c.type) << c.index;
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(MaterialQueryTest, OneLayerAndALayerChainThatNeverEnds) {
  PlantU32(kMaterial + 76, kLayers);
  Query(105, kMaterial);
  EXPECT_EQ(ValueWord(0), 1u);
  PlantU32(kMaterial + 76, kLayers + 0x80);  // never reached: the chain loops
  PlantU32(kLayers + 0x40 + 8, kLayers);
  Query(105, kMaterial);
  EXPECT_EQ(ValueWord(0), 4096u);
}

// A material a script forged in guest memory may link its layers anywhere: the count follows a
// link only where guest memory is, and the chain ends at a layer outside it.
TEST_F(MaterialQueryTest, ALayerOutsideGuestMemoryEndsTheChain) {
  const struct {
    uint32_t first, second_link;
    uint32_t count;
  } cases[] = {
      {0x10, 0, 1},                   // the first layer is nowhere
      {kLayers, 0x20, 2},             // the second is nowhere
      {kLayers, 0xFFFFFFFC, 2},       // its link word would lie past the address space
  };
  PlantU32(kMaterial + 76, kLayers + 0x40);
  for (const auto& c : cases) {
    PlantU32(kMaterial + 72, c.first);
    PlantU32(kLayers + 8, c.second_link);
    Query(105, kMaterial);
    EXPECT_EQ(ValueWord(0), c.count) << std::hex << c.first << " " << c.second_link;
    EXPECT_EQ(ValueType(), 6u);
  }
}

TEST_F(MaterialQueryTest, NoMaterialOrAnotherIndexGivesIntegerZero) {
  for (uint32_t index : {98u, 102u, 105u, 106u}) {
    Query(index, 0);
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(ValueType(), 6u);
  }
  for (uint32_t index : {97u, 107u}) {
    Query(index, kMaterial);
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_TRUE(errors().empty());
  Query(106, 0x10);  // no guest memory there
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], 76);
}

}  // namespace
