// The collected texture names of materials and of a model's nearest mesh (distinct, bounded in
// count and length), the part material query, and the font material's once guard, on records
// planted at literal offsets with a double for the keyed table lookup.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace geometry = tavo::render::geometry;

constexpr uint32_t kNames = 0x82C90000;  // 50 x 255 bytes, then the count at +12752
constexpr uint32_t kNameCount = kNames + 12752;
constexpr uint32_t kFontWords = 0x82CDF610;  // available, initialised, query model
constexpr uint32_t kStages = 104;
constexpr uint32_t kStageSize = 72;

class TextureNamesTest : public GuestTest {
 protected:
  static constexpr uint32_t kMaterial = 0x82600000;
  static constexpr uint32_t kMaterialB = 0x82600200;
  static constexpr uint32_t kTextures = 0x82610000;  // 0x200 bytes each
  static constexpr uint32_t kObject = 0x82620000;
  static constexpr uint32_t kModel = 0x82620100;
  static constexpr uint32_t kList = 0x82620200;
  static constexpr uint32_t kEntries = 0x82620300;
  static constexpr uint32_t kCells = 0x82620400;
  static constexpr uint32_t kMesh = 0x82620500;
  static constexpr uint32_t kKinds = 0x82620600;
  static constexpr uint32_t kParts = 0x82620700;
  static constexpr uint32_t kPartRecords = 0x82620800;
  static constexpr uint32_t kTable = 0x82620900;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(tavo::render::context::kGetKeyedTableEntry,
                   [this](uint32_t table, uint32_t index, uint32_t key_out, uint32_t value_out) {
                     EXPECT_EQ(table, kTable);
                     EXPECT_EQ(index, 0u);
                     PlantFloat(key_out, 0.0f);
                     PlantU32(value_out, mesh_);
                   });
  }

  static uint32_t Texture(uint32_t k) { return kTextures + 0x200 * k; }
  void NameTexture(uint32_t k, const std::string& name) { PlantString(Texture(k) + 74, name); }
  void SetStage(uint32_t material, uint32_t stage, uint32_t texture) {
    PlantU32(material + kStages + kStageSize * stage, texture);
  }
  std::string Name(uint32_t k) const { return ReadString(kNames + 255 * k, 300); }

  // An object whose model has `entries` entries; entry 0 and 1 lead to the table, whose mesh
  // has the given parts (kind, material).
  void PlantModel(uint16_t entries, std::initializer_list<std::pair<int16_t, uint32_t>> parts) {
    PlantU32(kObject, kModel);
    PlantU32(kModel + 16, kList);
    PlantU32(kList + 4, kEntries);
    PlantU16(kList + 12, entries);
    for (uint32_t e = 0; e < 2; ++e) {
      PlantU32(kEntries + 20 * e + 4, kCells + 4 * e);
      PlantU32(kCells + 4 * e, kTable);
    }
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kParts);
    PlantU16(kMesh + 38, static_cast<uint16_t>(parts.size()));
    uint32_t i = 0;
    for (const auto& [kind, material] : parts) {
      PlantU16(kKinds + 2 * i, static_cast<uint16_t>(kind));
      PlantU32(kParts + 4 * i, kPartRecords + 16 * i);
      PlantU32(kPartRecords + 16 * i, material);
      ++i;
    }
    mesh_ = kMesh;
  }

  uint32_t mesh_ = 0;
};

TEST_F(TextureNamesTest, DistinctNamesOfAllFourStagesInOrderFound) {
  NameTexture(0, "rock.dds");
  NameTexture(1, "moss.dds");
  NameTexture(2, "");
  NameTexture(3, "Rock.dds");
  for (uint32_t s = 0; s < 4; ++s)
    SetStage(kMaterial, s, Texture(0));
  geometry::kRefreshMaterialStages(kMaterial);
  EXPECT_EQ(ReadU32(kNameCount), 1u);
  geometry::kRefreshMaterialStages(kMaterial);
  EXPECT_EQ(ReadU32(kNameCount), 1u);
  // Stage chain bits are not read; an empty name and a missing texture add nothing; the
  // comparison is case-sensitive.
  SetStage(kMaterialB, 0, 0);
  SetStage(kMaterialB, 1, Texture(2));
  SetStage(kMaterialB, 2, Texture(3));
  SetStage(kMaterialB, 3, Texture(1));
  geometry::kRefreshMaterialStages(kMaterialB);
  EXPECT_EQ(ReadU32(kNameCount), 3u);
  EXPECT_EQ(Name(0), "rock.dds");
  EXPECT_EQ(Name(1), "Rock.dds");
  EXPECT_EQ(Name(2), "moss.dds");
}

// A name that begins another stored name is a name of its own, and the other way round.
TEST_F(TextureNamesTest, APrefixOfAStoredNameIsDistinct) {
  NameTexture(0, "rock.dds");
  NameTexture(1, "rock");
  NameTexture(2, "rock.dds2");
  for (uint32_t s = 0; s < 3; ++s)
    SetStage(kMaterial, s, Texture(s));
  geometry::kRefreshMaterialStages(kMaterial);
  ASSERT_EQ(ReadU32(kNameCount), 3u);
  EXPECT_EQ(Name(0), "rock.dds");
  EXPECT_EQ(Name(1), "rock");
  EXPECT_EQ(Name(2), "rock.dds2");
}

TEST_F(TextureNamesTest, AFullTableTakesNoMoreAndLongNamesAreCut) {
  const std::string long_name(261, 'x');
  NameTexture(0, long_name);
  SetStage(kMaterial, 0, Texture(0));
  geometry::CollectMaterialTextureNames(kMaterial);
  EXPECT_EQ(ReadU32(kNameCount), 1u);
  EXPECT_EQ(Name(0), std::string(254, 'x'));
  EXPECT_EQ(ReadU8(kNames + 255), 0u);  // the next entry is untouched
  geometry::CollectMaterialTextureNames(kMaterial);
  EXPECT_EQ(ReadU32(kNameCount), 1u);

  PlantU32(kNameCount, 50);
  NameTexture(1, "new.dds");
  SetStage(kMaterialB, 0, Texture(1));
  PlantU32(kNameCount + 4, 0xCAFEF00D);
  geometry::CollectMaterialTextureNames(kMaterialB);
  EXPECT_EQ(ReadU32(kNameCount), 50u);
  EXPECT_EQ(ReadU32(kNameCount + 4), 0xCAFEF00Du);
  // A hostile count past the table stores nothing either.
  PlantU32(kNameCount, 0xFFFFFFFFu);
  geometry::CollectMaterialTextureNames(kMaterialB);
  EXPECT_EQ(ReadU32(kNameCount), 0xFFFFFFFFu);
}

TEST_F(TextureNamesTest, ModelNamesComeFromEveryPartOfTheNearestMesh) {
  NameTexture(0, "a.dds");
  NameTexture(1, "b.dds");
  SetStage(kMaterial, 0, Texture(0));
  SetStage(kMaterialB, 2, Texture(1));
  SetStage(kMaterialB, 3, Texture(0));
  PlantModel(1, {{1, kMaterial}, {1, 0}, {3, kMaterialB}});
  geometry::kRefreshObjectGeometry(kObject);
  EXPECT_EQ(ReadU32(kNameCount), 2u);
  EXPECT_EQ(Name(0), "a.dds");
  EXPECT_EQ(Name(1), "b.dds");
}

TEST_F(TextureNamesTest, ModelsWithoutAMeshOrLinksAddNothing) {
  NameTexture(0, "a.dds");
  SetStage(kMaterial, 0, Texture(0));
  PlantModel(1, {{1, kMaterial}});
  mesh_ = 0;
  geometry::kRefreshObjectGeometry(kObject);
  PlantModel(1, {{1, kMaterial}});
  PlantU32(kCells, 0);  // no table
  geometry::kRefreshObjectGeometry(kObject);
  PlantModel(1, {{1, kMaterial}});
  PlantU32(kCells, 0xF0000000u);  // a table outside guest memory is not looked up
  geometry::kRefreshObjectGeometry(kObject);
  PlantModel(1, {{1, kMaterial}});
  PlantU32(kList + 4, 0xF0000000u);  // entries outside guest memory
  geometry::kRefreshObjectGeometry(kObject);
  PlantModel(1, {{1, kMaterial}});
  PlantU32(kMesh + 20, 0xF0000000u);  // parts outside guest memory
  geometry::kRefreshObjectGeometry(kObject);
  PlantModel(1, {{1, kMaterial}});
  PlantU32(kParts, 0xF0000000u);  // a part record outside guest memory
  geometry::kRefreshObjectGeometry(kObject);
  PlantModel(1, {{1, 0xF0000000u}});  // a part's material outside guest memory
  geometry::kRefreshObjectGeometry(kObject);
  geometry::kRefreshMaterialStages(0xF0000000u);
  SetStage(kMaterialB, 1, 0xF0000000u);  // a stage texture outside guest memory
  geometry::kRefreshMaterialStages(kMaterialB);
  geometry::kRefreshObjectGeometry(0);
  EXPECT_EQ(ReadU32(kNameCount), 0u);
}

TEST_F(TextureNamesTest, PartMaterialOfAOnePartMaterialMesh) {
  struct Case {
    uint16_t entries;
    uint32_t index;
    int16_t kind;
    bool second_part;
    bool found;
  };
  for (const Case c :
       {Case{2, 0, 1, false, true}, Case{2, 1, 1, false, true}, Case{2, 2, 1, false, false},
        Case{1, 1, 1, false, false}, Case{2, 0, 2, false, false}, Case{2, 0, 1, true, false}}) {
    if (c.second_part) {
      PlantModel(c.entries, {{c.kind, kMaterial}, {1, kMaterialB}});
    } else {
      PlantModel(c.entries, {{c.kind, kMaterial}});
    }
    PlantU32(kFontWords + 8, kObject);
    EXPECT_EQ(geometry::GetModelPartMaterial(c.index), c.found ? kMaterial : 0u)
        << c.entries << " " << c.index << " " << c.kind;
  }
  PlantU32(kFontWords + 8, 0);
  EXPECT_EQ(geometry::GetModelPartMaterial(0), 0u);
}

TEST_F(TextureNamesTest, FontSetUpRunsOnce) {
  PlantU32(kFontWords + 4, 1);
  RegisterDouble(tavo::engine::memory::kEngineAlloc, [](uint32_t, uint32_t) -> uint32_t {
    ADD_FAILURE() << "the font material was made again";
    return 0;
  });
  geometry::kInitFontMaterial();
  EXPECT_EQ(ReadU32(0x82AABB58), 0u);
  EXPECT_EQ(ReadU32(kFontWords), 0u);
}

// The first set-up makes the font material from the font texture's record (found or new): every
// render flag but bit 3, stage 0 showing the texture with blend mode 8, a white first colour.
TEST_F(TextureNamesTest, FontMaterialIsMadeOnceFromTheFontTexture) {
  PlantFloat(0x82005388, 1.0f);
  uint32_t next = 0x82700000;
  int materials = 0;
  RegisterDouble(tavo::engine::memory::kEngineAlloc, [&](uint32_t size, uint32_t) {
    if (size == 392) ++materials;
    const uint32_t block = next;
    next += (size + 15) & ~15u;
    return block;
  });
  // The texture lookup strips the data path from the name: an empty one here.
  RegisterDouble(tavo::frontend::movie::kGetDataPathBuffer, [] { return 0x82640000u; });
  RegisterDouble(tavo::engine::game::kGetAltChannelMode, [] { return 0u; });
  RegisterDouble(tavo::render::passes::kGetRenderScratchBuffer, [] { return 0x82641000u; });
  geometry::kInitFontMaterial();
  geometry::kInitFontMaterial();
  const uint32_t texture = ReadU32(0x82AABB5C);
  const uint32_t material = ReadU32(0x82AABB58);
  ASSERT_NE(texture, 0u);
  ASSERT_NE(material, 0u);
  EXPECT_EQ(materials, 1);
  EXPECT_EQ(ReadU32(kFontWords), 1u);
  EXPECT_EQ(ReadU32(kFontWords + 4), 1u);
  EXPECT_EQ(ReadU32(material), 0xFFFFFFF7u);
  EXPECT_EQ(ReadU32(material + kStages), texture);
  EXPECT_EQ(ReadU8(material + kStages + 4), 8u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadFloat(material + 4 + 4 * k), 1.0f) << k;
}

// Before the font texture is looked up, the set-up builds the renderer's two resource
// directories, each the data path with the data folder as its sub-path and no closing
// separator; the font's lookup then reads the texture directory built.
TEST_F(TextureNamesTest, FontSetUpBuildsBothResourceDirectoriesBeforeTheFontLookup) {
  constexpr uint32_t kTextureDirectory = 0x82C3E440, kResourceDirectory = 0x82C3E960;
  constexpr uint32_t kDataPath = 0x82640000;
  PlantFloat(0x82005388, 1.0f);
  uint32_t next = 0x82700000;
  RegisterDouble(tavo::engine::memory::kEngineAlloc, [&](uint32_t size, uint32_t) {
    const uint32_t block = next;
    next += (size + 15) & ~15u;
    return block;
  });
  PlantString(0x8200545C, "%s");
  PlantString(0x820A7432, "");
  PlantString(kDataPath, "game:\\data\\");
  RegisterDouble(tavo::frontend::movie::kGetDataPathBuffer, [] { return kDataPath; });
  RegisterDouble(tavo::engine::game::kGetAltChannelMode, [] { return 0u; });
  std::vector<std::string> looked_up_in;
  RegisterDouble(tavo::render::passes::kGetRenderScratchBuffer, [&] {
    looked_up_in.push_back(ReadString(kTextureDirectory, 300));
    return kTextureDirectory;
  });
  geometry::kInitFontMaterial();
  EXPECT_EQ(ReadString(kTextureDirectory, 300), "game:\\data");
  EXPECT_EQ(ReadString(kResourceDirectory, 300), "game:\\data");
  EXPECT_EQ(ReadU32(0x82B385CC), 1u) << "the texture directory is built";
  EXPECT_EQ(ReadU32(0x82B385C8), 1u) << "the first resource directory is built";
  ASSERT_FALSE(looked_up_in.empty()) << "the font texture is looked up in the texture directory";
  for (const std::string& directory : looked_up_in) EXPECT_EQ(directory, "game:\\data");
}

}  // namespace
