// The device-style client's entries: the forwarding entries (0 for success), the format answers,
// the fixed-point conversion, the pixel-format descriptors of surfaces and textures, and the
// shared 512 x 512 texture with its record and material.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "engine/memory/memory_api.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/text/text_records.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::geometry {
namespace {

namespace g = vdk::graphics;

// The entries run on real textures and buffers of the graphics library, and the tests compare the
// words, lock counts and reference counts they leave in guest memory. AdapterEntriesTest starts
// with the shared texture's globals at zero, meaning nothing is made yet. SharedTextureTest builds
// on it with doubles for the allocator, the material's creation and its colour, so that
// CreateSharedTexture leaves its results at known addresses. The descriptor, the result cell and
// the object each have their own fixed address, and tests refill them before a check that relies
// on old contents.
constexpr uint32_t kDesc = 0x38010000;
constexpr uint32_t kCell = 0x38011000;
constexpr uint32_t kObject = 0x38012000;
constexpr uint32_t kHeap = 0x38020000;  // the engine allocator's double hands out blocks here
constexpr uint32_t kSlotFunction = 0x82100020;

class AdapterEntriesTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    for (uint32_t i = 0; i < sizeof(SharedTextureGlobals); i += 4)
      PlantU32(kSharedTextureGlobals.address() + i, 0);
  }

  void FillDesc(uint8_t byte) {
    for (uint32_t i = 0; i < 64; ++i)
      PlantU8(kDesc + i, byte);
  }
  // Takes the 15 words from +4 to +60. The first word is left out because its bytes follow
  // different rules and are checked one by one.
  std::vector<uint32_t> DescWords() const {
    std::vector<uint32_t> words;
    for (uint32_t i = 4; i < 64; i += 4)
      words.push_back(ReadU32(kDesc + i));
    return words;
  }
};

TEST_F(AdapterEntriesTest, BitsPerPixelAndFixedPoint) {
  // The whole format word has to match: 0x18280186 answers 32, while 0x18280086, which differs in
  // a single bit, answers 0 like any unknown format.
  const std::pair<uint32_t, uint32_t> formats[] = {
      {0x28280143, 16}, {0x28280144, 16}, {0x28280186, 32}, {0x18280186, 32},
      {0x1A200086, 0},  {0x18280086, 0},  {0, 0},           {0xFFFFFFFF, 0}};
  for (const auto& [format, bits] : formats)
    EXPECT_EQ(GetFormatBitsPerPixel(format), bits) << std::hex << format;
  // The values are 16.16 fixed point, rounded down and not toward zero: 0x00018000 is 1.5 and
  // gives 1, while -1 is just below zero and gives -1, where a division by 65536 would give 0.
  const std::pair<int32_t, int32_t> fixed[] = {
      {-1, -1}, {0x00018000, 1}, {0x00010000, 1}, {0xFFFF, 0}, {-0x10000, -1},
      {INT32_MAX, 0x7FFF}, {INT32_MIN, -0x8000}};
  for (const auto& [value, integer] : fixed)
    EXPECT_EQ(FixedToInt(value), integer) << value;
}

TEST_F(AdapterEntriesTest, DescriptorsOfTheTwoKnownFormats) {
  struct Case {
    uint32_t format;
    bool written;
    uint8_t alpha_byte;
    std::vector<uint32_t> words;  // +4 .. +60
  };
  // After the bits, the full mask and the bytes per pixel come four groups of width, shift and
  // mask. In the 16-bit row the first group is 5, 11, 0xF800: five one bits, 0x1F, shifted left by
  // 11. Its last group is all 0, matching the alpha byte 0.
  const Case cases[] = {
      {0x28280186, true, 1,
       {32, 0xFFFFFFFF, 4, 8, 16, 0x00FF0000, 8, 8, 0x0000FF00, 8, 0, 0x000000FF, 8, 24,
        0xFF000000}},
      {0x28280144, true, 0, {16, 0xFFFF, 2, 5, 11, 0xF800, 6, 5, 0x07E0, 5, 0, 0x001F, 0, 0, 0}},
      {0x18280186, false, 0, {}},  // ARGB: left as it was
      {0x1A200086, false, 0, {}},  // the shared texture's own format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const uint32_t texture = g::CreateTexture(16, 16, 1, 1, 0, c.format, 0, 3);
    ASSERT_NE(texture, 0u);
    const uint32_t surface = g::GetSurfaceLevel(texture, 0);
    ASSERT_NE(surface, 0u);
    // The texture and its level 0 surface must give the same descriptor. The refill at the start
    // of each pass keeps the second from passing on what the first wrote.
    for (int pass = 0; pass < 2; ++pass) {
      FillDesc(0xAB);
      if (pass == 0) {
        DescribeTexturePixelFormat(texture, kDesc);
      } else {
        DescribeSurfaceFormat(surface, kDesc);
      }
      EXPECT_EQ(ReadU16(kDesc), 0xABABu);  // the format id is never written, nor +1
      EXPECT_EQ(ReadU8(kDesc + 3), 0xABu);
      if (!c.written) {
        EXPECT_EQ(ReadU8(kDesc + 2), 0xABu);
        EXPECT_EQ(DescWords(), std::vector<uint32_t>(15, 0xABABABAB));
        continue;
      }
      EXPECT_EQ(ReadU8(kDesc + 2), c.alpha_byte);
      EXPECT_EQ(DescWords(), c.words);
    }
    g::Release(surface);
    g::Release(texture);
  }
  // Nothing described: no texture, no surface.
  FillDesc(0xCD);
  DescribeTexturePixelFormat(0, kDesc);
  DescribeSurfaceFormat(0, kDesc);
  EXPECT_EQ(DescWords(), std::vector<uint32_t>(15, 0xCDCDCDCD));
}

TEST_F(AdapterEntriesTest, ForwardingEntriesAnswerSuccess) {
  // A texture made, or the failure code with 0 stored.
  PlantU32(kCell, 0xEEEEEEEE);
  // Three levels, of a texture of depth 1.
  EXPECT_EQ(AdapterCreateTexture(64, 32, 3, 0, 0x18280186, 0, kCell), 0u);
  const uint32_t texture = ReadU32(kCell);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(g::GetLevelCount(texture), 3u);
  // The marker goes in again because the cell still holds the first texture. The 0 read below then
  // shows that the failing call stored it.
  PlantU32(kCell, 0xEEEEEEEE);
  EXPECT_EQ(AdapterCreateTexture(64, 32, 1, 0, 0x12345678, 0, kCell), kAdapterOutOfMemory);
  EXPECT_EQ(ReadU32(kCell), 0u);
  EXPECT_EQ(AdapterGetSurfaceDesc(g::GetSurfaceLevel(texture, 0), kDesc), 0u);
  EXPECT_EQ(ReadU32(kDesc), 0x18280186u);
  EXPECT_EQ(ReadU32(kDesc + 24), 64u);
  EXPECT_EQ(ReadU32(kDesc + 28), 32u);
  // AddRef answers the count after adding, so the release must answer one less. This entry passes
  // the remaining count on, where the calls around it answer 0 for success.
  const uint32_t held = g::AddRef(texture);
  EXPECT_EQ(AdapterReleaseResource(texture), held - 1);

  // The index buffer's lock at the offset, and the unlock of either kind of buffer.
  const uint32_t indices = g::CreateIndexBuffer(256, 0, 1, 0);
  ASSERT_NE(indices, 0u);
  EXPECT_EQ(AdapterLockIndexBuffer(indices, 16, 32, kCell, 0), 0u);
  // The two 16s differ in meaning: the word at +16 of the buffer is the address of its data, and
  // the other 16 is the offset asked for in the lock.
  EXPECT_EQ(ReadU32(kCell), ReadU32(indices + 16) + 16);
  EXPECT_EQ(ReadU32(indices + 12), 1u);  // locked once
  EXPECT_EQ(AdapterUnlockBuffer(indices), 0u);
  EXPECT_EQ(ReadU32(indices + 12), 0u);
  const uint32_t vertices = g::CreateVertexBuffer(256, 0, 0);
  // This lock goes straight to the graphics library, so that the adapter's unlock is tried on a
  // vertex buffer too. Both kinds keep their lock count at +12.
  EXPECT_NE(g::LockVertexBuffer(vertices, 0, 0, 0), 0u);
  EXPECT_EQ(AdapterUnlockBuffer(vertices), 0u);
  EXPECT_EQ(ReadU32(vertices + 12), 0u);

  PlantU32(kCell, 0x12345678);
  EXPECT_EQ(ClearHandleWord(kCell), 0u);
  EXPECT_EQ(ReadU32(kCell), 0u);

  const uint32_t device = CreateDevice(64, 64, false);
  EXPECT_EQ(AdapterSetVertexShader(device, 0), 0u);
}

TEST_F(AdapterEntriesTest, TheObjectSlotIsCalledWithTheObjectAndTheArgument) {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  RegisterDouble<void(uint32_t, uint32_t)>(
      kSlotFunction, [&](uint32_t object, uint32_t argument) { calls.push_back({object, argument}); });
  // The slot offset counts from 64 bytes into the object itself, not through a pointer to a table:
  // offset 12 reads the function address at 0x3801204C.
  PlantU32(kObject + 12 + 64, kSlotFunction);
  EXPECT_EQ(AdapterCallObjectSlot(kObject, 12, 0xBEEF), 0u);
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{kObject, 0xBEEF}}));
}

TEST_F(AdapterEntriesTest, SavingAMaterialsTextureKeepsItsReferences) {
  constexpr uint32_t kMaterial = 0x38013000, kRecord = 0x38014000, kName = 0x38015000;
  for (uint32_t i = 0; i < 392; i += 4)
    PlantU32(kMaterial + i, 0);
  PlantString(kName, "saved");
  SaveMaterialTextureToFile(kName, kMaterial);  // no stage-0 texture: nothing
  const uint32_t texture = g::CreateTexture(16, 16, 1, 1, 0, 0x18280186, 0, 3);
  PlantU32(kRecord + 16, texture);
  PlantU32(kMaterial + 104, kRecord);
  // This count already includes the reference just added. If both saves are neutral, the next
  // AddRef answers one more; a save that kept one reference each time would make it three more.
  const uint32_t before = g::AddRef(texture);
  SaveMaterialTextureToFile(kName, kMaterial);
  SaveMaterialTextureToFile(kName, kMaterial);
  EXPECT_EQ(g::AddRef(texture), before + 1);  // the level surface's reference given back
}

class SharedTextureTest : public AdapterEntriesTest {
 protected:
  void SetUp() override {
    AdapterEntriesTest::SetUp();
    PlantFloat(0x82005388, 1.0f);  // the image's 1
    // Blocks are handed out upward from kHeap, each size rounded up to 16 bytes (100 takes 112),
    // and none is given twice. The first allocation therefore lies at kHeap itself, and a second
    // record could not share the first one's address.
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = next_block_;
      next_block_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(kCreateMaterial, [this](uint32_t cell) {
      ++materials_made_;
      for (uint32_t i = 0; i < 392; i += 4)
        PlantU32(kMaterial + i, 0);
      // The blend mode starts at 255 so that the 2 found later must have been written after the
      // material was made.
      PlantU8(kMaterial + 104 + 4, 255);
      PlantU32(cell, kMaterial);
    });
    RegisterDouble(kSetMaterialColor, [this](uint32_t material, uint32_t colour) {
      EXPECT_EQ(material, kMaterial);
      // The floats are copied during the call, so the later check does not depend on what happens
      // to the colour's memory afterwards.
      for (uint32_t i = 0; i < 4; ++i)
        colours_.push_back(ReadFloat(colour + 4 * i));
    });
  }

  uint32_t Record() const { return kSharedTextureGlobals->record; }

  static constexpr uint32_t kMaterial = 0x38030000;
  uint32_t next_block_ = kHeap;
  int materials_made_ = 0;
  std::vector<float> colours_;
};

TEST_F(SharedTextureTest, MadeOnceWithItsRecordAndMaterial) {
  PlantU32(kCell, 0xEEEEEEEE);
  EXPECT_EQ(GetSharedTextureForSize(kCell, 16, 16), 0u);  // not made yet: out untouched
  EXPECT_EQ(ReadU32(kCell), 0xEEEEEEEEu);

  CreateSharedTexture();
  const uint32_t record = Record();
  ASSERT_EQ(record, kHeap);
  const uint32_t texture = ReadU32(record + 16);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(ReadU8(record + 4), 1u);
  EXPECT_EQ(ReadU8(record + 5), 30u);
  EXPECT_EQ(ReadU8(record + 73), 0u);
  EXPECT_FALSE(ReadString(record + 74).empty());
  EXPECT_EQ(ReadU32(record + 52), 1u);
  for (uint32_t at : {24u, 26u, 28u, 30u})
    EXPECT_EQ(ReadU16(record + at), 512u) << at;
  EXPECT_EQ(uint32_t{kSharedTextureGlobals->material}, kMaterial);
  EXPECT_EQ(ReadU32(kMaterial), 0xFFFFFFF7u);       // every render flag but 0x8
  EXPECT_EQ(ReadU32(kMaterial + 104), record);      // stage 0's texture
  EXPECT_EQ(ReadU8(kMaterial + 104 + 4), 2u);       // its blend mode
  EXPECT_EQ(colours_, (std::vector<float>{1, 1, 1, 1}));
  ASSERT_EQ(g::GetLevelDesc(texture, 0, kDesc), 0u);
  EXPECT_EQ(ReadU32(kDesc), 0x1A200086u);
  EXPECT_EQ(ReadU32(kDesc + 24), 512u);

  // Made: nothing new.
  CreateSharedTexture();
  EXPECT_EQ(ReadU32(record + 16), texture);
  EXPECT_EQ(materials_made_, 1);

  // The size query: 32 bits for its format, 0 above 512 with out untouched.
  EXPECT_EQ(GetSharedTextureForSize(kCell, 512, 512), 32u);
  EXPECT_EQ(ReadU32(kCell), texture);
  // 512 is still accepted, and either side alone can refuse. The sizes compare as unsigned: read
  // as signed, 0xFFFFFFFF would be -1 and pass the limit.
  for (const auto& [w, h] : {std::pair{513u, 1u}, {1u, 513u}, {0xFFFFFFFFu, 0u}}) {
    PlantU32(kCell, 0xEEEEEEEE);
    EXPECT_EQ(GetSharedTextureForSize(kCell, w, h), 0u);
    EXPECT_EQ(ReadU32(kCell), 0xEEEEEEEEu);
  }
}

TEST_F(SharedTextureTest, AReleaseLeavesTheRecordForTheNextTexture) {
  CreateSharedTexture();
  const uint32_t record = Record();
  // The release clears the record's texture word and ready byte but keeps the record and the
  // material, which the next creation fills in and uses again.
  ReleaseSharedTexture();
  EXPECT_EQ(ReadU32(record + 16), 0u);
  EXPECT_EQ(ReadU8(record + 4), 0u);
  ReleaseSharedTexture();  // nothing to release: the ready byte stays 0
  EXPECT_EQ(ReadU8(record + 4), 0u);
  CreateSharedTexture();
  // The allocator double never repeats a block, so an equal address means that the record was
  // reused and not allocated again.
  EXPECT_EQ(Record(), record);
  EXPECT_NE(ReadU32(record + 16), 0u);
  EXPECT_EQ(ReadU8(record + 4), 1u);
  EXPECT_EQ(materials_made_, 1);
  PlantU32(kSharedTextureGlobals.address() + 8, 0x5EED);
  EXPECT_EQ(GetSharedTextureWord(), 0x5EEDu);
}

}  // namespace
}  // namespace tavo::render::geometry
