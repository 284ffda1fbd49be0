// Vertex formats: element sizes, one element filled at the running offset, and the declarations
// of the mesh format, the coloured format and the plain mesh declaration against the element
// lists they must describe (stream 0, method 0, offsets at the running stride); counts from the
// data that no declaration can hold give their stride without building millions of elements.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/declarations.h>

#include "engine/memory/memory_api.h"
#include "resource/mesh/draw_techniques/vertex_formats_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace g = vdk::graphics;
namespace mesh = tavo::resource::mesh;

// Plants small resource, technique, part and material records in guest memory, runs the format
// builders on them and reads the resulting record back: declaration, stride, set count, and normal
// and colour words. The declaration's elements are then compared with lists made by Position,
// Normal, Colour and Set, whose offsets are written out by hand. The fixture takes the place of
// the engine's allocator, so the tests can see the channel asked for, refuse a request and catch
// fields left unwritten.
constexpr uint32_t kBase = 0x38000000;
constexpr uint32_t kResource = kBase;           // +8 shade word, +88 flags
constexpr uint32_t kTechnique = kBase + 0x100;  // +20 format flags
constexpr uint32_t kPart = kBase + 0x200;       // +0 material, +8 set count
constexpr uint32_t kMaterial = kBase + 0x300;   // +100 stage count
constexpr uint32_t kCell = kBase + 0x800;
constexpr uint32_t kBlocks = kBase + 0x1000;

constexpr uint32_t kThree = 0x002A23B9, kTwo = 0x002C23A5, kColour = 0x00182886;

// The leading 0 is the stream. A type that is neither kThree nor kTwo is given 4 bytes, which
// holds for kColour, the other type these helpers pass.
g::DeclarationElement Element(uint32_t offset, uint32_t type, uint32_t usage, uint32_t index) {
  const uint32_t bytes = type == kThree ? 12 : type == kTwo ? 8 : 4;
  return {0, offset, type, bytes, usage, index};
}
g::DeclarationElement Position() { return Element(0, kThree, 0, 0); }
g::DeclarationElement Normal(uint32_t at) { return Element(at, kThree, 3, 0); }
g::DeclarationElement Colour(uint32_t at, uint32_t index = 0) { return Element(at, kColour, 10, index); }
g::DeclarationElement Set(uint32_t at, uint32_t index) { return Element(at, kTwo, 5, index); }

// Its allocator double hands out consecutive blocks from kBlocks and takes none back, so records
// built earlier in a test stay readable.
class VertexFormatsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16, 16);
    Commit(kBase, 0x10000);
    InstallRegisteredFunctions();
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      channels_.push_back(channel);
      if (refuse_) return 0u;
      const uint32_t block = next_;
      // A word the builder forgets to write reads back as 0xEEEEEEEE and not as a believable zero.
      for (uint32_t i = 0; i < size; ++i) PlantU8(block + i, 0xEE);  // not cleared
      // Rounds up to 16 bytes: a request of 20 advances by 32.
      next_ += (size + 15) & ~15u;
      return block;
    });
    PlantU32(kPart, kMaterial);
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  struct Format {
    uint32_t declaration, stride, sets, normal, colour;
    std::vector<g::DeclarationElement> elements;
  };
  Format Read(uint32_t record) {
    // This word is 0 when no declaration was made; the stride and counts behind it are still
    // filled in.
    const uint32_t declaration = ReadU32(record);
    return {declaration,           ReadU32(record + 4),  ReadU32(record + 8), ReadU32(record + 12),
            ReadU32(record + 16), g::DeclarationElements(declaration)};
  }

  std::vector<uint32_t> channels_;
  uint32_t next_ = kBlocks;
  bool refuse_ = false;
};

TEST_F(VertexFormatsTest, TypeSizesFollowTheTableAndAnUnknownCodeTraps) {
  const std::pair<uint32_t, uint32_t> sizes[] = {
      {0x2A23B9, 12}, {0x2C23A5, 8}, {0x182886, 4}, {0x1A23A6, 16}, {0x2C83A4, 4},
      {0x1A2286, 4},  {0x2A2187, 4}, {0x1A235A, 8}, {0x1A215A, 8}};
  for (const auto& [code, bytes] : sizes) EXPECT_EQ(mesh::DeclTypeSize(code), bytes) << std::hex << code;
  tavo::test::LogCapture log;
  // One above the code of kThree and not in the table: the trap is logged, and the call still
  // returns, with size 0. The capture must exist before this call.
  EXPECT_EQ(mesh::DeclTypeSize(0x2A23BA), 0u);
  EXPECT_TRUE(log.Contains("tw/td trap hit (type 22)"));
}

TEST_F(VertexFormatsTest, AnElementTakesTheRunningOffsetsLowHalfAndAdvancesIt) {
  // Too wide for the element's 16-bit offset field: the element keeps 0x2344, while the running
  // offset advances in full by the 8 bytes of kTwo, to 0x1234C.
  PlantU32(kCell, 0x12344);
  // Makes the zero expected in the method byte prove a write.
  for (uint32_t i = 0; i < 12; ++i) PlantU8(kCell + 16 + i, 0xEE);
  mesh::FillVertexElement(vdk::GuestPtr<mesh::VertexElement>(kCell + 16), 3,
                          vdk::GuestPtr<vdk::be_u32>(kCell), kTwo, 5, 2);
  EXPECT_EQ(ReadU16(kCell + 16), 3u);
  EXPECT_EQ(ReadU16(kCell + 18), 0x2344u);
  EXPECT_EQ(ReadU32(kCell + 20), kTwo);
  EXPECT_EQ(ReadU8(kCell + 24), 0u) << "method";
  EXPECT_EQ(ReadU8(kCell + 25), 5u);
  EXPECT_EQ(ReadU8(kCell + 26), 2u);
  EXPECT_EQ(ReadU32(kCell), 0x1234Cu);
}

TEST_F(VertexFormatsTest, MeshFormatsListTheirElementsAtTheRunningStride) {
  struct Case {
    const char* name;
    uint32_t flags, resource_flags;
    uint16_t part_sets;
    uint32_t material_sets;
    std::vector<g::DeclarationElement> elements;
    uint32_t stride, sets, normal, colour;
  };
  // Technique bits as the rows show them: 0x01 position, 0x02 normal, any of 0x04, 0x10 and 0x40
  // the first colour, 0x08 the second colour, 0x20 the set count from the material and not from
  // the part. The first row ignores the material's 9 and gives 12 + 12 + 4 + 2 * 8 = 44. The
  // colour word follows the first colour alone, so 0x09 stores 0.
  const Case cases[] = {
      {"position, normal, colour, two sets", 0x07, 0, 2, 9,
       {Position(), Normal(12), Colour(24), Set(28, 0), Set(36, 1)}, 44, 2, 1, 1},
      {"the resource's normal bit", 0x01, 0x40, 0, 0, {Position(), Normal(12)}, 24, 0, 1, 0},
      {"two colour bits give one colour", 0x15, 0, 0, 0, {Position(), Colour(12)}, 16, 0, 0, 1},
      {"colour bit 0x40 alone", 0x40, 0, 1, 0, {Colour(0), Set(4, 0)}, 12, 1, 0, 1},
      {"second colour", 0x0D, 0, 0, 0, {Position(), Colour(12), Colour(16, 1)}, 20, 0, 0, 1},
      {"second colour without the first", 0x09, 0, 0, 0, {Position(), Colour(12, 1)}, 16, 0, 0, 0},
      {"sets from the material", 0x21, 0, 1, 3, {Position(), Set(12, 0), Set(20, 1), Set(28, 2)}, 36, 3, 0, 0},
      {"no sets", 0x01, 0, 0, 4, {Position()}, 12, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kTechnique + 20, c.flags);
    PlantU32(kResource + 88, c.resource_flags);
    PlantU16(kPart + 8, c.part_sets);
    PlantU32(kMaterial + 100, c.material_sets);
    channels_.clear();
    const uint32_t record = mesh::BuildMeshVertexFormat(0xDEAD, 0xBEEF, kResource, kTechnique, kPart);
    ASSERT_NE(record, 0u);
    EXPECT_EQ(channels_, std::vector<uint32_t>{1}) << "the second channel";
    const Format f = Read(record);
    EXPECT_NE(f.declaration, 0u);
    EXPECT_EQ(f.elements, c.elements);
    EXPECT_EQ(f.stride, c.stride);
    EXPECT_EQ(f.sets, c.sets);
    EXPECT_EQ(f.normal, c.normal);
    EXPECT_EQ(f.colour, c.colour);
  }
}

TEST_F(VertexFormatsTest, ARefusedRecordGivesZero) {
  refuse_ = true;
  PlantU32(kTechnique + 20, 0x01);
  // With no block for the record, the builder answers 0, which callers must check before reading a
  // format.
  EXPECT_EQ(mesh::BuildMeshVertexFormat(0, 0, kResource, kTechnique, kPart), 0u);
}

TEST_F(VertexFormatsTest, ColouredFormatsFollowTheColourFlagAndTheGeometrysShadeWord) {
  struct Case {
    const char* name;
    uint32_t with_colour, extra_set;
    bool geometry;
    uint32_t shade;
    int16_t sets;
    std::vector<g::DeclarationElement> elements;
    uint32_t stride, stored_sets, normal, colour;
  };
  // A shade word other than zero brings in a colour even when with_colour is 0, and the normal
  // then follows it: 12 + 4 + 12 + 8 = 36. With with_colour set there is no normal, shaded or not.
  // The extra set counts along with a colour: 1 + 1 = 2 in the third row, 0 + 1 = 1 in the fourth,
  // ignored in the second.
  const Case cases[] = {
      {"no colour, no geometry", 0, 0, false, 0, 1, {Position(), Normal(12), Set(24, 0)}, 32, 1, 1, 0},
      {"no colour, unshaded geometry, extra ignored", 0, 1, true, 0, 1,
       {Position(), Normal(12), Set(24, 0)}, 32, 1, 1, 0},
      {"colour, extra set", 1, 1, false, 0, 1,
       {Position(), Colour(12), Set(16, 0), Set(24, 1)}, 32, 2, 0, 1},
      {"shaded geometry: colour then normal", 0, 1, true, 0x38009000, 0,
       {Position(), Colour(12), Normal(16), Set(28, 0)}, 36, 1, 1, 1},
      {"colour, no sets", 1, 0, true, 0x38009000, 0, {Position(), Colour(12)}, 16, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kResource + 8, c.shade);
    const uint32_t record =
        mesh::BuildVertexFormat(0, 0, c.with_colour, c.extra_set, c.geometry ? kResource : 0, c.sets);
    ASSERT_NE(record, 0u);
    const Format f = Read(record);
    EXPECT_EQ(f.elements, c.elements);
    EXPECT_EQ(f.stride, c.stride);
    EXPECT_EQ(f.sets, c.stored_sets);
    EXPECT_EQ(f.normal, c.normal);
    EXPECT_EQ(f.colour, c.colour);
  }
}

TEST_F(VertexFormatsTest, ThePlainMeshDeclarationHasPositionNormalAndItsSets) {
  struct Case {
    int16_t sets;
    std::vector<g::DeclarationElement> elements;
    uint32_t stride, stored;
  };
  // A negative count adds no elements and no stride, yet is stored sign-extended: -3 becomes
  // 0xFFFFFFFD.
  const Case cases[] = {
      {0, {Position(), Normal(12)}, 24, 0},
      {2, {Position(), Normal(12), Set(24, 0), Set(32, 1)}, 40, 2},
      {-3, {Position(), Normal(12)}, 24, 0xFFFFFFFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sets);
    const Format f = Read(mesh::BuildMeshVertexDeclaration(0, 0, c.sets));
    EXPECT_EQ(f.elements, c.elements);
    EXPECT_EQ(f.stride, c.stride);
    EXPECT_EQ(f.sets, c.stored);
    EXPECT_EQ(f.normal, 1u) << "one stream";
  }
}

TEST_F(VertexFormatsTest, SetCountsNoDeclarationHoldsGiveTheirStrideAndNoDeclaration) {
  // Sixteen sets still fit (usage indices 0 to 15).
  Format f = Read(mesh::BuildMeshVertexDeclaration(0, 0, 16));
  EXPECT_NE(f.declaration, 0u);
  EXPECT_EQ(f.stride, 24u + 16 * 8);
  f = Read(mesh::BuildMeshVertexDeclaration(0, 0, 17));
  // The seventeenth set would need usage index 16. The record is still made, with its count and a
  // stride of 24 + 136 = 160, but its declaration is 0.
  EXPECT_EQ(f.declaration, 0u);
  EXPECT_EQ(f.stride, 24u + 17 * 8);
  EXPECT_EQ(f.sets, 17u);
  // A material's stage count of 2^28 (a hostile record): the stride wraps as the running offset.
  PlantU32(kTechnique + 20, 0x21);
  // 2^28 sets of 8 bytes come to 0x80000000, and the position's 12 bytes make that 0x8000000C.
  PlantU32(kMaterial + 100, 0x10000000);
  f = Read(mesh::BuildMeshVertexFormat(0, 0, kResource, kTechnique, kPart));
  EXPECT_EQ(f.declaration, 0u);
  EXPECT_EQ(f.stride, 0x8000000Cu);
  EXPECT_EQ(f.sets, 0x10000000u);
}

TEST_F(VertexFormatsTest, SetCountsAreUnsignedAndAPartWithoutAMaterialCountsNone) {
  // The part's count is a u16: 0xFFFF is 65535 sets, more than a declaration holds.
  PlantU32(kTechnique + 20, 0x01);
  // Taken as signed this would be -1 and give no sets. Unsigned, the stride is 12 + 524280 =
  // 524292.
  PlantU16(kPart + 8, 0xFFFF);
  Format f = Read(mesh::BuildMeshVertexFormat(0, 0, kResource, kTechnique, kPart));
  EXPECT_EQ(f.declaration, 0u);
  EXPECT_EQ(f.stride, 12u + 8 * 0xFFFFu);
  EXPECT_EQ(f.sets, 0xFFFFu);
  // A material's stage count of 2^31 is that many sets too (the stride wraps), not none.
  PlantU32(kTechnique + 20, 0x21);
  // 2^31 * 8 is 2^34, a multiple of 2^32, so the sets add nothing to the 32-bit stride and the
  // position's 12 is left. Only the stored count and the missing declaration tell this from a
  // format without sets.
  PlantU32(kMaterial + 100, 0x80000000);
  f = Read(mesh::BuildMeshVertexFormat(0, 0, kResource, kTechnique, kPart));
  EXPECT_EQ(f.declaration, 0u);
  EXPECT_EQ(f.stride, 12u);
  EXPECT_EQ(f.sets, 0x80000000u);
  // Counted from the material, a part without one has no sets.
  PlantU32(kPart, 0);
  // The technique still asks for the material's count, but the null material is not read: the
  // count is 0 and the position alone makes a valid declaration.
  f = Read(mesh::BuildMeshVertexFormat(0, 0, kResource, kTechnique, kPart));
  EXPECT_NE(f.declaration, 0u);
  EXPECT_EQ(f.elements, (std::vector<g::DeclarationElement>{Position()}));
  EXPECT_EQ(f.stride, 12u);
  EXPECT_EQ(f.sets, 0u);
}

}  // namespace
