// The scene wave field: its start-up and per-frame advance, the flag and the saved copy scripts
// use, and the point, normal and vertex-colour evaluations against hand-computed values, with the
// scene noise displacements that read the same table.
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace tavo::render::geometry {
namespace {

constexpr uint32_t kOneConstant = 0x82005388, kZeroConstant = 0x82005390;
constexpr uint32_t kRateB = 0x82C3EC30, kTable = 0x82C3EC60, kRateA = 0x82C3EE70;
constexpr uint32_t kFlagA = 0x82C3EE8C, kFlagB = 0x82C3EE8D, kAmplitude = 0x82C3EEA0;
constexpr uint32_t kFrequency = 0x828382C0, kOffsetAlt = 0x82B13DD0;
// The placed state: built byte, index offset, colour frequency, phase A, phase B, colour
// amplitude, colour base, scalar, triple.
constexpr uint32_t kState = 0x82CDFC40;
constexpr uint32_t kBuilt = kState, kOffset = kState + 4, kColourFrequency = kState + 8;
constexpr uint32_t kPhaseA = kState + 12, kPhaseB = kState + 24, kColourAmplitude = kState + 36;
constexpr uint32_t kColourBase = kState + 48, kScalar = kState + 60, kTriple = kState + 64;
constexpr uint32_t kContextPointer = 0x82C42194, kContext = 0x39000000;
constexpr uint32_t kOverride = kContext + 0x5A6C8, kColours = kContext + 0x28;
constexpr uint32_t kMesh = 0x38000000, kVertices = 0x38000100;
constexpr uint32_t kIn = 0x38001000, kOut = 0x38001100, kSide = 0x38001200;

uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

class SceneWavesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    Commit(kMesh, 0x2000);
    PlantFloat(kOneConstant, 1.0f);
    PlantFloat(kZeroConstant, 0.0f);
  }

  // Entry i of the table holds i / 8, so that a result names the entry it read.
  void PlantRampTable() {
    for (uint32_t i = 0; i < 64; ++i) PlantFloat(kTable + 4 * i, static_cast<float>(i) / 8.0f);
  }
  void PlantTriple(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }
  void ExpectTriple(uint32_t address, float x, float y, float z) {
    EXPECT_EQ(Bits(ReadFloat(address)), Bits(x));
    EXPECT_EQ(Bits(ReadFloat(address + 4)), Bits(y));
    EXPECT_EQ(Bits(ReadFloat(address + 8)), Bits(z));
  }
};

TEST_F(SceneWavesTest, StartUpBuildsTheTableOnceAndResetsTheRest) {
  PlantU32(kRateA, 7);
  PlantU32(kRateB + 8, 9);
  PlantU8(kFlagA, 3);
  PlantU8(kFlagB, 2);
  PlantTriple(kPhaseA, 5.0f, 6.0f, 7.0f);
  kInitSceneBlendTables();
  for (uint32_t i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    const float expected =
        static_cast<float>(std::cos(static_cast<double>(i) * (6.283185307179586 / 64.0)));
    EXPECT_EQ(Bits(ReadFloat(kTable + 4 * i)), Bits(expected));
  }
  EXPECT_EQ(ReadFloat(kTable), 1.0f);
  EXPECT_EQ(ReadFloat(kTable + 4 * 32), -1.0f);
  EXPECT_EQ(ReadFloat(kOffset), 8388608.0f);
  ExpectTriple(kAmplitude, 1.0f, 0.0f, 0.0f);
  ExpectTriple(kPhaseA, 0.0f, 0.0f, 0.0f);
  ExpectTriple(kPhaseB, 0.0f, 0.0f, 0.0f);
  ExpectTriple(kFrequency, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(ReadFloat(kScalar), 1.0f);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadU32(kRateA + 4 * k), k == 0 ? 1u : 0u);
    EXPECT_EQ(ReadU32(kRateB + 4 * k), k == 0 ? 1u : 0u);
  }
  EXPECT_EQ(ReadU8(kFlagA), 0);
  EXPECT_EQ(ReadU8(kFlagB), 0);

  // A second start-up keeps the table and resets the rest again.
  PlantFloat(kTable + 20, 42.0f);
  PlantU32(kRateA + 4, 3);
  PlantU8(kFlagB, 1);
  kInitSceneBlendTables();
  EXPECT_EQ(ReadFloat(kTable + 20), 42.0f);
  EXPECT_EQ(ReadU32(kRateA + 4), 0u);
  EXPECT_EQ(ReadU8(kFlagB), 0);
  EXPECT_NE(ReadU8(kBuilt), 0);
}

TEST_F(SceneWavesTest, PhasesAdvanceByTheirRatesTimesTheScaledStep) {
  kInitSceneBlendTables();
  // A step of 100 ms is 6 table entries at rate 1.
  kAdvanceWavePhases(100);
  ExpectTriple(kPhaseA, 6.0f, 0.0f, 0.0f);
  ExpectTriple(kPhaseB, 6.0f, 0.0f, 0.0f);
  kAdvanceWavePhases(0);
  ExpectTriple(kPhaseA, 6.0f, 0.0f, 0.0f);
  // The target triple drives phase A, the start triple phase B; 50 ms is 3 entries.
  kSetSceneTripleTarget(2, -1, 3);
  kSetSceneTripleStart(0, 4, -2);
  kAdvanceWavePhases(50);
  ExpectTriple(kPhaseA, 12.0f, -3.0f, 9.0f);
  ExpectTriple(kPhaseB, 6.0f, 12.0f, -6.0f);
  // A negative step moves them back.
  kAdvanceWavePhases(-50);
  ExpectTriple(kPhaseA, 6.0f, 0.0f, 0.0f);
}

TEST_F(SceneWavesTest, FlagABitAndTheSavedCopyOfTheState) {
  kSetSceneFlagA(2);
  EXPECT_EQ(kGetSceneFlagABit(), 0);
  kSetSceneFlagA(3);
  EXPECT_EQ(kGetSceneFlagABit(), 1);

  // Every member: amplitude, scalar, triple, both rates and phases, both flags.
  const uint32_t members[] = {kAmplitude, kAmplitude + 4, kAmplitude + 8, kScalar, kTriple,
                              kTriple + 4, kTriple + 8, kRateB, kRateB + 4, kRateB + 8,
                              kPhaseB, kPhaseB + 4, kPhaseB + 8, kRateA, kRateA + 4,
                              kRateA + 8, kPhaseA, kPhaseA + 4, kPhaseA + 8};
  uint32_t value = 0x3F000001;
  for (uint32_t address : members) PlantU32(address, value++);
  PlantU8(kFlagA, 0x11);
  PlantU8(kFlagB, 0x22);
  kSceneBlendGroupCopyA();
  for (uint32_t address : members) PlantU32(address, 0xDEADBEEF);
  PlantU8(kFlagA, 0);
  PlantU8(kFlagB, 0);
  kSceneBlendGroupCopyB();
  value = 0x3F000001;
  for (uint32_t address : members) EXPECT_EQ(ReadU32(address), value++) << std::hex << address;
  EXPECT_EQ(ReadU8(kFlagA), 0x11);
  EXPECT_EQ(ReadU8(kFlagB), 0x22);
}

TEST_F(SceneWavesTest, DisplacedPointsAgainstHandComputedEntries) {
  PlantRampTable();
  PlantTriple(kFrequency, 1.0f, 2.0f, 0.5f);
  PlantFloat(kFrequency + 12, 1.0f);
  PlantTriple(kPhaseA, 3.0f, 0.0f, 10.0f);
  PlantFloat(kOffset, 0.0f);
  PlantTriple(kAmplitude, 0.5f, 1.0f, 2.0f);
  PlantU32(kContextPointer, kContext);

  // (1, 2, 4): sx 1, sy 4, sz 2; x reads entry (4 + 2) + 3 = 9, y (1 + 2) + 0 = 3, z
  // (4 + 1) + 10 = 15.
  PlantTriple(kIn, 1.0f, 2.0f, 4.0f);
  DisplaceWavePoint(kOut, kIn);
  ExpectTriple(kOut, 1.0f + 0.5f * 9 / 8, 2.0f + 3.0f / 8, 4.0f + 2.0f * 15 / 8);

  // w scales each sum: 2 doubles the indices to 18, 6 and 30.
  PlantFloat(kFrequency + 12, 2.0f);
  DisplaceWavePoint(kOut, kIn);
  ExpectTriple(kOut, 1.0f + 0.5f * 18 / 8, 2.0f + 6.0f / 8, 4.0f + 2.0f * 30 / 8);

  // Negative sums truncate toward zero, then wrap: -1.5 gives -1, entry 63; in place.
  PlantFloat(kFrequency + 12, 1.0f);
  PlantTriple(kPhaseA, -7.5f, -3.5f, -5.0f);
  PlantTriple(kIn, 0.0f, 1.0f, 4.0f);  // sums: -3.5, -1.5, -3.0
  DisplaceWavePoint(kIn, kIn);
  ExpectTriple(kIn, 0.0f + 0.5f * 61 / 8, 1.0f + 63.0f / 8, 4.0f + 2.0f * 61 / 8);

  // The override word selects the alternative offset: one entry further on each axis.
  PlantTriple(kPhaseA, 3.0f, 0.0f, 10.0f);
  PlantTriple(kIn, 1.0f, 2.0f, 4.0f);
  PlantFloat(kOffsetAlt, 1.0f);
  PlantU32(kOverride, 1);
  DisplaceWavePoint(kOut, kIn);
  ExpectTriple(kOut, 1.0f + 0.5f * 10 / 8, 2.0f + 4.0f / 8, 4.0f + 2.0f * 16 / 8);

  // With the amplitude zero the point stays where it is.
  PlantTriple(kAmplitude, 0.0f, 0.0f, 0.0f);
  DisplaceWavePoint(kOut, kIn);
  ExpectTriple(kOut, 1.0f, 2.0f, 4.0f);
}

TEST_F(SceneWavesTest, NormalsReadEntriesByTheLowBitsOfTheSums) {
  for (uint32_t i = 0; i < 64; ++i) PlantFloat(kTable + 4 * i, 0.0f);
  PlantFloat(kTable + 4 * 6, 3.0f);
  PlantFloat(kTable + 4 * 3, 4.0f);
  PlantFloat(kTable + 4 * 5, 12.0f);
  PlantTriple(kFrequency, 1.0f, 1.0f, 1.0f);
  PlantTriple(kPhaseA, 0.0f, 0.0f, 0.0f);
  // With the offset 2^23 the pattern's low bits are the sum's integer: (1, 2, 4) reads entries
  // 2 + 4 = 6, 1 + 4 = 5 and 1 + 2 = 3: (3, 12, 4), length 13.
  PlantFloat(kOffset, 8388608.0f);
  PlantTriple(kIn, 1.0f, 2.0f, 4.0f);
  ComputeWaveNormal(kIn, 0, kOut);
  const float inverse = 1.0f / 13.0f;
  ExpectTriple(kOut, -(3.0f * inverse), -(12.0f * inverse), 4.0f * inverse);

  // Two sums one unit in the last place apart read different entries: 1.0 is 0x3F800000
  // (entry 0), the float after it entry 1.
  PlantFloat(kOffset, 0.0f);
  for (uint32_t i = 0; i < 64; ++i) PlantFloat(kTable + 4 * i, static_cast<float>(i + 1));
  PlantTriple(kIn, 0.0f, 0.0f, 1.0f);  // sums 1.0, 1.0, 0.0
  ComputeWaveNormal(kIn, 0, kOut);
  const float a = 1.0f / std::sqrt(3.0f);
  ExpectTriple(kOut, -(1.0f * a), -(1.0f * a), 1.0f * a);
  PlantTriple(kIn, 0.0f, 0.0f, std::nextafter(1.0f, 2.0f));
  ComputeWaveNormal(kIn, 0, kOut);
  const float b = 1.0f / std::sqrt(9.0f);
  ExpectTriple(kOut, -(2.0f * b), -(2.0f * b), 1.0f * b);
}

TEST_F(SceneWavesTest, VertexColoursFromTheMeshVerticesIntoTheirEntries) {
  PlantRampTable();
  PlantU32(kContextPointer, kContext);
  PlantU32(kContext + 4, kMesh);
  PlantU32(kMesh, kVertices);
  PlantTriple(kVertices, 1.0f, 2.0f, 3.0f);       // sum 6
  PlantTriple(kVertices + 12, 4.0f, 0.0f, 1.0f);  // sum 5
  PlantFloat(kOffset, 8388608.0f);
  PlantFloat(kOffsetAlt, 100.0f);
  PlantU32(kOverride, 1);  // the colours use the state's own offset whatever the word says
  PlantTriple(kPhaseB, 2.0f, 99.0f, 99.0f);
  PlantFloat(kColourFrequency, 1.0f);
  PlantTriple(kColourAmplitude, 1.0f, 2.0f, -1.0f);
  PlantTriple(kColourBase, 0.5f, 0.0f, 1.0f);
  for (uint32_t i = 0; i < 6 * 4; ++i) PlantFloat(kColours + 4 * i, -9.0f);

  ComputeWaveVertexColours(5, 5);
  ComputeWaveVertexColours(4, 2);
  for (uint32_t i = 0; i < 6 * 4; ++i) EXPECT_EQ(ReadFloat(kColours + 4 * i), -9.0f);

  // Entries 2 and 3 from vertices 0 and 1: entries 8 and 7 of the table (2^23 + sum + 2).
  ComputeWaveVertexColours(2, 4);
  ExpectTriple(kColours + 16 * 2, 0.5f + 1.0f, 2.0f * 1.0f, 1.0f - 1.0f);
  ExpectTriple(kColours + 16 * 3, 0.5f + 7.0f / 8, 2.0f * 7 / 8, 1.0f - 7.0f / 8);
  EXPECT_EQ(ReadFloat(kColours + 16 * 2 + 12), -9.0f);
  EXPECT_EQ(ReadFloat(kColours + 16 * 1), -9.0f);
  EXPECT_EQ(ReadFloat(kColours + 16 * 4), -9.0f);
}

TEST_F(SceneWavesTest, ColoursStopAtTheEndOfTheColourArray) {
  PlantRampTable();
  PlantU32(kContextPointer, kContext);
  PlantU32(kContext + 4, kMesh);
  PlantU32(kMesh, kVertices);
  PlantFloat(kColourFrequency, 1.0f);
  PlantTriple(kColourAmplitude, 1.0f, 1.0f, 1.0f);
  PlantTriple(kColourBase, 0.25f, 0.25f, 0.25f);
  // The ambient sum follows the 10,000 entries: a range past them leaves it alone. Vertex 0 is
  // (0, 0, 0): entry 0 of the table (0.0), so the last entry takes the base colour.
  const uint32_t ambient = kColours + 16 * 10000;
  PlantTriple(ambient, 7.0f, 7.0f, 7.0f);
  PlantTriple(kColours + 16 * 9999, -9.0f, -9.0f, -9.0f);
  ComputeWaveVertexColours(9999, 0xFFFFFFFF);
  ExpectTriple(ambient, 7.0f, 7.0f, 7.0f);
  ExpectTriple(kColours + 16 * 9999, 0.25f, 0.25f, 0.25f);
}

TEST_F(SceneWavesTest, NoiseMovesEachAxisByTheEntryOfTheOtherTwo) {
  PlantRampTable();
  PlantTriple(kFrequency, 1.0f, 2.0f, 0.5f);
  PlantTriple(kPhaseA, 3.0f, 0.0f, 10.0f);
  PlantFloat(kOffset, 8388608.0f);
  PlantTriple(kAmplitude, 0.5f, 1.0f, 2.0f);
  PlantU32(kContextPointer, kContext);

  // Bit index of 2^23 + ((ys + zs) + P): x reads 9, y 3, z 15, as the wave point does.
  PlantTriple(kIn, 1.0f, 2.0f, 4.0f);
  kAddTableNoiseToVector(kIn);
  ExpectTriple(kIn, 1.0f + 9.0f / 16, 2.0f + 3.0f / 8, 4.0f + 15.0f / 4);

  // The truncating form with out2: -T[ix], -T[iy], +T[iz]; the offset 2^23 truncates to a
  // multiple of 64, so the same entries.
  PlantTriple(kIn, 1.0f, 2.0f, 4.0f);
  DisplaceByNoiseTable(kOut, kIn, kSide);
  ExpectTriple(kOut, 1.0f + 9.0f / 16, 2.0f + 3.0f / 8, 4.0f + 15.0f / 4);
  ExpectTriple(kSide, -9.0f / 8, -3.0f / 8, 15.0f / 8);

  // The weighted form scales each move by k; k = 0 keeps the point.
  DisplaceByNoiseTableWeighted(kOut, kIn, 2.0f);
  ExpectTriple(kOut, 1.0f + 9.0f / 8, 2.0f + 3.0f / 4, 4.0f + 15.0f / 2);
  DisplaceByNoiseTableWeighted(kOut, kIn, 0.0f);
  ExpectTriple(kOut, 1.0f, 2.0f, 4.0f);
}

TEST_F(SceneWavesTest, NoiseSideOutputOverlappingTheInputIsReadBackStepByStep) {
  PlantRampTable();
  PlantTriple(kFrequency, 1.0f, 1.0f, 1.0f);
  PlantTriple(kPhaseA, 0.0f, 0.0f, 0.0f);
  PlantFloat(kOffset, 0.0f);
  PlantTriple(kAmplitude, 1.0f, 1.0f, 1.0f);
  // (8, 16, 24): x reads entry 40 (5.0) and stores -5 over in.x; y then reads x = -5:
  // -5 + 24 = 19 (2.375), stored as -2.375 over in.y; z reads -5 + -2.375 = -7.375, which
  // truncates to -7: entry 57 (7.125). out keeps the moves from the values each step read.
  PlantTriple(kIn, 8.0f, 16.0f, 24.0f);
  DisplaceByNoiseTable(kOut, kIn, kIn);
  ExpectTriple(kIn, -5.0f, -2.375f, 7.125f);
  ExpectTriple(kOut, 8.0f + 5.0f, 16.0f + 2.375f, 24.0f + 7.125f);
}

}  // namespace
}  // namespace tavo::render::geometry
