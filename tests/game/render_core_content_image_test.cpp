// The save-content image texture: created once and reused through the material's record, bound
// to a new material with a record of the texture's size, freed with the material's record, and
// the released texture no longer bound afterwards.
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/process_heap.h>

#include "render/geometry/geometry_api.h"
#include "render_core_texture_fixture.h"

namespace tavo::render::core::test {
namespace {

constexpr uint32_t kStage0Texture = 104;  // the material's stage-0 texture record

class ContentImageTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    RegisterDouble(geometry::kCreateMaterial, [this](uint32_t out) {
      ++materials_made_;
      const uint32_t material = vdk::heap::ProcessHeap()->AllocateZeroed(1, 392);
      PlantU32(out, material);
    });
    cell_ = Block(Bytes(4, 0));
  }
  uint32_t ContentTexture() const { return ReadU32(placed::kTextureCacheWords.first + 28); }
  vdk::GuestPtr<vdk::be_u32> cell() const { return vdk::GuestPtr<vdk::be_u32>(cell_); }

  uint32_t cell_ = 0;
  int materials_made_ = 0;
};

TEST_F(ContentImageTest, LoadBindReuseAndFree) {
  // Nothing read (no save content): 0, but the texture exists.
  EXPECT_EQ(LoadContentImageTexture(Str("pic"), cell()), 0u);
  const uint32_t texture = ContentTexture();
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(vdk::graphics::GetLevelCount(texture), 1u);
  EXPECT_EQ(ReadU32(cell_), 0u);  // the cell is not written by the load

  BindContentImageToMaterial(cell());
  const uint32_t material = ReadU32(cell_);
  ASSERT_NE(material, 0u);
  const uint32_t record = ReadU32(material + kStage0Texture);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU8(record + kLoadedAt), 1);
  EXPECT_EQ(ReadU32(record + kTextureAt), texture);
  EXPECT_EQ(ReadU16(record + kHeightAt), 512);
  EXPECT_EQ(ReadU16(record + kWidthAt), 512);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{336, 1}));

  // A second load with the material's cell reuses its texture.
  PlantU32(placed::kTextureCacheWords.first + 28, 0);
  LoadContentImageTexture(Str("pic"), cell());
  EXPECT_EQ(ContentTexture(), texture);
  BindContentImageToMaterial(cell());
  EXPECT_EQ(materials_made_, 1);

  FreeContentImageMaterial(material);
  EXPECT_EQ(vdk::graphics::GetLevelCount(texture), 0u);  // released
  EXPECT_EQ(frees_.back(), (std::pair<uint32_t, uint32_t>{record, 1}));
  EXPECT_EQ(ContentTexture(), 0u);
  vdk::heap::ProcessHeap()->Free(material);
}

TEST_F(ContentImageTest, TheReleasedTextureIsNotBoundAgain) {
  LoadContentImageTexture(Str("pic"), cell());
  BindContentImageToMaterial(cell());
  const uint32_t material = ReadU32(cell_);
  FreeContentImageMaterial(material);
  vdk::heap::ProcessHeap()->Free(material);
  PlantU32(cell_, 0);
  BindContentImageToMaterial(cell());
  EXPECT_EQ(ReadU32(cell_), 0u);
  EXPECT_EQ(materials_made_, 1);
}

TEST_F(ContentImageTest, AMaterialWhoseRecordWasFreedGetsANewTextureAndRecord) {
  LoadContentImageTexture(Str("pic"), cell());
  BindContentImageToMaterial(cell());
  const uint32_t material = ReadU32(cell_);
  FreeContentImageMaterial(material);
  // The freed record is not left in the material for the next load to read.
  EXPECT_EQ(ReadU32(material + kStage0Texture), 0u);
  LoadContentImageTexture(Str("pic"), cell());
  const uint32_t second = ContentTexture();
  ASSERT_NE(second, 0u);
  EXPECT_EQ(vdk::graphics::GetLevelCount(second), 1u);
  BindContentImageToMaterial(cell());
  EXPECT_EQ(ReadU32(cell_), material);
  EXPECT_EQ(materials_made_, 1);
  const uint32_t record = ReadU32(material + kStage0Texture);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(record + kTextureAt), second);
  EXPECT_EQ(ReadU8(record + kLoadedAt), 1);
  EXPECT_EQ(ReadU16(record + kWidthAt), 512);
  FreeContentImageMaterial(material);
  vdk::heap::ProcessHeap()->Free(material);
}

TEST_F(ContentImageTest, BindWithoutAnImageFreesTheMaterial) {
  const uint32_t material = vdk::heap::ProcessHeap()->AllocateZeroed(1, 392);
  const uint32_t record = NewTextureRecord(8, 8);
  PlantU32(material + kStage0Texture, record);
  PlantU32(cell_, material);
  BindContentImageToMaterial(cell());
  EXPECT_EQ(ReadU32(cell_), 0u);
  EXPECT_EQ(frees_.back(), (std::pair<uint32_t, uint32_t>{record, 1}));
  EXPECT_EQ(materials_made_, 0);
  vdk::heap::ProcessHeap()->Free(material);
}

}  // namespace
}  // namespace tavo::render::core::test
