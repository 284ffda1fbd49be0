// The static part build: the geometry record, its buffers and source map under the load lock and
// memory phase 0; parts that need no geometry; a part with fewer stored vertices than corners or
// with out-of-range corners; failed buffers and records leaving nothing behind; the deferred
// fill; the lit layer count; and the mesh walk with its default-selector parts and the marks on
// the part material, with one mesh emitter for each part whose texture carries the emitter
// marker.
#include <vdk/guest/held.h>

#include "game/render_resources_part_geometry_fixture.h"
#include <vdkruntime/graphics/declarations.h>

#include "render/parameters/parameters_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/resources/part_geometry_api.h"
#include "resource/mesh/draw_techniques/draw_techniques_api.h"
#include "support/log_capture.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

// PartGeometry: +0 tag, +4 word, +8 lit layers, +12 vertex buffer, +16 count, +20 format, +24
// index buffer, +28 first vertex, +36 the map. Format: +4 stride.
class PartGeometryBuildTest : public PartGeometryTest {
 protected:
  // The words of vertex program k and pixel program k in the renderer's shader tables.
  static constexpr uint32_t kVertexProgram0 = 0x1000, kPixelProgram0 = 0x2000;
  static constexpr uint32_t kShaderTables = 0x829A3ED0;  // vertex programs, then pixel programs

  uint32_t Build(uint32_t table = 0) { return kBuildPartGeometry(kMesh, table, 0, 1, kState); }
  uint32_t Cell() { return ReadU32(kPart + 44); }
  void PlantPrograms() {
    for (uint32_t k = 0; k < 128; ++k) {
      PlantU32(kShaderTables + 4 * k, kVertexProgram0 + k);
      PlantU32(kShaderTables + 512 + 4 * k, kPixelProgram0 + k);
    }
  }
  // Material: +100 stage count, stage 0's blend mode at +108.
  void PlantTechniqueMaterial(uint32_t stage_count, uint8_t blend) {
    PlantU32(kMaterial + 100, stage_count);
    PlantU8(kMaterial + 108, blend);
  }
  // One level whose head gives one colour per source vertex.
  void PlantColourTable() {
    PlantU16(kTable, 1);
    PlantU32(kTable + 4, kTableHead);
    PlantU16(kTableHead, 3);
    PlantU32(kTableHead + 4, 0x38800000);
  }
};

TEST_F(PartGeometryBuildTest, APartGetsOneVertexPerCornerAndTheIndices) {
  PlantU32(kState + 20, 0x40);  // position, colour A, two layers: 12 + 4 + 16 bytes
  ASSERT_EQ(Build(), 1u);
  const uint32_t geometry = Cell();
  ASSERT_NE(geometry, 0u);
  EXPECT_EQ(ReadU8(geometry), 1u);
  EXPECT_EQ(ReadU32(geometry + 4), 0u);
  EXPECT_EQ(ReadU32(geometry + 8), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(geometry + 16), 3u);
  EXPECT_EQ(ReadU32(geometry + 28), 0u);
  EXPECT_EQ(ReadU32(ReadU32(geometry + 20) + 4), 32u);
  EXPECT_EQ(ReadU16(kPart + 40), 3u);  // the source count from the mesh
  const uint32_t vertices = g::LockVertexBuffer(ReadU32(geometry + 12), 0, 0, 0);
  const uint32_t indices = g::LockIndexBuffer(ReadU32(geometry + 24), 0, 0, 0);
  const float xs[3] = {3, 1, 2};
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(ReadFloat(vertices + 32 * c), xs[c]) << c;
    EXPECT_EQ(ReadU32(vertices + 32 * c + 12), 0xFFFFFFFFu) << c;
    EXPECT_EQ(ReadU16(indices + 2 * c), c);
  }
  g::UnlockVertexBuffer(ReadU32(geometry + 12));
  g::UnlockIndexBuffer(ReadU32(geometry + 24));
  // Exactly three vertices of 32 bytes and three 16-bit indices: a range one byte longer fails.
  const uint32_t vb = ReadU32(geometry + 12), ib = ReadU32(geometry + 24);
  EXPECT_NE(g::LockVertexBuffer(vb, 0, 96, 0), 0u);
  g::UnlockVertexBuffer(vb);
  EXPECT_EQ(g::LockVertexBuffer(vb, 0, 97, 0), 0u);
  EXPECT_NE(g::LockIndexBuffer(ib, 0, 6, 0), 0u);
  g::UnlockIndexBuffer(ib);
  EXPECT_EQ(g::LockIndexBuffer(ib, 0, 7, 0), 0u);
  const uint16_t map[9] = {2, 0, 3, 0, 1, 3, 1, 2, 0};
  for (uint32_t e = 0; e < 9; ++e) EXPECT_EQ(ReadU16(geometry + 36 + 2 * e), map[e]) << e;
  EXPECT_EQ(events_, (std::vector<std::string>{"enter", "push0", "leave", "pop"}));
  EXPECT_EQ(regions_, (std::vector<uint32_t>{1}));  // the mesh's phase: none recorded
  EXPECT_EQ(ReadU8(kBuildWords + 16) & 0x02, 0u);
}

TEST_F(PartGeometryBuildTest, PartsThatNeedNoGeometryCreateNothing) {
  struct {
    const char* name;
    uint32_t at, value;
  } cases[] = {{"cell set", kPart + 44, 0x38700000},
               {"material flag 4", kMaterial + 88, 0x4},  // +90 option flags in the low half
               {"render-mesh part", kState, 0x5A}};
  for (const auto& k : cases) {
    PlantMesh();
    PlantU32(k.at, k.value);
    EXPECT_EQ(Build(), 1u) << k.name;
    EXPECT_EQ(vertex_buffers_, 0) << k.name;
    EXPECT_EQ(allocs_, 0) << k.name;
    EXPECT_EQ(events_.back(), "pop") << k.name;
  }
  PlantU32(kPart + 44, 0);
}

TEST_F(PartGeometryBuildTest, FewerStoredVerticesThanCornersGetNoGeometry) {
  PlantU16(kPart + 50, 2);
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(vertex_buffers_, 0);
  PlantU16(kPart + 50, 3);  // enough: no index buffer
  ASSERT_EQ(Build(), 1u);
  EXPECT_EQ(ReadU32(Cell() + 24), 0u);
  EXPECT_EQ(ReadU32(Cell() + 16), 3u);
}

TEST_F(PartGeometryBuildTest, CornersOutsideTheMeshGetNoGeometry) {
  PlantU16(kCornerPositions + 4, 40);
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(vertex_buffers_, 0);
}

TEST_F(PartGeometryBuildTest, MissingArraysGiveNoGeometry) {
  const struct {
    const char* name;
    uint32_t at;
    uint32_t layers, result;
  } cases[] = {{"positions", kMesh + 0, 2, 0},       {"corner positions", kPart + 12, 2, 0},
               {"corner tex coords", kPart + 16, 2, 0}, {"tex coords", kPart + 24, 2, 0},
               {"tex coords, no layers", kPart + 24, 0, 1}};
  for (const auto& k : cases) {
    PlantMesh();
    PlantU16(kPart + 8, static_cast<uint16_t>(k.layers));
    PlantU32(k.at, 0);
    EXPECT_EQ(Build(), k.result) << k.name;
    EXPECT_EQ(Cell() != 0, k.result != 0) << k.name;
    if (Cell() != 0) {
      g::Release(ReadU32(Cell() + 12));
      g::Release(ReadU32(Cell() + 24));
    }
  }
  EXPECT_EQ(vertex_buffers_, 1);
  PlantU32(kPart + 44, 0);
}

TEST_F(PartGeometryBuildTest, AColourTableWithoutAFirstLevelColoursNothing) {
  PlantU32(kState + 20, 0x4);  // colour A from the table
  const struct {
    const char* name;
    uint16_t levels;
    uint32_t head;
  } cases[] = {{"no levels", 0, kTableHead}, {"no level array", 1, 0}};
  for (const auto& k : cases) {
    PlantU32(kPart + 44, 0);
    PlantU16(kTable, k.levels);
    PlantU32(kTable + 4, k.head);
    PlantU16(kTableHead, 3);
    PlantU32(kTableHead + 4, 0x38800000);
    ASSERT_EQ(Build(kTable), 1u) << k.name;
    const uint32_t vertices = g::LockVertexBuffer(ReadU32(Cell() + 12), 0, 0, 0);
    EXPECT_EQ(ReadU32(vertices + 12), 0xFFFFFFFFu) << k.name;  // opaque white
    g::UnlockVertexBuffer(ReadU32(Cell() + 12));
    g::Release(ReadU32(Cell() + 12));
    g::Release(ReadU32(Cell() + 24));
  }
  EXPECT_TRUE(freed_.empty());  // no colour array was made
  PlantU32(kPart + 44, 0);
}

TEST_F(PartGeometryBuildTest, AWalkWithoutItsArraysOrPartsBuildsNothing) {
  const struct {
    const char* name;
    uint32_t at;
  } cases[] = {{"entry kinds", kMesh + 16}, {"entries", kMesh + 20}, {"the part", kEntries}};
  for (const auto& k : cases) {
    PlantMesh();
    PlantU32(k.at, 0);
    kBuildRenderResourcesFromList(kMesh, 0);
    EXPECT_EQ(Cell(), 0u) << k.name;
  }
  EXPECT_EQ(vertex_buffers_, 0);
}

// Mesh data from a level file: each word the walk follows pointed at memory that is not there
// skips its entry with one line for the mesh, builds nothing and does not fault.
TEST_F(PartGeometryBuildTest, AWalkOverWordsNamingMissingMemorySkipsTheEntry) {
  constexpr uint32_t kNowhere = 0x3F000000;
  ASSERT_FALSE(vdk::guest::HoldsBytes(kNowhere, 4));
  const struct {
    const char* name;
    uint32_t at;
    const char* line;
  } cases[] = {
      {"entry kinds", kMesh + 16, "1 entries skipped, the first, entry 0, because the mesh's kind"},
      {"entries", kMesh + 20, "1 entries skipped, the first, entry 0, because the mesh's kind"},
      {"the part", kEntries, "because its part is not in memory"},
      {"the material", kPart + 0, "because its material is not in memory"},
      {"the state", kPart + 72, "because its render state is not in memory"},
      {"a texture (last: the material keeps it)", kMaterial + 104 + 72 * 2,
       "because a texture of its material is not"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PlantMesh();
    PlantU32(k.at, kNowhere);
    tavo::test::LogCapture log;
    kBuildRenderResourcesFromList(kMesh, 0);
    EXPECT_TRUE(log.Contains(k.line));
    if (k.at != kEntries) { EXPECT_EQ(Cell(), 0u); }
  }
  tavo::test::LogCapture log;
  kBuildRenderResourcesFromList(kNowhere, 0);
  EXPECT_TRUE(log.Contains("mesh 3F000000 is not in memory: nothing of it is built"));
  EXPECT_EQ(kBuildPartGeometry(kNowhere, 0, 0, 1, kState), 0u);
  EXPECT_EQ(vertex_buffers_, 0);
}

// The arrays the corners read pointed at memory that is not there: the part gets no geometry; a
// colour table that is not there leaves the part uncoloured.
TEST_F(PartGeometryBuildTest, SourceArraysNamingMissingMemoryGiveNoGeometry) {
  constexpr uint32_t kNowhere = 0x3F000000;
  const struct {
    const char* name;
    uint32_t at;
  } cases[] = {{"positions", kMesh + 0},
               {"corner positions", kPart + 12},
               {"corner tex coords", kPart + 16},
               {"tex coords", kPart + 24}};
  for (const auto& k : cases) {
    PlantMesh();
    PlantU32(k.at, kNowhere);
    EXPECT_EQ(Build(), 0u) << k.name;
    EXPECT_EQ(Cell(), 0u) << k.name;
  }
  EXPECT_EQ(vertex_buffers_, 0);
  PlantMesh();
  PlantU32(kState + 20, 0x4);  // colour A from the table
  ASSERT_EQ(Build(kNowhere), 1u);
  const uint32_t vertices = g::LockVertexBuffer(ReadU32(Cell() + 12), 0, 0, 0);
  EXPECT_EQ(ReadU32(vertices + 12), 0xFFFFFFFFu);  // opaque white
  g::UnlockVertexBuffer(ReadU32(Cell() + 12));
}

TEST_F(PartGeometryBuildTest, FailuresLeaveNothingBehind) {
  fail_vertex_buffer_ = true;
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(Cell(), 0u);
  fail_vertex_buffer_ = false;
  fail_alloc_after_ = allocs_ + 1;  // the format is made, the record is not
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(ReadU8(kBuildWords + 16) & 0x02, 0u);
  EXPECT_EQ(events_.size(), 8u);
  EXPECT_EQ(events_[6], "leave");
  EXPECT_EQ(events_[7], "pop");
  // The process heap's check at tear-down finds no buffer left over.
}

TEST_F(PartGeometryBuildTest, AnIndexBufferThatCannotBeMadeLeavesNoVertexBuffer) {
  uint32_t made = 0;
  RegisterDouble(core::kCreateVertexBuffer, [&](uint32_t, uint32_t length, uint32_t out, uint32_t) {
    made = vdk::graphics::CreateVertexBuffer(length, 0, 0);
    g::AddRef(made);  // ours, to see the build let go of its own
    PlantU32(out, made);
    return 0u;
  });
  PlantU32(0x829A3E90, 1);  // the own buffer pools switched on, never set up: no index buffer
  EXPECT_EQ(Build(), 0u);
  PlantU32(0x829A3E90, 0);
  EXPECT_EQ(Cell(), 0u);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(g::Release(made), 0u);
  EXPECT_EQ(allocs_, 1);  // the format only: no record
  EXPECT_EQ(ReadU8(kBuildWords + 16) & 0x02, 0u);
}

TEST_F(PartGeometryBuildTest, TheInProgressBitIsClearedOnlyByABuildThatSetIt) {
  PlantU8(kBuildWords + 16, 0x03);
  PlantU32(kPart + 44, 0x38700000);  // geometry already: no buffers made
  EXPECT_EQ(Build(), 1u);
  EXPECT_EQ(ReadU8(kBuildWords + 16), 0x03);
  PlantU32(kPart + 44, 0);
  PlantU16(kPart + 50, 2);  // cannot be filled: no buffers made
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(ReadU8(kBuildWords + 16), 0x03);
  PlantU16(kPart + 50, 0);
  ASSERT_EQ(Build(), 1u);
  EXPECT_EQ(ReadU8(kBuildWords + 16), 0x01);
}

TEST_F(PartGeometryBuildTest, APhaseOneMeshKeepsUnfilledBuffersWhileTheFillIsDeferred) {
  PlantU32(kBuildWords + 12, 1);
  ASSERT_EQ(Build(), 1u);
  const uint32_t vertices = g::LockVertexBuffer(ReadU32(Cell() + 12), 0, 0, 0);
  EXPECT_EQ(ReadU32(vertices), 0u);  // the stand-in's zero-filled bytes, not position 3
  g::UnlockVertexBuffer(ReadU32(Cell() + 12));
}

TEST_F(PartGeometryBuildTest, AColourTableBuildRecordsTheLitLayers) {
  PlantU16(kTable, 1);  // one level, its head first
  PlantU32(kTable + 4, kTableHead);
  PlantU16(kTableHead, 3);  // one colour per source vertex
  PlantU32(kTableHead + 4, 0x38800000);
  ASSERT_EQ(Build(kTable), 1u);
  EXPECT_EQ(ReadU32(Cell() + 8), 2u);
  EXPECT_EQ(freed_.size(), 1u);  // the colour array lives for one build
}

// The table's first level hands its colours, their count and its weights to the corrected
// colour conversion: each vertex takes its colour's alpha in the top byte.
TEST_F(PartGeometryBuildTest, AColourTableColoursTheVerticesFromItsFirstLevel) {
  constexpr uint32_t kColours = 0x38800000, kWeights = 0x38800100;
  PlantU32(kState + 20, 0x4);  // colour A from the table
  PlantU16(kTable, 1);
  PlantU32(kTable + 4, kTableHead);
  PlantU16(kTableHead, 3);
  PlantU32(kTableHead + 4, kColours);
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t c = 0; c < 3; ++c)
      PlantU16(kColours + 8 * i + 2 * c, 0);
    PlantU16(kColours + 8 * i + 6, 200);
    PlantFloat(kWeights + 4 * i, 0.0f);
  }
  RegisterDouble(engine::helpers::kGetTableEntryWord, [](uint32_t, int16_t) { return kWeights; });
  ASSERT_EQ(Build(kTable), 1u);
  const uint32_t vertices = g::LockVertexBuffer(ReadU32(Cell() + 12), 0, 0, 0);
  EXPECT_EQ(ReadU32(vertices + 12) >> 24, 200u);
  g::UnlockVertexBuffer(ReadU32(Cell() + 12));
  g::Release(ReadU32(Cell() + 12));
  g::Release(ReadU32(Cell() + 24));
  PlantU32(kPart + 44, 0);
}

TEST_F(PartGeometryBuildTest, TheMeshWalkBuildsKindOneEntriesOnly) {
  PlantPrograms();
  PlantTechniqueMaterial(1, 1);
  PlantU16(kMesh + 38, 3);
  PlantU16(kKinds, 3);  // looks like a part, is not one
  PlantU32(kEntries, kPart);
  PlantU16(kKinds + 2, 0);
  PlantU16(kKinds + 4, 1);
  PlantU32(kEntries + 8, kPart);
  kBuildRenderResourcesFromList(kMesh, 0);
  EXPECT_NE(Cell(), 0u);
  EXPECT_EQ(vertex_buffers_, 1);
  EXPECT_EQ(events_, (std::vector<std::string>{"push0", "enter", "push0", "leave", "pop", "pop"}));
}

TEST_F(PartGeometryBuildTest, TheBlendTestMarksStageZeroWhateverTheBuild) {
  // Stage 0: +104 texture, +108 blend mode, +112 third word. Texture flags at +20.
  constexpr uint32_t kTexture = kBase + 0xA00;
  const struct {
    const char* name;
    uint8_t blend_mode;
    uint32_t stage_count, texture, texture_flags, bits;
  } cases[] = {
      {"one plain stage", 1, 1, 0, 0, 0},
      {"one plain stage, plain texture", 1, 1, kTexture, 0x8, 0},
      {"texture flag 0x100000", 1, 1, kTexture, 0x100000, 0x8000},
      {"blend mode 0", 0, 1, 0, 0, 0x8000},
      {"two stages", 1, 2, 0, 0, 0x8000},
  };
  for (const auto& k : cases) {
    PlantMesh();  // no shader loaded: every technique holds the default programs, no build
    PlantU32(kMaterial + 100, k.stage_count);
    PlantU32(kMaterial + 104, k.texture);
    PlantU8(kMaterial + 108, k.blend_mode);
    PlantU32(kMaterial + 112, 0x3);
    PlantU32(kTexture + 20, k.texture_flags);
    kBuildRenderResourcesFromList(kMesh, 0);
    EXPECT_EQ(Cell(), 0u) << k.name;
    EXPECT_EQ(ReadU32(kMaterial + 112), 0x3 | k.bits) << k.name;
  }
  EXPECT_EQ(vertex_buffers_, 0);
}

TEST_F(PartGeometryBuildTest, AnEmitterTextureGivesThePartOneEmitterAndTheMark) {
  // The emitter list's head word; a node holds the emitter and the next node, an emitter its
  // key (the part) at +4. Stage 1 of the material: texture at +176; the name at texture +74.
  constexpr uint32_t kEmitterList = 0x82CAA130;
  constexpr uint32_t kTexture = kBase + 0xA00;
  parameters::SetRenderParameterConstants();  // the marker, as the renderer's first start sets it
  const struct {
    const char* name;
    uint32_t emitters, bits;
  } cases[] = {{"torch_emit_a", 1, 0x4000}, {"torch_a", 0, 0}, {"", 0, 0}};
  for (const auto& k : cases) {
    PlantMesh();
    PlantU32(kMaterial + 112, 0x3);
    PlantU32(kMaterial + 176, kTexture);
    PlantString(kTexture + 74, k.name);
    kBuildRenderResourcesFromList(kMesh, 0);
    kBuildRenderResourcesFromList(kMesh, 0);  // built again: still one emitter
    EXPECT_EQ(ReadU32(kMaterial + 112) & ~0x8000u, 0x3 | k.bits) << k.name;
    uint32_t emitters = 0;
    for (uint32_t node = ReadU32(kEmitterList); node != 0 && emitters < 10; node = ReadU32(node + 4)) {
      EXPECT_EQ(ReadU32(ReadU32(node) + 4), kPart) << k.name;
      ++emitters;
    }
    EXPECT_EQ(emitters, k.emitters) << k.name;
    parameters::DestroyAllMeshEmitters();
    EXPECT_EQ(ReadU32(kEmitterList), 0u) << k.name;
  }
}

// No material: no rule applies, the part gets the default technique and with it no geometry.
TEST_F(PartGeometryBuildTest, APartWithoutAMaterialGetsTheDefaultTechniqueAndMarksNothing) {
  Commit(0, 0x1000);  // a material at 0 reads zeros and would take the blend mark
  PlantPrograms();
  PlantU32(kPart + 0, 0);
  kBuildRenderResourcesFromList(kMesh, 0);
  EXPECT_EQ(Cell(), 0u);
  const uint32_t technique = ReadU32(kPart + 72);
  EXPECT_TRUE(resource::mesh::IsDrawTechniqueEntry(technique));
  EXPECT_EQ(Words(technique, 2), (std::vector<uint32_t>{kVertexProgram0, kPixelProgram0 + 55}));
  EXPECT_EQ(ReadU32(0x70), 0u);  // where stage 0's third word of a material at 0 would be
  EXPECT_EQ(vertex_buffers_, 0);
}

TEST_F(PartGeometryBuildTest, ADefaultTechniquePartOrAnEmptyMeshGetsNoBuild) {
  PlantPrograms();
  PlantTechniqueMaterial(5, 1);  // five stages: no rule, the default programs
  kBuildRenderResourcesFromList(kMesh, 0);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kPart + 72) + 4), kPixelProgram0 + 55);
  PlantMesh();
  PlantTechniqueMaterial(1, 1);
  for (int16_t count : {0, -4}) {
    PlantU16(kMesh + 38, static_cast<uint16_t>(count));
    kBuildRenderResourcesFromList(kMesh, 0);
    EXPECT_EQ(Cell(), 0u) << count;
  }
  EXPECT_EQ(vertex_buffers_, 0);
}

// Each part is drawn with the technique its material's stages choose (vertex and pixel program
// words, format flags) and with the vertex declaration of those flags: the position, the normal
// where the flags or the mesh ask for one, colour A, then one coordinate pair per layer.
TEST_F(PartGeometryBuildTest, TheWalkGivesEachPartItsTechniqueAndTheDeclarationOfItsFlags) {
  namespace g = vdk::graphics;
  struct Element {
    uint32_t offset, usage;
  };
  const struct {
    const char* name;
    uint8_t blend;
    bool stage_texture_set, lit, mesh_normals;
    uint32_t vertex_program, pixel_program, flags, stride;
    std::vector<Element> elements;
  } cases[] = {
      {"blend 1 with the stage texture set", 1, true, false, false, 1, 1, 0x51, 32,
       {{0, 0}, {12, 10}, {16, 5}, {24, 5}}},
      {"blend 0, unlit", 0, false, false, false, 1, 44, 0x41, 32, {{0, 0}, {12, 10}, {16, 5}, {24, 5}}},
      {"blend 0, lit", 0, false, true, false, 1, 4, 0x41, 32, {{0, 0}, {12, 10}, {16, 5}, {24, 5}}},
      {"blend 2, lit, the mesh's normals", 2, false, true, true, 17, 4, 0x07, 44,
       {{0, 0}, {12, 3}, {24, 10}, {28, 5}, {36, 5}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PlantMesh();
    PlantPrograms();
    PlantTechniqueMaterial(1, k.blend);
    if (!k.stage_texture_set) PlantU32(kMesh + 8, 0);
    if (k.mesh_normals) PlantU32(kMesh + 88, 0x40);
    if (k.lit) PlantColourTable();
    kBuildRenderResourcesFromList(kMesh, k.lit ? kTable : 0);
    const uint32_t technique = ReadU32(kPart + 72);
    ASSERT_TRUE(resource::mesh::IsDrawTechniqueEntry(technique));
    EXPECT_EQ(ReadU32(technique), kVertexProgram0 + k.vertex_program);
    EXPECT_EQ(ReadU32(technique + 4), kPixelProgram0 + k.pixel_program);
    EXPECT_EQ(ReadU32(technique + 20), k.flags);
    const uint32_t geometry = Cell();
    ASSERT_NE(geometry, 0u);
    const uint32_t format = ReadU32(geometry + 20);
    EXPECT_EQ(ReadU32(format + 4), k.stride);
    const uint32_t declaration = ReadU32(format);
    ASSERT_NE(declaration, 0u);
    const std::vector<g::DeclarationElement> elements = g::DeclarationElements(declaration);
    ASSERT_EQ(elements.size(), k.elements.size());
    for (size_t e = 0; e < elements.size(); ++e) {
      EXPECT_EQ(elements[e].offset, k.elements[e].offset) << e;
      EXPECT_EQ(elements[e].usage, k.elements[e].usage) << e;
    }
    g::Release(ReadU32(geometry + 12));
    g::Release(ReadU32(geometry + 24));
    PlantU32(kPart + 44, 0);
  }
}

// A part whose stage textures carry the ripple marker gets its ripple surface, made from the
// mesh, the part and the mesh's colour table (none when the table cannot be read), and the pass
// mark on its material's stage 0.
TEST_F(PartGeometryBuildTest, ARippleTextureGivesThePartItsSurfaceAndTheMark) {
  constexpr uint32_t kTexture = kBase + 0xA00;
  constexpr uint32_t kMarker = 0x82014D40;  // the ripple marker text of the image
  std::vector<std::vector<uint32_t>> surfaces;
  RegisterDouble(passes::ripple::kCreateRippleSurface,
                 [&](uint32_t mesh, uint32_t part, uint32_t source) {
                   surfaces.push_back({mesh, part, source});
                 });
  PlantString(kMarker, "_ripple");
  const struct {
    const char* name;
    const char* texture;
    uint32_t table, source;
    bool made;
  } cases[] = {{"marked", "pond_ripple_a", kTable, kTable, true},
               {"marked, the table not in memory", "pond_ripple_a", 0x3F000000, 0, true},
               {"plain", "pond_a", kTable, 0, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PlantMesh();
    PlantColourTable();
    surfaces.clear();
    PlantU32(kMaterial + 112, 0x3);
    PlantU32(kMaterial + 104 + 72, kTexture);  // stage 1
    PlantString(kTexture + 74, k.texture);
    kBuildRenderResourcesFromList(kMesh, k.table);
    if (k.made) {
      EXPECT_EQ(surfaces, (std::vector<std::vector<uint32_t>>{{kMesh, kPart, k.source}}));
    } else {
      EXPECT_TRUE(surfaces.empty());
    }
    EXPECT_EQ(ReadU32(kMaterial + 112) & 0x1000u, k.made ? 0x1000u : 0u);
  }
}

// The technique rules read the mesh's stage texture set and look for a kind-13 entry among all
// entries: a mesh whose set or arrays memory does not hold skips the part with one line.
TEST_F(PartGeometryBuildTest, AMeshWhoseTechniqueInputsAreNotInMemorySkipsThePart) {
  constexpr uint32_t kLastKind = kBase + 0x900000 - 2;  // the committed block's last two bytes
  const struct {
    const char* name;
    uint32_t at, value;
    const char* line;
  } cases[] = {
      {"stage texture set", kMesh + 8, 0x3F000000,
       "1 entries skipped, the first, entry 0, because the mesh's stage texture set is not in memory"},
      {"kinds of the second entry", kMesh + 16, kLastKind,
       "2 entries skipped, the first, entry 0, because the mesh's kind or entry arrays do not hold all"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PlantMesh();
    PlantPrograms();
    PlantTechniqueMaterial(1, 1);
    PlantU16(kMesh + 38, 2);
    PlantU16(kKinds + 2, 3);
    PlantU16(kLastKind, 1);
    PlantU32(k.at, k.value);
    tavo::test::LogCapture log;
    kBuildRenderResourcesFromList(kMesh, 0);
    EXPECT_TRUE(log.Contains(k.line));
    EXPECT_EQ(Cell(), 0u);
    EXPECT_EQ(ReadU32(kPart + 72), kState);  // no technique chosen
  }
  EXPECT_EQ(vertex_buffers_, 0);
}

// A state whose vertices the mesh code's format cannot describe (a lead slot it does not
// declare) gets no geometry: the declaration would name other bytes than the ones written.
TEST_F(PartGeometryBuildTest, AStateWhoseVerticesTheFormatDoesNotDescribeGetsNoGeometry) {
  PlantU32(kState + 20, 0x10000000);
  tavo::test::LogCapture log;
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_TRUE(log.Contains("its vertex format (28 bytes) does not describe its vertices (36 bytes)"));
  EXPECT_EQ(vertex_buffers_, 0);
}

}  // namespace
}  // namespace tavo::render::resources::test
