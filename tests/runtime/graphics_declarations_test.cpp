// Vertex declarations parsed, checked and kept; shader objects keeping their own microcode.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/shaders.h>

#include "runtime/graphics_resource_fixture.h"

namespace {

namespace g = vdk::graphics;

// The fields follow the order of the game's 12-byte record, so a brace list reads as its bytes 0
// to 10. PlantElements fills byte 11 with 0.
struct Element {
  uint16_t stream, offset;
  uint32_t type;
  uint8_t method, usage, usage_index;
};
// Creation is given only an address, no element count, so a list has to carry this marker as its
// last record.
constexpr Element kEnd{0xFF, 0, 0xFFFFFFFF, 0, 0, 0};

class DeclarationTest : public GraphicsResourceTest {
 protected:
  // Writes the elements as the game's 12-byte records.
  uint32_t PlantElements(const std::vector<Element>& elements) {
    // Sized for exactly the elements passed, so callers append kEnd themselves. The block belongs
    // to the caller.
    const uint32_t list = GameBlock(12 * static_cast<uint32_t>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
      const uint32_t at = list + 12 * static_cast<uint32_t>(i);
      PlantU16(at, elements[i].stream);
      PlantU16(at + 2, elements[i].offset);
      PlantU32(at + 4, elements[i].type);
      PlantU8(at + 8, elements[i].method);
      PlantU8(at + 9, elements[i].usage);
      PlantU8(at + 10, elements[i].usage_index);
      PlantU8(at + 11, 0);
    }
    return list;
  }
};

TEST_F(DeclarationTest, TheFullScreenQuadDeclarationIsKeptElementByElement) {
  const uint32_t list =
      PlantElements({{0, 0, 0x001A23A6, 0, 0, 0}, {0, 16, 0x002C23A5, 0, 5, 0}, kEnd});
  const uint32_t declaration = g::CreateVertexDeclaration(list);
  ASSERT_NE(declaration, 0u);
  // Three records were planted and two are counted: the end marker is not an element.
  EXPECT_EQ(ReadU32(declaration + 16), 2u);  // elements
  EXPECT_EQ(ReadU32(declaration + 20), 1u);  // stream 0 only
  EXPECT_EQ(ReadBytes(declaration + 24, 24), ReadBytes(list, 24));
  PlantU32(list + 4, 0);  // the game's list may change afterwards
  // The fourth value is not in the game's list: it is the element's size, worked out from its
  // type. 16 bytes from offset 0 end where the second element starts, at offset 16.
  const std::vector<g::DeclarationElement> expected = {{0, 0, 0x001A23A6, 16, 0, 0},
                                                       {0, 16, 0x002C23A5, 8, 5, 0}};
  EXPECT_EQ(g::DeclarationElements(declaration), expected);
  EXPECT_EQ(g::Release(declaration), 0u);
}

TEST_F(DeclarationTest, EveryElementTypeOfTheGameHasItsSize) {
  struct Case {
    uint32_t type, bytes;
  };
  // The last case is an unknown type and gives 0.
  for (const Case c : {Case{0x2A23B9, 12}, Case{0x2C23A5, 8}, Case{0x182886, 4}, Case{0x1A23A6, 16},
                       Case{0x2C83A4, 4}, Case{0x1A2286, 4}, Case{0x2A2187, 4}, Case{0x1A235A, 8},
                       Case{0x1A215A, 8}, Case{0x123456, 0}}) {
    EXPECT_EQ(g::ElementTypeBytes(c.type), c.bytes) << std::hex << c.type;
  }
  // Layout 4 of the renderer's tables: six streams.
  std::vector<Element> layout = {{0, 0, 0x2A23B9, 0, 0, 0},  {0, 12, 0x2A23B9, 0, 3, 0},
                                 {0, 24, 0x2C23A5, 0, 5, 0}, {0, 32, 0x1A23A6, 0, 5, 1},
                                 {0, 48, 0x1A235A, 0, 2, 0}, {0, 56, 0x1A23A6, 0, 5, 2}};
  // Usage 5 already has indices 0 to 2 in stream 0, so streams 1 to 5 take 3 to 7. A repeated pair
  // of usage and index would get the list refused.
  for (uint16_t s = 1; s <= 5; ++s)
    layout.push_back({s, 0, 0x2A23B9, 0, 5, uint8_t(s + 2)});
  layout.push_back(kEnd);
  const uint32_t declaration = g::CreateVertexDeclaration(PlantElements(layout));
  ASSERT_NE(declaration, 0u);
  EXPECT_EQ(ReadU32(declaration + 16), 11u);
  // Bit n stands for stream n: streams 0 to 5 set bits 0 to 5, which is 0x3F.
  EXPECT_EQ(ReadU32(declaration + 20), 0x3Fu);
  g::Release(declaration);
}

TEST_F(DeclarationTest, RefusedListsAllocateNothing) {
  struct Case {
    const char* what;
    Element bad;
  };
  // Each bad element follows a good position element at offset 0, so it alone can cause the
  // refusal. For example, a 12-byte element at 0xFFF8 would end at 65540, more than 16 bits can
  // count.
  const Case cases[] = {
      {"stream 16", {16, 0, 0x2A23B9, 0, 0, 0}},
      {"unknown type", {0, 0, 0x2A23BA, 0, 0, 0}},
      {"method 1", {0, 0, 0x2A23B9, 1, 0, 0}},
      {"usage 14", {0, 0, 0x2A23B9, 0, 14, 0}},
      {"usage index 16", {0, 0, 0x2A23B9, 0, 5, 16}},
      {"offset off four bytes", {0, 2, 0x2A23B9, 0, 5, 1}},
      {"element past the vertex", {0, 0xFFF8, 0x2A23B9, 0, 5, 1}},
      {"position given twice", {0, 12, 0x2C23A5, 0, 0, 0}},
  };
  const uint32_t headers_before = LiveHeapBlocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t list = PlantElements({{0, 0, 0x2A23B9, 0, 0, 0}, c.bad, kEnd});
    EXPECT_EQ(g::CreateVertexDeclaration(list), 0u);
    // The list goes back to the heap in each round; otherwise the block count below would rise
    // even if creation kept nothing.
    vdk::heap::ProcessHeap()->Free(list);
  }
  EXPECT_EQ(LiveHeapBlocks(), headers_before);
  // 65 elements before the end marker.
  std::vector<Element> many;
  // Offsets, types and usage pairs are all acceptable, so only the count is wrong. The last
  // element, i = 64, has offset 256, usage 4 and index 0.
  for (uint8_t i = 0; i < 65; ++i)
    many.push_back({0, uint16_t(4 * i), 0x2C83A4, 0, uint8_t(i / 16), uint8_t(i % 16)});
  many.push_back(kEnd);
  EXPECT_EQ(g::CreateVertexDeclaration(PlantElements(many)), 0u);
  EXPECT_EQ(g::CreateVertexDeclaration(0), 0u);
}

using ShaderTest = GraphicsResourceTest;

TEST_F(ShaderTest, AShaderKeepsItsOwnCopyOfTheMicrocode) {
  const uint32_t blob = GameBlock(100);
  WritePattern(blob, 100, 5);
  const uint32_t vertex = g::CreateVertexShader(blob);
  const uint32_t pixel = g::CreatePixelShader(blob);
  ASSERT_NE(vertex, 0u);
  ASSERT_NE(pixel, 0u);
  EXPECT_NE(g::CreateVertexShader(blob), vertex);  // each call a shader of its own
  const g::Microcode code = g::ShaderMicrocode(vertex);
  // No size is passed to the creation call; the 100 bytes are those of the heap block the blob
  // occupies.
  EXPECT_EQ(code.size, 100u);
  EXPECT_EQ(ReadU32(vertex + 20), 100u);
  EXPECT_EQ(ReadU32(vertex + 24), blob);
  EXPECT_NE(code.address, blob);
  WritePattern(blob, 100, 6);  // the cache rewrites its entry
  EXPECT_TRUE(PatternIsThere(code.address, 100, 5));
  // The blob's own address is no shader, so the lookup gives an empty result.
  EXPECT_EQ(g::ShaderMicrocode(blob).size, 0u);

  // Counted once all three shaders exist, so the difference below comes from the pixel shader
  // alone.
  const uint32_t headers_before = LiveHeapBlocks();
  EXPECT_EQ(g::Release(pixel), 0u);
  EXPECT_EQ(LiveHeapBlocks(), headers_before - 2);  // the header and the copy
}

TEST_F(ShaderTest, BlobsThatAreNoHeapBlockAreRefused) {
  const uint32_t blob = GameBlock(64);
  EXPECT_EQ(g::CreateVertexShader(blob + 4), 0u);  // inside a block
  EXPECT_EQ(g::CreatePixelShader(0), 0u);
  EXPECT_EQ(g::CreatePixelShader(0x82000000), 0u);  // image data
  // One byte over the limit, in a genuine heap block, so the size alone is at fault.
  EXPECT_EQ(g::CreatePixelShader(GameBlock(g::kMaxMicrocodeBytes + 1)), 0u);
}

}  // namespace
