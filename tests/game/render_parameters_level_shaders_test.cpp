// The end-to-end data set's shader caches (tests/process/game_data/shader_caches.h) read by the
// renderer's start-up: the caches load from the data root's shader folder, every slot of the
// shader creation list gets a shader made from the data set's microcode, every declaration of the
// list is made, and each microcode is a blob the graphics layer's compiler would have made.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/shader_compiler.h>
#include <vdkruntime/graphics/shaders.h>

#include "frontend/movie/movie_api.h"
#include "game_data/game_data_layout.h"
#include "game_data/shader_caches.h"
#include "render_parameters_fixture.h"

namespace tavo::render::parameters::test {
namespace {

namespace g = vdk::graphics;
namespace data = tavo::test::game_data;

constexpr uint32_t kTableOut = 0x822A0000;

class LevelShadersTest : public ShaderCacheTest {
 protected:
  // The data set's two cache files in the game data root, and the boot's data-root text.
  void SetUp() override {
    ShaderCacheTest::SetUp();
    for (const data::ShaderStage stage : {data::ShaderStage::kVertex, data::ShaderStage::kPixel}) {
      const std::vector<uint8_t> bytes = data::ShaderCacheFileBytes(data::DataSetShaders(stage));
      tree_.Write("game/" + data::ShaderCachePath(stage), std::string(bytes.begin(), bytes.end()));
    }
    RegisterDouble(frontend::movie::kCopyDataRootPath, [this](uint32_t buffer) {
      PlantString(buffer, data::kDataRootName.text);
      return buffer;
    });
  }
  void LoadAndCreate() {
    LoadShaderCachesFromDataRoot(0);
    CreateRendererShaders(0, 0);
  }
  uint32_t Slot(uint32_t table, uint32_t index) const { return ReadU32(table + 4 * index); }
};

TEST_F(LevelShadersTest, BothCachesLoadEveryNameWithItsChecksumAndMicrocode) {
  LoadShaderCachesFromDataRoot(0);
  const struct {
    data::ShaderStage data_stage;
    ShaderStage stage;
    size_t names;
  } stages[] = {{data::ShaderStage::kVertex, ShaderStage::kVertex, 24},
                {data::ShaderStage::kPixel, ShaderStage::kPixel, 69}};
  for (const auto& s : stages) {
    std::vector<Record> want;
    for (const data::CachedShader& shader : data::DataSetShaders(s.data_stage)) {
      want.push_back({shader.name, shader.source_crc,
                      std::string(shader.microcode.begin(), shader.microcode.end())});
    }
    EXPECT_EQ(want.size(), s.names);
    ExpectRecords(Cached(s.stage), want);
  }
  // The checksum is that of the source the microcode holds.
  for (const data::CachedShader& shader : data::DataSetShaders(data::ShaderStage::kVertex))
    EXPECT_EQ(VertexShaderSourceMatches(0, Str(shader.name), Str(shader.source)), 1u) << shader.name;
  for (const data::CachedShader& shader : data::DataSetShaders(data::ShaderStage::kPixel))
    EXPECT_EQ(PixelShaderSourceMatches(0, Str(shader.name), Str(shader.source)), 1u) << shader.name;
}

TEST_F(LevelShadersTest, TheChecksumIsTheStandardOne) {
  EXPECT_EQ(data::ShaderSourceChecksum("123456789"), 0xFC891918u);
  EXPECT_EQ(data::ShaderSourceChecksum(""), 0u);
}

TEST_F(LevelShadersTest, EverySlotOfTheCreationListGetsItsShaderAndDeclaration) {
  LoadAndCreate();
  // Pixel slots 0 to 72 but 6 and 65 (never filled) and 55 (cleared): 70 distinct objects.
  std::set<uint32_t> pixel_objects;
  for (uint32_t slot = 0; slot <= 72; ++slot) {
    const uint32_t shader = Slot(kPixelTable, slot);
    if (slot == 6 || slot == 55 || slot == 65) {
      EXPECT_EQ(shader, 0u) << slot;
      continue;
    }
    EXPECT_NE(g::ShaderMicrocode(shader).size, 0u) << "pixel slot " << slot;
    pixel_objects.insert(shader);
  }
  EXPECT_EQ(pixel_objects.size(), 70u);
  for (const uint32_t slot : {1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 56})
    EXPECT_NE(g::ShaderMicrocode(Slot(kBlocks, slot)).size, 0u) << "vertex slot " << slot;
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_NE(g::ShaderMicrocode(Slot(kExternalSlots, i)).size, 0u) << "external slot " << i + 1;
  for (const uint32_t slot : {1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 23, 24})
    EXPECT_FALSE(g::DeclarationElements(Slot(kDeclarationTable, slot)).empty())
        << "declaration " << slot;
}

// The one-stage technique of the level meshes' material draws with vertex slot 1 and pixel
// slot 44: made from the data set's shaders vs09 and ps48, each a blob of its stage.
TEST_F(LevelShadersTest, TheLevelMeshesShadersAreBlobsOfTheGraphicsLayer) {
  LoadAndCreate();
  const struct {
    uint32_t slot_address;
    const char* name;
    data::ShaderStage stage;
  } rows[] = {{kBlocks + 4 * 1, "vs09", data::ShaderStage::kVertex},
              {kPixelTable + 4 * 44, "ps48", data::ShaderStage::kPixel}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> expected;
    for (const data::CachedShader& shader : data::DataSetShaders(row.stage)) {
      if (shader.name == row.name) expected = shader.microcode;
    }
    const g::Microcode code = g::ShaderMicrocode(ReadU32(row.slot_address));
    ASSERT_EQ(code.size, expected.size());
    EXPECT_EQ(ReadBytes(code.address, code.size), expected);
    EXPECT_EQ(ReadU32(code.address), g::kShaderBlobMagic);
    // The compiler's constant-table query takes only a blob it could have made.
    EXPECT_EQ(g::GetShaderConstantTable(code.address, kTableOut), 0u);
    const uint32_t table = ReadU32(kTableOut);
    ASSERT_NE(table, 0u);
    EXPECT_EQ(ReadU32(table + 4), row.stage == data::ShaderStage::kVertex ? 1u : 2u);
    g::ReleaseConstantTable(table);
  }
}

}  // namespace
}  // namespace tavo::render::parameters::test
