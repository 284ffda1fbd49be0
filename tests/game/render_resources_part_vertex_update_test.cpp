// The per-draw vertex update of static part geometry: which displacement runs for which vertex
// (the wave, the noise with its second element, the weighted noise, the second pass of wave
// normals), the stage scan, the weight channel, the entries walked, and the hooks without effect.
#include <cmath>

#include "game/render_resources_part_geometry_fixture.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/part_vertex_update_api.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

// Every table entry is 0.5 and the amplitudes are 1, 2 and 4, so each displacement moves a
// point by the same amounts wherever its index falls.
constexpr uint32_t kWaveTable = 0x82C3EC60, kAmplitude = 0x82C3EEA0, kOne = 0x82005388;
constexpr uint32_t kContextPointer = 0x82C42194, kContext = 0x39000000;
constexpr uint32_t kSwitch = kBase + 0x3000;  // the record the context's second word names
// Material stages from +104, 72 bytes each: +6 coordinate source, +7 chain flag, +68 channel.
constexpr uint32_t kStage0 = kMaterial + 104, kStage1 = kMaterial + 176;

class PartVertexUpdateTest : public PartGeometryTest {
 protected:
  void SetUp() override {
    PartGeometryTest::SetUp();
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    for (uint32_t i = 0; i < 64; ++i) PlantFloat(kWaveTable + 4 * i, 0.5f);
    PlantPoint(kAmplitude, 1.0f, 2.0f, 4.0f);
    PlantFloat(kOne, 1.0f);
    // Position and two layers, no normal, no colour: 7 words a vertex.
    ASSERT_EQ(kBuildPartGeometry(kMesh, 0, 0, 1, kState), 1u);
    vertices_ = g::LockVertexBuffer(ReadU32(ReadU32(kPart + 44) + 12), 0, 0, 0);
    g::UnlockVertexBuffer(ReadU32(ReadU32(kPart + 44) + 12));
  }
  void Displacement(bool on) {
    PlantU32(kContext + 4, kSwitch);
    PlantU32(kSwitch + 8, on ? 0x100 : 0);
    PlantU8(kSwitch + 12, 1);
  }
  // Corner c of the part is source vertex {2, 0, 1}[c]: (k, 10k, 100k) with k = vertex + 1.
  void ExpectPosition(uint32_t c, float dx, float dy, float dz) {
    const float k = static_cast<float>(uint32_t{(c + 2) % 3} + 1);
    EXPECT_EQ(ReadFloat(vertices_ + 28 * c), k + dx) << c;
    EXPECT_EQ(ReadFloat(vertices_ + 28 * c + 4), 10 * k + dy) << c;
    EXPECT_EQ(ReadFloat(vertices_ + 28 * c + 8), 100 * k + dz) << c;
  }
  void ExpectSecond(uint32_t c, float x, float y, float z) {
    EXPECT_EQ(ReadFloat(vertices_ + 28 * c + 12), x) << c;
    EXPECT_EQ(ReadFloat(vertices_ + 28 * c + 16), y) << c;
    EXPECT_EQ(ReadFloat(vertices_ + 28 * c + 20), z) << c;
  }
  uint32_t vertices_ = 0;
};

TEST_F(PartVertexUpdateTest, WithoutDisplacementOrGeneratedCoordinatesTheWaveMovesThePositionsOnly) {
  const uint32_t layer0 = ReadU32(vertices_ + 12);
  AnimatePartVertices(kMesh);
  for (uint32_t c = 0; c < 3; ++c) ExpectPosition(c, 0.5f, 1.0f, 2.0f);
  EXPECT_EQ(ReadU32(vertices_ + 12), layer0);  // the coordinates behind stay
}

TEST_F(PartVertexUpdateTest, AGeneratedCoordinateStageAddsTheNoisesSecondElement) {
  PlantU8(kStage0 + 6, 4);
  AnimatePartVertices(kMesh);
  for (uint32_t c = 0; c < 3; ++c) {
    ExpectPosition(c, 0.5f, 1.0f, 2.0f);
    ExpectSecond(c, -0.5f, -0.5f, 0.5f);
  }
}

TEST_F(PartVertexUpdateTest, TheStageScanFollowsTheChainFromStageZeroOnly) {
  struct {
    const char* name;
    uint8_t chain;
    bool generated;
  } cases[] = {{"stage 1 behind a stage without the chain bit", 0x00, false},
               {"stage 1 chained from stage 0", 0x40, true}};
  for (const auto& k : cases) {
    PlantU8(kStage0 + 6, 0);
    PlantU8(kStage0 + 7, k.chain);
    PlantU8(kStage1 + 6, 4);
    PlantFloat(vertices_ + 12, 9.0f);
    AnimatePartVertices(kMesh);
    EXPECT_EQ(ReadFloat(vertices_ + 12), k.generated ? -0.5f : 9.0f) << k.name;
  }
}

TEST_F(PartVertexUpdateTest, DisplacementWeightsTheNoiseByTheStageZeroChannel) {
  Displacement(true);
  struct {
    uint32_t channel;
    float weight;  // channel 0 holds 0.5 at every vertex; channel 1 is missing; 4 and 9 are none
  } cases[] = {{0, 0.5f}, {1, 1.0f}, {4, 1.0f}, {9, 1.0f}};
  PlantU32(kShade + 16, kChannel0);  // the word behind the four channels is never taken for one
  for (const auto& k : cases) {
    PlantU32(kStage0 + 68, k.channel);
    for (uint32_t c = 0; c < 3; ++c) PlantFloat(vertices_ + 28 * c + 12, 9.0f);
    AnimatePartVertices(kMesh);
    for (uint32_t c = 0; c < 3; ++c) {
      SCOPED_TRACE(k.channel);
      ExpectPosition(c, 0.5f * k.weight, 1.0f * k.weight, 2.0f * k.weight);
      EXPECT_EQ(ReadFloat(vertices_ + 28 * c + 12), 9.0f);  // one pass only
    }
  }
}

TEST_F(PartVertexUpdateTest, DisplacementWithGeneratedCoordinatesAddsAPassOfWaveNormals) {
  Displacement(true);
  PlantU8(kStage0 + 6, 4);
  AnimatePartVertices(kMesh);
  const float inverse = 1.0f / std::sqrt((0.25f + 0.25f) + 0.25f);
  for (uint32_t c = 0; c < 3; ++c) {
    ExpectPosition(c, 0.25f, 0.5f, 1.0f);
    ExpectSecond(c, -(0.5f * inverse), -(0.5f * inverse), 0.5f * inverse);
  }
}

TEST_F(PartVertexUpdateTest, ASwitchWithoutItsByteOrSourceLeavesDisplacementOff) {
  Displacement(false);
  AnimatePartVertices(kMesh);
  ExpectPosition(0, 0.5f, 1.0f, 2.0f);
  PlantU32(kSwitch + 8, 0x100);
  PlantU8(kSwitch + 12, 0);
  AnimatePartVertices(kMesh);
  ExpectPosition(0, 0.5f, 1.0f, 2.0f);
}

TEST_F(PartVertexUpdateTest, EmptyPartsAndEntriesThatAreNoPartsAreNotWritten) {
  const uint32_t geometry = ReadU32(kPart + 44);
  PlantU32(geometry + 16, 0);  // no GPU vertex
  AnimatePartVertices(kMesh);
  PlantU32(geometry + 16, 3);
  PlantU16(kKinds, 13);
  AnimatePartVertices(kMesh);
  PlantU16(kKinds, 1);
  EXPECT_EQ(ReadFloat(vertices_), 3.0f);  // as built: source vertex 2
}

// A forged record over the built buffer (84 bytes): seven vertices of 12 bytes with generated
// coordinates, whose last one's second element would pass the buffer's end, and a map whose
// first row names a source vertex past the mesh's three. The first vertex and the bytes past the
// buffer stay as they were; vertex 5 (source 1) is displaced.
TEST_F(PartVertexUpdateTest, AForgedRecordWritesNothingPastTheBufferNorReadsPastTheMesh) {
  constexpr uint32_t kRecord = kBase + 0xE00, kFormat = kBase + 0xF00;
  const uint32_t built = ReadU32(kPart + 44);
  PlantU8(kStage0 + 6, 4);
  PlantU8(kRecord, 1);
  PlantU32(kRecord + 12, ReadU32(built + 12));
  PlantU32(kRecord + 16, 7);
  PlantU32(kRecord + 20, kFormat);
  PlantU32(kRecord + 28, 0);
  const uint16_t sources[7] = {5, 0, 1, 2, 0, 1, 2};
  for (uint32_t v = 0; v < 7; ++v) PlantU16(kRecord + 36 + 6 * v, sources[v]);
  for (uint32_t w = 0; w < 5; ++w) PlantU32(kFormat + 4 * w, w == 1 ? 12 : 0);
  PlantU32(kPart + 44, kRecord);
  for (uint32_t w = 0; w < 21; ++w) PlantFloat(vertices_ + 4 * w, 9.0f);
  const std::vector<uint32_t> past = Words(vertices_ + 84, 3);
  AnimatePartVertices(kMesh);
  PlantU32(kPart + 44, built);
  EXPECT_EQ(Words(vertices_ + 84, 3), past);
  EXPECT_EQ(ReadFloat(vertices_), 9.0f);
  EXPECT_EQ(ReadFloat(vertices_ + 60), 2.5f);  // source 1 moved by the noise
}

TEST_F(PartVertexUpdateTest, TheMeshHooksChangeNothing) {
  const std::vector<uint32_t> before = Words(kMesh, 32);
  kNodeMeshHook(kMesh);
  kEmptyMeshHookB(kMesh, 0);
  EmptyMeshHookA();
  EXPECT_EQ(Words(kMesh, 32), before);
}

}  // namespace
}  // namespace tavo::render::resources::test
