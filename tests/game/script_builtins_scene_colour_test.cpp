// Scene colour parameters and the scaled light colour, run from assembled nodes
// through the image's procedure table.
//   Enable byte 0x82B397B4; colour 0x82C3C380 (four floats); saved flag
//   0x82C3C390; parameters A 0x82C3C394, B 0x82C3C398, C 0x82C3C39C, D
//   0x82C3C3A0, E 0x82C3C3E4; saved copies E 0x82C3C3C0, D +4, B +8, A +12, C
//   +16, colour 0x82C3C3D4; saved enable 0x82B3C742. A game object's +28 is its
//   light component.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kTypeCallFunction;
using tavo::test::script::ObjectArg;

constexpr uint32_t kSceneColour = 0x8223C2A0;
constexpr uint32_t kScaledLightColour = 0x8223D788;
constexpr uint32_t kColorBytesToFloats = 0x822623A8;
constexpr uint32_t kSetLightColour = 0x82120BE8;

constexpr uint32_t kEnable = 0x82B397B4;
constexpr uint32_t kColour = 0x82C3C380;
constexpr uint32_t kSavedFlag = 0x82C3C390;
constexpr uint32_t kA = 0x82C3C394;
constexpr uint32_t kB = 0x82C3C398;
constexpr uint32_t kC = 0x82C3C39C;
constexpr uint32_t kD = 0x82C3C3A0;
constexpr uint32_t kE = 0x82C3C3E4;
constexpr uint32_t kGame = 0x82960000;
constexpr uint32_t kLight = 0x82960800;
// Ties the function planted in the fixture to the call nodes that name it: both must use the same
// index, or the evaluation count would miss them.
constexpr uint32_t kCounterIndex = 5;

// Runs the scene colour procedures with the byte-to-float conversion replaced, so a colour word
// reads back as plain whole numbers: 0x01020304 becomes 1, 2, 3, 4, most significant byte first.
// These are exact as floats, so tests can compare with equality.
class SceneColourTest : public BuiltinCallTest {
protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The conversion as a double: the four bytes of word 0 as floats, in order.
    RegisterDouble<void(uint32_t, uint32_t)>(
        kColorBytesToFloats, [this](uint32_t v, uint32_t f) {
          for (uint32_t i = 0; i < 4; ++i)
            PlantFloat(f + 4 * i, static_cast<float>(ReadU8(v + i)));
        });
    // A save is ignored while this flag is set, so each test has to start with it clear.
    PlantU8(kSavedFlag, 0);
    PlantFloat(0x82005390, 0.0f);
  }
  void SetColour(uint32_t bytes) {
    CallProcedure(45, kSceneColour, {IntArg(static_cast<int32_t>(bytes))});
  }
  std::vector<float> Colour() const {
    return {ReadFloat(kColour), ReadFloat(kColour + 4), ReadFloat(kColour + 8),
            ReadFloat(kColour + 12)};
  }
};

TEST_F(SceneColourTest, EnableTakesTheLowByteOfTheInteger) {
  struct Case {
    ArgNode on;
    uint8_t enable;
  };
  // Floats are truncated to integers first, then the low byte decides: 256 is 0x100, whose low
  // byte is 0, and 0.9 truncates to 0. A nonzero low byte is stored as 1, not as itself: -1 has
  // low byte 0xFF and 2.0 gives 2, yet both store 1.
  for (const Case c : {Case{IntArg(256), 0}, Case{FloatArg(0.9f), 0},
                       Case{IntArg(-1), 1}, Case{FloatArg(2.0f), 1}}) {
    // 7 is neither expected result, so a call that wrote nothing would fail the check below.
    PlantU8(kEnable, 7);
    EXPECT_EQ(CallProcedure(44, kSceneColour, {c.on}), AfterArgs(1));
    EXPECT_EQ(ReadU8(kEnable), c.enable);
  }
}

// Arguments are not stored in address order: procedure 46 fills kE, kD, kB and procedure 47 fills
// kA, kC. Integer arguments are converted by value here, so 1 is stored as 1.0.
TEST_F(SceneColourTest, TheColourAndTheRangesAreStored) {
  SetColour(0x01020304);
  EXPECT_EQ(Colour(), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(
      CallProcedure(46, kSceneColour, {IntArg(1), IntArg(2), FloatArg(3.5f)}),
      AfterArgs(3));
  EXPECT_EQ(ReadFloat(kE), 1.0f);
  EXPECT_EQ(ReadFloat(kD), 2.0f);
  EXPECT_EQ(ReadFloat(kB), 3.5f);
  EXPECT_EQ(CallProcedure(47, kSceneColour, {IntArg(-4), FloatArg(0.25f)}),
            AfterArgs(2));
  EXPECT_EQ(ReadFloat(kA), -4.0f);
  EXPECT_EQ(ReadFloat(kC), 0.25f);
}

TEST_F(SceneColourTest, SaveAndRestoreAreOneLevelDeep) {
  SetColour(0x01010101);
  PlantU8(kEnable, 1);
  PlantFloat(kA, 5.0f);
  EXPECT_EQ(CallProcedure(49, kSceneColour, {}), AfterArgs(0));
  EXPECT_EQ(ReadU8(kSavedFlag), 1u);
  // The colour differs from the saved one, so if the second save overwrote the first, the restore
  // below would give 2s instead of 1s.
  SetColour(0x02020202);
  CallProcedure(49, kSceneColour, {}); // a second save changes nothing
  SetColour(0x03030303);
  PlantU8(kEnable, 0);
  PlantFloat(kA, 9.0f);
  EXPECT_EQ(CallProcedure(48, kSceneColour, {}), AfterArgs(0));
  EXPECT_EQ(Colour(), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(ReadU8(kEnable), 1u);
  EXPECT_EQ(ReadFloat(kA), 5.0f);
  EXPECT_EQ(ReadU8(kSavedFlag), 0u);
  // The restore above cleared the flag. A restore that ignored it would bring the 1s back over
  // these 4s.
  SetColour(0x04040404);
  CallProcedure(48, kSceneColour, {}); // nothing saved: nothing restored
  EXPECT_EQ(Colour(), (std::vector<float>{4, 4, 4, 4}));
}

// The returned node is still the first argument, so an index that is not served consumes nothing.
TEST_F(SceneColourTest, AnotherIndexEvaluatesNothing) {
  PlantU8(kEnable, 7);
  EXPECT_EQ(CallProcedure(50, kSceneColour, {IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(ReadU8(kEnable), 7u);
}

class LightColourTest : public SceneColourTest {
protected:
  void SetUp() override {
    SceneColourTest::SetUp();
    LiveObject(0, kGame);
    RegisterDouble<void(uint32_t, float, float, float, float)>(
        kSetLightColour,
        [this](uint32_t light, float r, float g, float b, float a) {
          // Floats are kept as bit patterns, so the comparison is exact even for the tiny value
          // that an integer's raw bits make.
          calls_.push_back(
              {light, std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(g),
               std::bit_cast<uint32_t>(b), std::bit_cast<uint32_t>(a)});
        });
    PlantFunction(kCounterIndex,
                  [this](uint32_t, uint32_t first, uint32_t result) {
                    ++counted_;
                    PlantValue(result, 0, 8);
                    // Handing back its first argument node makes the call take up one node, like a
                    // plain argument.
                    return first;
                  });
  }
  std::vector<std::vector<uint32_t>> calls_;
  int counted_ = 0;
};

// The last argument scales the three before it: 0.5 * 2 = 1.0 and 0.25 * 2 = 0.5. Converting the
// integer by value would give 2.0 instead, and flushing denormals to zero would lose it. The
// fourth component is passed as 0.
TEST_F(LightColourTest, ComponentsAreRawFloatsScaled) {
  PlantU32(kGame + 28, kLight);
  EXPECT_EQ(CallProcedure(340, kScaledLightColour,
                          {ObjectArg(kGame), FloatArg(0.5f), IntArg(1),
                           FloatArg(0.25f), FloatArg(2.0f)}),
            AfterArgs(5));
  // The integer 1 is the float whose bits are 1, scaled by 2: the bits 2.
  EXPECT_EQ(calls_, (std::vector<std::vector<uint32_t>>{
                        {kLight, std::bit_cast<uint32_t>(1.0f), 2u,
                         std::bit_cast<uint32_t>(0.5f), 0u}}));
}

// In each case the result still lies past all five arguments, so the skipped ones are stepped over
// without being run, which the zero count proves.
TEST_F(LightColourTest, NoLightOrAnotherIndexEvaluatesOnlyTheObject) {
  const ArgNode counting{kTypeCallFunction, kCounterIndex};
  PlantU32(kGame + 28, 0);
  EXPECT_EQ(
      CallProcedure(340, kScaledLightColour,
                    {ObjectArg(kGame), counting, counting, counting, counting}),
      AfterArgs(5));
  // With the light back in place, the index is the only reason left for the next call to do
  // nothing, and the zero object the only one for the call after it.
  PlantU32(kGame + 28, kLight);
  EXPECT_EQ(
      CallProcedure(341, kScaledLightColour,
                    {ObjectArg(kGame), counting, counting, counting, counting}),
      AfterArgs(5));
  EXPECT_EQ(
      CallProcedure(340, kScaledLightColour,
                    {ObjectArg(0), counting, counting, counting, counting}),
      AfterArgs(5));
  EXPECT_EQ(counted_, 0);
  EXPECT_TRUE(calls_.empty());
}

} // namespace
