// The data set's level meshes read back by the mesh record reader: the chunks at their literal
// bytes, the counts and data in the built buffers, the game's mesh draw logged with the writer's
// hashes, a file cut short, the writer's refusals, and the whole set under the layout's names.
#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "platform/files_temp_tree.h"
#include "game_data/asset_level_set.h"
#include "game_data/asset_mesh.h"
#include "resource/mesh/drawing/mesh_drawing_api.h"
#include "resource_mesh_drawing_fixture.h"
#include "resource_mesh_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

namespace graphics = vdk::graphics;
namespace data = ::tavo::test::game_data;

using Bytes = std::vector<uint8_t>;

Bytes Slice(const Bytes& bytes, size_t at, size_t count) {
  if (at > bytes.size()) return {};
  count = std::min(count, bytes.size() - at);
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// Eight big-endian floats.
Bytes Floats(std::initializer_list<uint32_t> bits) {
  Bytes out;
  for (const uint32_t b : bits)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(b >> shift));
  return out;
}
// Level 1: (-1, -1, 0), texture (0, 1); level 2: (0, 0, 0), texture (0.5, 0.5).
Bytes level_first_vertex(uint32_t level) {
  if (level == 1)
    return Floats({0xBF800000, 0xBF800000, 0, 0, 0, 0x3F800000, 0, 0x3F800000});
  return Floats({0, 0, 0, 0, 0, 0x3F800000, 0x3F000000, 0x3F000000});
}

class LevelMeshTest : public ResourceMeshTest {
 protected:
  // Reads the file into a fresh mesh of the data set's parameters; answers the mesh.
  uint32_t ReadBack(const Bytes& file, uint32_t offset = 0) {
    const uint32_t mesh = MakeMesh(data::kMeshVertexStride, data::kMeshIndexSize, offset);
    InputStream(file);
    EXPECT_EQ(ReadMeshRecord(mesh, kStream), kStream);
    return mesh;
  }
};

struct Expected {
  uint32_t level, vertices, faces;
};
constexpr Expected kLevels[] = {{1, 4, 2}, {2, 5, 3}};

TEST_F(LevelMeshTest, TheRecordHoldsItsChunksInTheFilesByteOrder) {
  for (const Expected& e : kLevels) {
    SCOPED_TRACE(e.level);
    const data::MeshAsset mesh = data::BuildLevelMesh(e.level);
    const Bytes& f = mesh.file;
    const uint32_t vertex_bytes = 32 * e.vertices;
    const uint32_t index_bytes = 6 * e.faces;
    ASSERT_EQ(f.size(), 14u + 12 + 12 + 8 + vertex_bytes + 8 + index_bytes);
    // "salc", 6 bytes: the class name with its zero.
    EXPECT_EQ(Slice(f, 0, 14), (Bytes{0x73, 0x61, 0x6C, 0x63, 0, 0, 0, 6, 'M', 'e', 's', 'h', '3', 0}));
    EXPECT_EQ(Slice(f, 14, 12), (Bytes{0x78, 0x76, 0x62, 0x6E, 0, 0, 0, 4, 0, 0, 0,
                                       static_cast<uint8_t>(e.vertices)}));
    EXPECT_EQ(Slice(f, 26, 12), (Bytes{0x61, 0x66, 0x62, 0x6E, 0, 0, 0, 4, 0, 0, 0,
                                       static_cast<uint8_t>(e.faces)}));
    EXPECT_EQ(Slice(f, 38, 8), (Bytes{0x66, 0x62, 0x65, 0x76, 0, 0, 0,
                                      static_cast<uint8_t>(vertex_bytes)}));
    EXPECT_EQ(Slice(f, 46, vertex_bytes), mesh.vertices);
    EXPECT_EQ(Slice(f, 46 + vertex_bytes, 8), (Bytes{0x66, 0x62, 0x69, 0x6E, 0, 0, 0,
                                                     static_cast<uint8_t>(index_bytes)}));
    EXPECT_EQ(Slice(f, 54 + vertex_bytes, index_bytes), mesh.indices);
    // The first vertex: position, normal (0, 0, 1), texture coordinates; big-endian floats.
    const Bytes first = level_first_vertex(e.level);
    EXPECT_EQ(Slice(mesh.vertices, 0, 32), first);
    // Every index names one of the mesh's vertices.
    for (size_t i = 0; i + 1 < mesh.indices.size(); i += 2)
      EXPECT_LT(uint32_t{mesh.indices[i]} << 8 | mesh.indices[i + 1], e.vertices) << i;
  }
}

TEST_F(LevelMeshTest, TheReaderBuildsBuffersHoldingTheCountsAndTheData) {
  for (const Expected& e : kLevels) {
    SCOPED_TRACE(e.level);
    const data::MeshAsset asset = data::BuildLevelMesh(e.level);
    Bytes stream = asset.file;
    stream.push_back(0x42);  // whatever follows the record
    const uint32_t mesh = ReadBack(stream, 0x200 * e.level);
    EXPECT_EQ(Position(), asset.file.size()) << "left right after the index chunk";
    ASSERT_EQ(MeshBuffersBuilt(mesh), 1u);
    EXPECT_EQ(ReadU32(mesh + 40), 32 * e.vertices);  // vertex bytes
    EXPECT_EQ(ReadU32(mesh + 44), 6 * e.faces);      // index bytes
    EXPECT_EQ(ReadU32(mesh + 48), e.vertices);
    EXPECT_EQ(ReadU32(mesh + 52), e.faces);
    EXPECT_EQ(BufferBytes(ReadU32(mesh + 20)), asset.vertices);
    EXPECT_EQ(BufferBytes(ReadU32(mesh + 24)), asset.indices);
    EXPECT_TRUE(live_.empty()) << "both data blocks freed";
  }
}

TEST_F(LevelMeshTest, AFileCutShortBuildsNothingAndFreesItsBlocks) {
  const data::MeshAsset asset = data::BuildLevelMesh(1);
  for (const size_t cut : {size_t{1}, size_t{13}, asset.file.size() - 46, asset.file.size() - 1}) {
    SCOPED_TRACE(cut);
    const Bytes file = Slice(asset.file, 0, cut);
    const uint32_t mesh = ReadBack(file, 0x400);
    EXPECT_EQ(MeshBuffersBuilt(mesh), 0u);
    EXPECT_TRUE(live_.empty());
  }
}

TEST_F(LevelMeshTest, TheWriterWritesTheRecordAndRefusesWhatItCannotWrite) {
  tavo::test::TempTree tree;
  data::MeshAsset written;
  ASSERT_TRUE(data::WriteLevelMesh(tree / "game/level2/mesh.bin", 2, &written));
  const std::string text = tree.Read("game/level2/mesh.bin");
  EXPECT_EQ(Bytes(text.begin(), text.end()), data::BuildLevelMesh(2).file);
  EXPECT_EQ(written.file, data::BuildLevelMesh(2).file);
  for (const uint32_t level : {0u, 3u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(data::BuildLevelMesh(level).file.empty()) << level;
    EXPECT_FALSE(data::WriteLevelMesh(tree / "game/none.bin", level)) << level;
  }
  EXPECT_FALSE(tree.Exists("game/none.bin"));
  // A folder in the way of the file, a file in the way of a folder.
  std::filesystem::create_directories(tree / "game/taken");
  EXPECT_FALSE(data::WriteLevelMesh(tree / "game/taken", 1));
  EXPECT_FALSE(data::WriteLevelMesh(tree / "game/level2/mesh.bin/inner.bin", 1));
}

// The game's own mesh draw of a mesh read from the file is logged with the writer's hashes.
class LevelMeshDrawTest : public MeshDrawingTest {};

TEST_F(LevelMeshDrawTest, TheMeshDrawOfAReadMeshIsLoggedWithTheWritersHashes) {
  uint64_t vertex_hashes[2] = {};
  for (const Expected& e : kLevels) {
    SCOPED_TRACE(e.level);
    const data::MeshAsset asset = data::BuildLevelMesh(e.level);
    const uint32_t mesh = NewMesh(render::resources::RenderMeshLevel::k1);
    PlantU32(mesh + 56, data::kMeshVertexStride);
    PlantU32(mesh + 60, data::kMeshIndexSize);
    PlantU32(mesh + 32, ReadU32(mesh + 32) | 1);  // parameters applied
    const uint32_t file = NewBlock(static_cast<uint32_t>(asset.file.size()));
    PlantBytes(file, asset.file);
    ReadMeshRecord(mesh, InputStream(file, static_cast<uint32_t>(asset.file.size())));
    ASSERT_EQ(MeshBuffersBuilt(mesh), 1u);
    graphics::FrameLog* log = graphics::DeviceLog(device_);
    ASSERT_NE(log, nullptr);
    log->Clear();
    DrawMesh(mesh, NewBlock(2432));
    ASSERT_EQ(log->draws.size(), 1u);
    const graphics::RecordedDraw& draw = log->draws[0];
    EXPECT_EQ(draw.count, 3 * e.faces);
    EXPECT_EQ(draw.vertex_bytes, 32 * e.vertices);
    EXPECT_EQ(draw.index_bytes, 6 * e.faces);
    EXPECT_EQ(draw.vertex_hash, asset.vertex_hash);
    EXPECT_EQ(draw.index_hash, asset.index_hash);
    EXPECT_NE(asset.vertex_hash, 0u);
    vertex_hashes[e.level - 1] = asset.vertex_hash;
  }
  EXPECT_NE(vertex_hashes[0], vertex_hashes[1]) << "each level's draws told apart";
}

// The whole set: each level folder gets its mesh, texture and script under the layout's names;
// the meshes read back from the files.
TEST_F(LevelMeshTest, TheSetWritesEachLevelsThreeFilesIntoItsFolder) {
  tavo::test::TempTree tree;
  const std::array<uint32_t, 2> bases = {0x41A00000, 0x41A10000};
  std::string error;
  ASSERT_TRUE(data::WriteLevelAssetSet(tree / "game", bases, &error)) << error;
  const char* const files[2][3] = {{"game/data/meadow/meadow.msh", "game/data/meadow/meadow.dds",
                                    "game/data/meadow/meadow.txt"},
                                   {"game/data/summit/summit.msh", "game/data/summit/summit.dds",
                                    "game/data/summit/summit.txt"}};
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const data::LevelAssets assets = data::BuildLevelAssets(i, bases[i]);
    const auto read = [&](const char* path) {
      const std::string text = tree.Read(path);
      return Bytes(text.begin(), text.end());
    };
    EXPECT_EQ(read(files[i][0]), assets.mesh.file);
    EXPECT_EQ(read(files[i][1]), assets.texture.file);
    EXPECT_EQ(read(files[i][2]), assets.script.image);
    const uint32_t mesh = ReadBack(read(files[i][0]), 0x200 * (i + 1));
    EXPECT_EQ(MeshBuffersBuilt(mesh), 1u);
    EXPECT_EQ(ReadU32(mesh + 48), i == 0 ? 4u : 5u);
  }
  // Level 1 goes to level 2 by name; level 2's script names no level.
  const data::ScriptAsset one = data::BuildLevelAssets(0, bases[0]).script;
  ASSERT_NE(one.text, 0u);
  const size_t at = one.text - bases[0];
  EXPECT_EQ(std::string(one.image.begin() + at, one.image.begin() + at + 7),
            std::string("summit\0", 7));
  EXPECT_EQ(data::BuildLevelAssets(1, bases[1]).script.text, 0u);
  EXPECT_TRUE(data::BuildLevelAssets(2, bases[0]).mesh.file.empty());
  // A misaligned base builds no script, so nothing of that level is complete.
  EXPECT_FALSE(data::WriteLevelAssetSet(tree / "other", {0x41A00002, 0x41A10000}, &error));
  EXPECT_EQ(error, "cannot write data/meadow/meadow.txt");
  // A file where the root should be.
  tree.Write("blocked", "x");
  EXPECT_FALSE(data::WriteLevelAssetSet(tree / "blocked", bases, &error));
  EXPECT_EQ(error, "cannot write data/meadow/meadow.msh");
}

}  // namespace
}  // namespace tavo::resource::mesh::test
