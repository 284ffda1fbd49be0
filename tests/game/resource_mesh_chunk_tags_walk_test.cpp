// The chunk tags walked over the deepest record the format has: a morph mesh written by its
// writer is, chunk by chunk, the four class names (outermost first) and then every tag of the
// root, per-vertex, topology and target levels in the format's order; each reader takes its own
// tags and passes over every tag of the other levels and any unknown one.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/mesh_api.h"
#include "resource_mesh_drawing_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

using render::resources::RenderMeshLevel;

constexpr uint32_t kTargetCountOffset = 296, kTargetStrideOffset = 300;

struct Chunk {
  uint32_t tag;
  uint32_t size;
  bool operator==(const Chunk&) const = default;
};

// The tags as four characters in file order.
std::string TagText(uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text.push_back(static_cast<char>(tag >> shift));
  return text;
}

class ChunkTagsWalkTest : public MeshDrawingTest {
 protected:
  // A morph mesh of three 1024-byte targets over a built skinned level.
  uint32_t MorphMesh() {
    const uint32_t mesh = NewMesh(RenderMeshLevel::k31);
    PlantU32(mesh + kTargetCountOffset, 3);
    PlantU32(mesh + kTargetStrideOffset, 12);
    BuildSkinnedLevel(mesh);
    const uint32_t data = NewBlock(3072);
    EXPECT_EQ(LoadMorphTargets(mesh, 31, data, 3072, 0, 0, 0, 0), 1u);
    return mesh;
  }
  // The chunks of a written stream, header by header.
  std::vector<Chunk> Walk(uint32_t at, uint32_t length) {
    std::vector<Chunk> chunks;
    uint32_t offset = 0;
    while (offset + 8 <= length && chunks.size() < 64) {
      const Chunk chunk{ReadU32(at + offset), ReadU32(at + offset + 4)};
      chunks.push_back(chunk);
      offset += 8 + chunk.size;
    }
    EXPECT_EQ(offset, length) << "the last chunk ends where the stream does";
    return chunks;
  }
};

TEST_F(ChunkTagsWalkTest, TheDeepestRecordHoldsEveryTagInTheFormatsOrder) {
  const uint32_t mesh = MorphMesh();
  const uint32_t out = NewBlock(16384);
  const uint32_t stream = OutputStream(out, 16384);
  WriteMorphMesh(mesh, stream);
  const std::vector<Chunk> chunks = Walk(out, ReadU32(stream + 16));

  // Tag, and the size the format fixes (0: a data chunk, its size checked below).
  const std::vector<std::pair<const char*, uint32_t>> expected = {
      {"salc", 15}, {"salc", 16}, {"salc", 16}, {"salc", 6}, {"xvbn", 4}, {"afbn", 4},
      {"fbev", 0},  {"fbin", 0},  {"vbda", 0},  {"deda", 0}, {"csed", 0}, {"afis", 4},
      {"deis", 4},  {"adde", 0},  {"adaf", 0},  {"biis", 4}, {"ombn", 4}, {"omis", 4},
      {"adom", 3072},
  };
  ASSERT_EQ(chunks.size(), expected.size());
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(TagText(chunks[i].tag), expected[i].first) << "chunk " << i;
    const std::string tag = expected[i].first;
    const bool data = tag == "fbev" || tag == "fbin" || tag == "vbda" || tag == "deda" ||
                      tag == "adde" || tag == "adaf";
    if (!data) {
      EXPECT_EQ(chunks[i].size, expected[i].second) << "chunk " << i << " " << tag;
    }
  }
  // The per-vertex copy is vertex count x stride bytes and the positions 12 bytes a vertex.
  const uint32_t vertices = ReadU32(out + 8 + 15 + 8 + 16 + 8 + 16 + 8 + 6 + 8);
  EXPECT_EQ(chunks[9].size, 12 * vertices);
  // The face and edge records are whole records of the sizes their size chunks give (16 and 8).
  EXPECT_EQ(chunks[13].size % 8, 0u);
  EXPECT_EQ(chunks[14].size % 16, 0u);
}

// Every tag of the format, and tags it does not have, placed before the target level's own
// chunks: the morph level's reader passes over each of them and still builds its targets.
TEST_F(ChunkTagsWalkTest, TheTargetReaderPassesOverEveryOtherTag) {
  const uint32_t mesh = MorphMesh();
  const uint32_t out = NewBlock(16384);
  const uint32_t stream = OutputStream(out, 16384);
  WriteMorphMesh(mesh, stream);
  const uint32_t written = ReadU32(stream + 16);
  const std::vector<Chunk> chunks = Walk(out, written);
  ASSERT_EQ(chunks.size(), 19u);
  // The offset of "ombn", the target level's first own chunk.
  uint32_t own = 0;
  for (size_t i = 0; i < 16; ++i) own += 8 + chunks[i].size;

  const uint32_t foreign[] = {kTagVertexCount, kTagFaceCount,      kTagVertexData,
                              kTagIndexData,   kTagVertexCopy,     kTagSkinnedPositions,
                              kTagFaceRecordSize, kTagEdgeRecordSize, kTagEdgeRecords,
                              kTagFaceRecords, kTagShadowIndexBytes, 0x00000000u,
                              0xFFFFFFFFu,     0x6D6F6461u /* "moda", the target tag reversed */};
  // Payloads of 4 and 7 bytes: a reader that took a foreign chunk's payload for headers would
  // find the target level's headers again after the 4 bytes, never after the 7.
  for (const uint32_t payload : {4u, 7u}) {
    for (const uint32_t tag : foreign) {
      SCOPED_TRACE(TagText(tag) + " " + std::to_string(payload));
      // The record up to the target level, one foreign chunk, the target level.
      const uint32_t extra = 8 + payload;
      const uint32_t copy_at = NewBlock(written + extra);
      for (uint32_t i = 0; i < own; ++i) PlantU8(copy_at + i, ReadU8(out + i));
      PlantU32(copy_at + own, tag);
      PlantU32(copy_at + own + 4, payload);
      for (uint32_t i = 0; i < payload; ++i) PlantU8(copy_at + own + 8 + i, 0xA5);
      for (uint32_t i = own; i < written; ++i) PlantU8(copy_at + extra + i, ReadU8(out + i));
      const uint32_t copy = NewMesh(RenderMeshLevel::k31);
      PlantU32(copy + kTargetCountOffset, 3);
      PlantU32(copy + kTargetStrideOffset, 12);
      DescribeSkinned(copy);
      ReadMorphMesh(copy, InputStream(copy_at, written + extra));
      EXPECT_EQ(IsMorphMeshReady(copy), 1u);
      ReleaseMorphTargets(copy);
    }
  }
  ReleaseMorphTargets(mesh);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
