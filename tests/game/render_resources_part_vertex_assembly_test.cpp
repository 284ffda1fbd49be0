// One GPU vertex of a static part per input flag against hand-computed words: the lead slot, the
// position, the normal (also by the mesh's flag), colour A (white, the colour table, the opaque
// material bit, the shade alpha), colour B's four shade bytes and the texture slots by layer and
// by material stage; the source index map and the index entry.
#include "game/render_resources_part_geometry_fixture.h"
#include "render/resources/part_geometry_api.h"

namespace tavo::render::resources::test {
namespace {

constexpr uint32_t kVertices = kBase + 0x2000, kIndices = kBase + 0x2800, kMap = kBase + 0x2900;
constexpr uint32_t kUnwritten = 0xABABABAB;

// Corner 0 is source vertex 2: position (3, 30, 300), normal (-3, 0.5, 0.25), channels 0.5, -,
// 0.25, 0.75; texture layer 0 index 0 (0.5, 0.25), layer 1 index 3 (3.5, 3.25).
const std::vector<uint32_t> kPos = {Bits(3), Bits(30), Bits(300)};
const std::vector<uint32_t> kNormal = {Bits(-3), Bits(0.5f), Bits(0.25f)};
const std::vector<uint32_t> kTex0 = {Bits(0.5f), Bits(0.25f)};
const std::vector<uint32_t> kTex3 = {Bits(3.5f), Bits(3.25f)};

std::vector<uint32_t> Cat(std::initializer_list<std::vector<uint32_t>> parts) {
  std::vector<uint32_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

struct Case {
  const char* name;
  uint32_t flags, mesh_flags, shade_mix_a, colour_mix_b, material_word;
  bool colours;
  std::vector<uint32_t> words;
};

class PartVertexAssemblyTest : public PartGeometryTest {
 protected:
  std::vector<uint32_t> Assemble(const Case& k) {
    PlantU32(kState + 20, k.flags);
    PlantU32(kState + 24, k.colour_mix_b);
    PlantU32(kState + 28, k.shade_mix_a);
    PlantU32(kMesh + 88, k.mesh_flags);
    PlantU32(kMaterial, k.material_word);
    const vdk::GuestPtr<MeshRecord> mesh(kMesh);
    const vdk::GuestPtr<MeshPart> part(kPart);
    const vdk::GuestPtr<PartRenderState> state(kState);
    const uint32_t stride = StaticVertexStride(mesh, part, state);
    for (uint32_t i = 0; i < 0x200; i += 4) PlantU32(kVertices + i, kUnwritten);
    const CornerAssembly a{mesh, part, state, k.colours ? kColours : 0, stride};
    AssembleCorner(a, 0, kVertices, kIndices, kMap);
    EXPECT_EQ(ReadU32(kVertices + stride), kUnwritten) << "past the vertex";
    return Words(kVertices, stride / 4);
  }
};

TEST_F(PartVertexAssemblyTest, EachInputFlagGivesItsElementsInOrder) {
  const std::vector<uint32_t> white = {0xFFFFFFFF};
  const std::vector<uint32_t> lead = {kUnwritten, kUnwritten};
  const Case cases[] = {
      {"position and layers", 0, 0, 0, 0, 0, false, Cat({kPos, kTex0, kTex3})},
      {"normal", 0x2, 0, 0, 0, 0, false, Cat({kPos, kNormal, kTex0, kTex3})},
      {"mesh normal flag", 0, 0x40, 0, 0, 0, false, Cat({kPos, kNormal, kTex0, kTex3})},
      {"colour A white", 0x40, 0, 0, 0, 0, false, Cat({kPos, white, kTex0, kTex3})},
      {"vertex colour, no table", 0x4, 0, 0, 0, 0, false, Cat({kPos, white, kTex0, kTex3})},
      {"vertex colour", 0x4, 0, 0, 0, 0, true, Cat({kPos, {0x11223344}, kTex0, kTex3})},
      {"vertex colour made opaque", 0x4, 0, 0, 0, 0x4000000, true,
       Cat({kPos, {0xFF223344}, kTex0, kTex3})},
      {"shade alpha of U", 0x10, 0, 0x00, 0, 0, false, Cat({kPos, white, kTex0, kTex3})},
      {"shade alpha 1 - ch0", 0x10, 0, 0x02, 0, 0, false, Cat({kPos, {0x7FFFFFFF}, kTex0, kTex3})},
      {"shade alpha ch0 x ch2", 0x10, 0, 0x33, 0, 0, false, Cat({kPos, {0x1FFFFFFF}, kTex0, kTex3})},
      {"shade alpha 1 - missing channel", 0x10, 0, 0x0B, 0, 0, false,
       Cat({kPos, {0x00FFFFFF}, kTex0, kTex3})},
      {"direct bit without enable", 0x10, 0, 0x01, 0, 0, false, Cat({kPos, white, kTex0, kTex3})},
      {"table colour, shade alpha", 0x14, 0, 0x03, 0, 0, true,
       Cat({kPos, {0x7F223344}, kTex0, kTex3})},
      {"colour B", 0x8, 0, 0, 0xC0200003, 0, false, Cat({kPos, {0xBF7FFFBF}, kTex0, kTex3})},
      {"lead slot", 0x10000000, 0, 0, 0, 0, false, Cat({lead, kPos, kTex0, kTex3})},
      {"all in order", 0x1000004A, 0, 0, 0xC0200003, 0, false,
       Cat({lead, kPos, kNormal, white, {0xBF7FFFBF}, kTex0, kTex3})},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Assemble(k), k.words) << k.name;
    EXPECT_EQ(ReadU16(kMap), 2u) << k.name;
    EXPECT_EQ(ReadU16(kMap + 2), 0u) << k.name;
    EXPECT_EQ(ReadU16(kMap + 4), 3u) << k.name;
  }
}

TEST_F(PartVertexAssemblyTest, StageCoordinatesFollowTheMaterialsStages) {
  PlantU32(kMaterial + 100, 4);
  PlantU8(kMaterial + 104 + 6, 1);        // stage 0: layer 1
  PlantU8(kMaterial + 104 + 72 + 6, 4);   // stage 1: no layer, slot left as it was
  PlantU8(kMaterial + 104 + 144 + 6, 0);  // stage 2: layer 0
  PlantU8(kMaterial + 104 + 216 + 6, 2);  // stage 3: past the part's two layers, left as it was
  for (uint32_t i = 0; i < 8; i += 2) PlantU16(kMap + i, 0x7777);
  const Case k{"stages", 0x20, 0, 0, 0, 0, false,
               Cat({kPos, kTex3, {kUnwritten, kUnwritten}, kTex0, {kUnwritten, kUnwritten}})};
  EXPECT_EQ(Assemble(k), k.words);
  EXPECT_EQ(ReadU16(kMap), 2u);
  EXPECT_EQ(ReadU16(kMap + 2), 0u);  // layer 0 from stage 2
  EXPECT_EQ(ReadU16(kMap + 4), 3u);  // layer 1 from stage 0
  EXPECT_EQ(ReadU16(kMap + 6), 0x7777u);  // past the row of one position and two layers
}

TEST_F(PartVertexAssemblyTest, AStageCountAboveTheMaterialsStagesUsesItsFourSlots) {
  PlantU32(kMaterial + 100, 0xFFFFFFFF);
  for (uint32_t j = 0; j < 4; ++j) PlantU8(kMaterial + 104 + 72 * j + 6, 0);
  PlantU32(kState + 20, 0x20);
  EXPECT_EQ(StaticVertexStride(vdk::GuestPtr<MeshRecord>(kMesh), vdk::GuestPtr<MeshPart>(kPart),
                               vdk::GuestPtr<PartRenderState>(kState)),
            12u + 4 * 8);
}

TEST_F(PartVertexAssemblyTest, TheMapAndIndexOfEachCorner) {
  const vdk::GuestPtr<MeshRecord> mesh(kMesh);
  const vdk::GuestPtr<MeshPart> part(kPart);
  const vdk::GuestPtr<PartRenderState> state(kState);
  const CornerAssembly a{mesh, part, state, 0, StaticVertexStride(mesh, part, state)};
  for (uint32_t c = 0; c < 3; ++c) AssembleCorner(a, c, kVertices, kIndices, kMap);
  const uint16_t rows[3][3] = {{2, 0, 3}, {0, 1, 3}, {1, 2, 0}};
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(ReadU16(kIndices + 2 * c), c);
    for (uint32_t e = 0; e < 3; ++e) EXPECT_EQ(ReadU16(kMap + 6 * c + 2 * e), rows[c][e]) << c;
    EXPECT_EQ(ReadFloat(kVertices + 28 * c), static_cast<float>(rows[c][0] + 1)) << c;
  }
}

TEST_F(PartVertexAssemblyTest, TextureIndicesAreUnsignedUpToThePartsCount) {
  // A part of 0x9000 texture coordinates: layer 0 of corner 0 names entry 0x8800.
  constexpr uint32_t kFar = 0x8800;
  const uint32_t tex = kBase + 0x10000;
  PlantU32(kPart + 24, tex);
  PlantU16(kPart + 6, 0x9000);
  PlantU16(kCornerTex, kFar);
  PlantFloat(tex + 8 * kFar, 7.5f);
  PlantFloat(tex + 8 * kFar + 4, 8.25f);
  for (uint32_t t = 0; t < 4; ++t) {
    PlantFloat(tex + 8 * t, static_cast<float>(t) + 0.5f);
    PlantFloat(tex + 8 * t + 4, static_cast<float>(t) + 0.25f);
  }
  const vdk::GuestPtr<MeshRecord> mesh(kMesh);
  const vdk::GuestPtr<MeshPart> part(kPart);
  const vdk::GuestPtr<PartRenderState> state(kState);
  const CornerAssembly a{mesh, part, state, 0, StaticVertexStride(mesh, part, state)};
  EXPECT_EQ(PartCornersInRange(a), 1u);
  const Case k{"far layer 0", 0, 0, 0, 0, 0, false,
               Cat({kPos, {Bits(7.5f), Bits(8.25f)}, kTex3})};
  EXPECT_EQ(Assemble(k), k.words);
  EXPECT_EQ(ReadU16(kMap + 2), kFar);
  PlantU16(kPart + 6, kFar);  // now one past the part's coordinates
  EXPECT_EQ(PartCornersInRange(a), 0u);
}

TEST_F(PartVertexAssemblyTest, ANegativeLayerCountGivesRowsOfOneEntry) {
  PlantU16(kPart + 8, 0xFFFF);
  const vdk::GuestPtr<MeshRecord> mesh(kMesh);
  const vdk::GuestPtr<MeshPart> part(kPart);
  const vdk::GuestPtr<PartRenderState> state(kState);
  const CornerAssembly a{mesh, part, state, 0, StaticVertexStride(mesh, part, state)};
  EXPECT_EQ(a.stride, 12u);
  for (uint32_t c = 0; c < 3; ++c) AssembleCorner(a, c, kVertices, kIndices, kMap);
  EXPECT_EQ(ReadU16(kMap), 2u);
  EXPECT_EQ(ReadU16(kMap + 2), 0u);
  EXPECT_EQ(ReadU16(kMap + 4), 1u);
}

TEST_F(PartVertexAssemblyTest, WithoutAShadeRecordEveryShadeByteComesFromU) {
  PlantU32(kMesh + 8, 0);
  const vdk::GuestPtr<MeshRecord> mesh(kMesh);
  // Every channel reads U: a direct field gives U, an inverted one U - U = 0.
  const struct {
    uint32_t selection;
    uint8_t byte;
  } cases[] = {{0x00, 255}, {0x03, 255}, {0x33, 255}, {0xFF, 255}, {0x02, 0}, {0xBF, 0}};
  for (const auto& k : cases) EXPECT_EQ(ShadeByte(mesh, 2, k.selection), k.byte) << k.selection;
}

TEST_F(PartVertexAssemblyTest, CornersNamingMissingVerticesOrCoordinatesAreOutOfRange) {
  const vdk::GuestPtr<MeshRecord> mesh(kMesh);
  const vdk::GuestPtr<MeshPart> part(kPart);
  const vdk::GuestPtr<PartRenderState> state(kState);
  const CornerAssembly a{mesh, part, state, 0, StaticVertexStride(mesh, part, state)};
  EXPECT_EQ(PartCornersInRange(a), 1u);
  PlantU16(kCornerPositions + 2, 3);  // the mesh has three vertices
  EXPECT_EQ(PartCornersInRange(a), 0u);
  PlantU16(kCornerPositions + 2, 0x8000);
  EXPECT_EQ(PartCornersInRange(a), 0u);
  PlantU16(kCornerPositions + 2, 0);
  PlantU16(kCornerTex + 10, 4);  // four texture coordinates
  EXPECT_EQ(PartCornersInRange(a), 0u);
  PlantU16(kCornerTex + 10, 0);
  PlantU32(kState + 20, 0x2);  // normals asked for, none in the mesh
  PlantU32(kMesh + 4, 0);
  EXPECT_EQ(PartCornersInRange(a), 0u);
  PlantU32(kState + 20, 0);
  EXPECT_EQ(PartCornersInRange(a), 1u);
}

}  // namespace
}  // namespace tavo::render::resources::test
