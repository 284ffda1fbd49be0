// The morph mesh: its record written and read back (class name, target count, target stride,
// the targets' bytes in slot order), the targets split from one block, the default morph stream
// grown and kept, the refusals of counts past the twenty slots, of targets too short for the
// mesh's vertices and of a target chunk cut short, the group-31 parameters (key 5 at +320, key 6
// at +316) and the active-target mask.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/mesh_api.h"
#include "resource_mesh_drawing_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

using render::resources::RenderMeshLevel;

// MorphMesh offsets.
constexpr uint32_t kDescribed = 32, kState = 36, kVertexCount = 48;
constexpr uint32_t kTargets = 208, kPartLength = 288, kMask = 292, kCount = 296, kStride = 300;

class MorphMeshTest : public MeshDrawingTest {
 protected:
  uint32_t Mesh(uint32_t count, uint32_t stride = 12) {
    const uint32_t mesh = NewMesh(RenderMeshLevel::k31);
    PlantU32(mesh + kCount, count);
    PlantU32(mesh + kStride, stride);
    return mesh;
  }
  // length bytes counting up from 1.
  uint32_t Data(uint32_t length) {
    const uint32_t data = NewBlock(length);
    for (uint32_t i = 0; i < length; ++i) PlantU8(data + i, static_cast<uint8_t>(i * 7 + 1));
    return data;
  }
  uint32_t Target(uint32_t mesh, uint32_t i) { return ReadU32(mesh + kTargets + 4 * i); }
  std::vector<uint8_t> Bytes(uint32_t at, uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = ReadU8(at + i);
    return v;
  }
  // The skinned level's own record of the mesh, which the morph record holds after its name.
  std::vector<uint8_t> SkinnedRecord(uint32_t mesh) {
    const uint32_t out = NewBlock(4096);
    const uint32_t stream = OutputStream(out, 4096);
    WriteSkinnedMesh(mesh, stream);
    return Bytes(out, ReadU32(stream + 16));
  }
};

TEST_F(MorphMeshTest, ThreeTargetsOf1024BytesRoundTrip) {
  const uint32_t mesh = Mesh(3);
  BuildSkinnedLevel(mesh);
  const uint32_t data = Data(3072);
  EXPECT_EQ(LoadMorphTargets(mesh, 31, data, 3072, 0, 0, 0, 0), 1u);
  EXPECT_EQ(ReadU32(mesh + kPartLength), 1024u);
  EXPECT_EQ(ReadU32(mesh + kState) & 0x10, 0x10u);
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_NE(Target(mesh, i), 0u);
    EXPECT_EQ(BufferBytes(Target(mesh, i)), Bytes(data + 1024 * i, 1024));
  }
  for (uint32_t i = 3; i < 20; ++i) EXPECT_EQ(Target(mesh, i), 0u) << i;

  const uint32_t out = NewBlock(8192);
  const uint32_t stream = OutputStream(out, 8192);
  const std::vector<uint8_t> skinned = SkinnedRecord(mesh);
  const uint32_t base = static_cast<uint32_t>(skinned.size());
  ASSERT_GT(base, 0u);
  WriteMorphMesh(mesh, stream);
  // "salc" 15 "MorphMeshLevel", the skinned level's record, "ombn" 4 = 3, "omis" 4 = 12,
  // "adom" 3072.
  EXPECT_EQ(ReadU32(out + 0), 0x73616C63u);
  EXPECT_EQ(ReadU32(out + 4), 15u);
  EXPECT_EQ(ReadString(out + 8, 15), "MorphMeshLevel");
  EXPECT_EQ(Bytes(out + 23, base), skinned);
  // The skinned record ends with "siib" 4 = 6.
  EXPECT_EQ(ReadU32(out + 23 + base - 12), 0x62696973u);
  EXPECT_EQ(ReadU32(out + 23 + base - 4), 6u);
  const uint32_t own = out + 23 + base;
  EXPECT_EQ(ReadU32(own + 0), 0x6F6D626Eu);
  EXPECT_EQ(ReadU32(own + 4), 4u);
  EXPECT_EQ(ReadU32(own + 8), 3u);
  EXPECT_EQ(ReadU32(own + 12), 0x6F6D6973u);
  EXPECT_EQ(ReadU32(own + 20), 12u);
  EXPECT_EQ(ReadU32(own + 24), 0x61646F6Du);
  EXPECT_EQ(ReadU32(own + 28), 3072u);
  EXPECT_EQ(Bytes(own + 32, 3072), Bytes(data, 3072));
  const uint32_t written = ReadU32(stream + 16);
  EXPECT_EQ(written, 23u + base + 32u + 3072u);

  const uint32_t copy = Mesh(3);
  DescribeSkinned(copy);
  ReadMorphMesh(copy, InputStream(out, written));
  // The skinned level is read whole: its 3 vertices, its buffers and the second index buffer.
  EXPECT_EQ(ReadU32(copy + kVertexCount), 3u);
  EXPECT_EQ(ReadU32(copy + 148), 6u);
  EXPECT_EQ(ReadU32(copy + kState), 0x1u | 0x2u | 0x4u | 0x10u);
  EXPECT_EQ(IsMorphMeshReady(copy), 1u);
  EXPECT_EQ(ReadU32(copy + kPartLength), 1024u);
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_NE(Target(copy, i), 0u) << i;  // a buffer to read, not address 0
    EXPECT_EQ(BufferBytes(Target(copy, i)), BufferBytes(Target(mesh, i)));
  }
  EXPECT_EQ(Target(copy, 3), 0u);
  // The target block is freed: only the two skinned levels' CPU copies and positions are held,
  // and the copy's topology read from the (empty) topology section.
  ASSERT_EQ(ReadU32(mesh + 152), 0u);
  ASSERT_NE(ReadU32(copy + 152), 0u);
  const std::set<uint32_t> held = {ReadU32(mesh + 84), ReadU32(mesh + 88), ReadU32(copy + 84),
                                   ReadU32(copy + 88), ReadU32(copy + 152)};
  EXPECT_EQ(held.count(0u), 0u);
  EXPECT_EQ(blocks_, held) << "the target block is freed";
  ReleaseMorphTargets(mesh);
  ReleaseMorphTargets(copy);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(Target(mesh, i), 0u);
}

// A record written by hand from the chunk table: "salc" 15 with the class name, a skinned level
// of its one closing chunk "siib" 4 = 6 (its reader stops after a non-zero size), "ombn" 4 (a
// stored count of 5, not applied), "omis" 4, "adom" 300; then a second "adom" of 600 bytes the
// reader never reaches, since it stops after the first target chunk.
TEST_F(MorphMeshTest, HandWrittenRecordGivesTheTargetsOfTheFirstTargetChunk) {
  const uint32_t data = Data(900);
  const uint32_t record = NewBlock(2048);
  uint32_t at = record;
  const auto header = [&](uint32_t tag, uint32_t size) {
    PlantU32(at, tag);
    PlantU32(at + 4, size);
    at += 8;
  };
  header(0x73616C63, 15);
  PlantString(at, "MorphMeshLevel");
  PlantU8(at + 14, 0);
  at += 15;
  header(0x62696973, 4);
  PlantU32(at, 6);
  at += 4;
  header(0x6F6D626E, 4);
  PlantU32(at, 5);
  at += 4;
  header(0x6F6D6973, 4);
  PlantU32(at, 99);
  at += 4;
  header(0x61646F6D, 300);
  for (uint32_t i = 0; i < 300; ++i) PlantU8(at + i, ReadU8(data + i));
  at += 300;
  header(0x61646F6D, 600);
  for (uint32_t i = 0; i < 600; ++i) PlantU8(at + i, ReadU8(data + 300 + i));
  at += 600;

  const uint32_t mesh = Mesh(2);
  ReadMorphMesh(mesh, InputStream(record, at - record));
  EXPECT_EQ(ReadU32(mesh + kPartLength), 150u);
  EXPECT_EQ(ReadU32(mesh + kCount), 2u);
  EXPECT_EQ(ReadU32(mesh + kStride), 12u);
  EXPECT_EQ(ReadU32(mesh + kState) & 0x10, 0x10u);
  ASSERT_NE(Target(mesh, 1), 0u);
  EXPECT_EQ(BufferBytes(Target(mesh, 0)), Bytes(data, 150));
  EXPECT_EQ(BufferBytes(Target(mesh, 1)), Bytes(data + 150, 150));
  EXPECT_EQ(Target(mesh, 2), 0u);
  EXPECT_TRUE(blocks_.empty());
  ReleaseMorphTargets(mesh);
}

// A slot without a buffer still stores its part, as zero bytes, so that the target chunk's size
// matches the bytes that follow and the record reads back whole.
TEST_F(MorphMeshTest, EmptySlotIsWrittenAsZeros) {
  const uint32_t mesh = Mesh(3);
  const uint32_t data = Data(96);
  ASSERT_EQ(LoadMorphTargets(mesh, 31, data, 96, 0, 0, 0, 0), 1u);
  vdk::graphics::Release(Target(mesh, 1));
  PlantU32(mesh + kTargets + 4, 0);
  const uint32_t base = static_cast<uint32_t>(SkinnedRecord(mesh).size());
  const uint32_t out = NewBlock(4096);
  const uint32_t stream = OutputStream(out, 4096);
  WriteMorphMesh(mesh, stream);
  // The "adom" chunk after the name (23 bytes), the skinned record, "ombn" and "omis".
  const uint32_t targets = out + 23 + base + 24;
  EXPECT_EQ(ReadU32(targets), 0x61646F6Du);
  EXPECT_EQ(ReadU32(targets + 4), 96u);
  EXPECT_EQ(ReadU32(stream + 16), 23u + base + 32u + 96u);
  EXPECT_EQ(Bytes(targets + 8, 32), Bytes(data, 32));
  EXPECT_EQ(Bytes(targets + 8 + 32, 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(Bytes(targets + 8 + 64, 32), Bytes(data + 64, 32));
  ReleaseMorphTargets(mesh);
}

TEST_F(MorphMeshTest, RemainderOfTheDataIsNotUsed) {
  const uint32_t mesh = Mesh(3);
  EXPECT_EQ(LoadMorphTargets(mesh, 31, Data(1000), 1000, 0, 0, 0, 0), 1u);
  EXPECT_EQ(ReadU32(mesh + kPartLength), 333u);
  EXPECT_EQ(ReadU32(Target(mesh, 2) + 20), 333u);
}

TEST_F(MorphMeshTest, DefaultStreamGrowsToTheLongestTarget) {
  EXPECT_EQ(LoadMorphTargets(Mesh(1), 31, Data(4096), 4096, 0, 0, 0, 0), 1u);
  const uint32_t stream = ReadU32(kDefaultStream);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(ReadU32(stream + 20), 4096u);
  EXPECT_EQ(BufferBytes(stream), std::vector<uint8_t>(4096, 0));
  EXPECT_EQ(LoadMorphTargets(Mesh(1), 31, Data(2048), 2048, 0, 0, 0, 0), 1u);
  EXPECT_EQ(ReadU32(kDefaultStream), stream);
  // A target of the held length keeps the stream as it is: it is neither made again nor cleared.
  const uint32_t memory = vdk::graphics::LockVertexBuffer(stream, 0, 0, 0);
  PlantU8(memory + 100, 0xAB);
  vdk::graphics::UnlockVertexBuffer(stream);
  EXPECT_EQ(LoadMorphTargets(Mesh(1), 31, Data(4096), 4096, 0, 0, 0, 0), 1u);
  ASSERT_EQ(ReadU32(kDefaultStream), stream);
  EXPECT_EQ(BufferBytes(stream)[100], 0xAB);
  // A longer target grows it, cleared.
  EXPECT_EQ(LoadMorphTargets(Mesh(1), 31, Data(8192), 8192, 0, 0, 0, 0), 1u);
  const uint32_t grown = ReadU32(kDefaultStream);
  EXPECT_EQ(ReadU32(grown + 20), 8192u);
  EXPECT_EQ(BufferBytes(grown), std::vector<uint8_t>(8192, 0));
}

TEST_F(MorphMeshTest, RefusesCountsPastTheSlotsAndShortTargets) {
  const uint32_t many = Mesh(21);
  EXPECT_EQ(LoadMorphTargets(many, 31, Data(2100), 2100, 0, 0, 0, 0), 0u);
  EXPECT_EQ(ReadU32(many + kState) & 0x10, 0u);
  EXPECT_EQ(ReadU32(many + kPartLength), 0u);
  // 100 vertices of 12 bytes need 1200 bytes a target; 2 x 1000 bytes are too short.
  const uint32_t short_targets = Mesh(2);
  PlantU32(short_targets + kVertexCount, 100);
  EXPECT_EQ(LoadMorphTargets(short_targets, 31, Data(2000), 2000, 0, 0, 0, 0), 0u);
  EXPECT_EQ(Target(short_targets, 0), 0u);
  PlantU32(short_targets + kVertexCount, 80);
  EXPECT_EQ(LoadMorphTargets(short_targets, 31, Data(2000), 2000, 0, 0, 0, 0), 1u);
}

TEST_F(MorphMeshTest, TargetChunkCutShortBuildsNothing) {
  const uint32_t mesh = Mesh(2);
  const uint32_t out = NewBlock(4096);
  const uint32_t stream = OutputStream(out, 4096);
  WriteClassNameChunk(stream, kMorphMeshClassName);
  WriteWordChunk(stream, kTagShadowIndexBytes, 6);  // the skinned level's closing chunk
  WriteChunk(stream, kTagTargetData, Data(256), 256);
  // The last 56 bytes of the payload are missing.
  ReadMorphMesh(mesh, InputStream(out, ReadU32(stream + 16) - 56));
  EXPECT_EQ(Target(mesh, 0), 0u);
  EXPECT_EQ(ReadU32(mesh + kState) & 0x10, 0u);
  EXPECT_TRUE(blocks_.empty());
}

TEST_F(MorphMeshTest, StoredCountIsNotAppliedAndOtherChunksAreSkipped) {
  const uint32_t out = NewBlock(4096);
  const uint32_t stream = OutputStream(out, 4096);
  WriteClassNameChunk(stream, "AnotherClass");
  WriteWordChunk(stream, kTagTargetCount, 4);
  WriteChunk(stream, 0x12345678, Data(10), 10);
  WriteWordChunk(stream, 0x12345679, 0);
  // Scalar chunks of 9 and 2 bytes: their extra bytes are skipped, not stored.
  WriteChunk(stream, kTagTargetParameter, Data(9), 9);
  WriteChunk(stream, kTagTargetCount, Data(2), 2);
  WriteChunk(stream, kTagTargetData, Data(300), 300);
  const uint32_t mesh = Mesh(2);
  ReadMorphMesh(mesh, InputStream(out, ReadU32(stream + 16)));
  EXPECT_EQ(ReadU32(mesh + kPartLength), 150u);
  EXPECT_NE(Target(mesh, 1), 0u);
  EXPECT_EQ(Target(mesh, 2), 0u);
}

// A class name past the 256-byte buffer is passed over whole; the chunks after it are read.
TEST_F(MorphMeshTest, ClassNamePastItsBufferIsPassedOver) {
  const uint32_t out = NewBlock(4096);
  const uint32_t stream = OutputStream(out, 4096);
  const uint32_t name = NewBlock(300);
  PlantString(name, "MorphMeshLevel");
  for (uint32_t i = 15; i < 299; ++i) PlantU8(name + i, 'x');
  WriteChunk(stream, kTagClassName, name, 300);
  WriteChunk(stream, kTagTargetData, Data(64), 64);
  const uint32_t mesh = Mesh(2);
  ReadMorphMesh(mesh, InputStream(out, ReadU32(stream + 16)));
  EXPECT_EQ(ReadU32(mesh + kPartLength), 32u);
  EXPECT_NE(Target(mesh, 1), 0u);
  EXPECT_TRUE(blocks_.empty());
  ReleaseMorphTargets(mesh);
}

TEST_F(MorphMeshTest, ShortStreamsBuildNothingAndLeaveNoBlock) {
  const uint32_t data = Data(8);
  for (uint32_t n = 0; n < 8; ++n) {
    const uint32_t mesh = Mesh(1);
    ReadMorphMesh(mesh, InputStream(data, n));
    EXPECT_EQ(ReadU32(mesh + kState), 0u);
  }
  EXPECT_TRUE(blocks_.empty());
}

TEST_F(MorphMeshTest, WithoutTheTargetBitOrACountTheSkinnedLevelBuilds) {
  // The skinned level's build is not the morph loader's: it makes no target and sets no bit 0x10.
  for (const auto& [request, count] : {std::pair{1u, 3u}, std::pair{31u, 0u}}) {
    const uint32_t mesh = Mesh(count);
    LoadMorphTargets(mesh, request, Data(96), 96, 0, 0, 0, 0);
    EXPECT_EQ(Target(mesh, 0), 0u) << request;
    EXPECT_EQ(ReadU32(mesh + kState) & 0x10, 0u) << request;
  }
}

TEST_F(MorphMeshTest, ReadyWithTheSkinnedLevelAndTheTargets) {
  const uint32_t mesh = Mesh(1);
  const uint32_t cases[][2] = {{0x1 | 0x4 | 0x10, 1}, {0x1 | 0x4, 0}, {0x4 | 0x10, 0}, {0x1 | 0x10, 0}};
  for (const auto& c : cases) {
    PlantU32(mesh + kState, c[0]);
    EXPECT_EQ(IsMorphMeshReady(mesh), c[1]) << c[0];
    EXPECT_EQ(IsBufferSetReady(mesh), c[1]);
  }
}

struct ParameterCase {
  const char* name;
  std::vector<uint32_t> keys;  // values: key + 100
  bool result;
  bool described;
};

class MorphParameters : public MorphMeshTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(MorphParameters, BindGroup31) {
  const ParameterCase& c = GetParam();
  const uint32_t mesh = Mesh(0, 0);
  const uint32_t list = NewBlock(8 * 8);
  for (uint32_t i = 0; i < c.keys.size(); ++i) {
    PlantU32(list + 8 * i, c.keys[i]);
    PlantU32(list + 8 * i + 4, (c.keys[i] & 0xFFFF) + 100);
  }
  EXPECT_EQ(ReadMorphParameters(mesh, list, static_cast<uint32_t>(c.keys.size())), c.result ? 1u : 0u);
  EXPECT_EQ((ReadU32(mesh + kDescribed) & 0x10) != 0, c.described);
  // Destinations: 1..4 at +300..+312, 6 at +316, 5 at +320, 7 at +296.
  const uint32_t offsets[8] = {0, 300, 304, 308, 312, 320, 316, 296};
  for (const uint32_t key : c.keys) {
    if ((key >> 16) != 31) continue;
    EXPECT_EQ(ReadU32(mesh + offsets[key & 0xFFFF]), (key & 0xFFFF) + 100) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MorphParameters,
    ::testing::Values(
        ParameterCase{"OnlyTheCount", {0x1F0007}, true, true},
        ParameterCase{"AllButTheCount",
                      {0x1F0001, 0x1F0002, 0x1F0003, 0x1F0004, 0x1F0005, 0x1F0006}, false, false},
        ParameterCase{"AllSeven",
                      {0x1F0005, 0x1F0006, 0x1F0001, 0x1F0007, 0x1F0002, 0x1F0003, 0x1F0004},
                      true, true},
        // 0x010007 is the mesh level's last group-1 key: the level below takes it and the
        // result says so, while nothing of group 31 is bound.
        ParameterCase{"OtherGroups", {0x0F0007, 0x010007}, true, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MorphMeshTest, MaskOfNonZeroWeights) {
  const uint32_t mesh = Mesh(4);
  const uint32_t weights = NewBlock(40 * 4);
  const float w[] = {0.0f, 0.5f, 0.0f, 1.0f};
  for (uint32_t i = 0; i < 4; ++i) PlantFloat(weights + 4 * i, w[i]);
  SetMorphMask(mesh, weights, 4);
  EXPECT_EQ(ReadU32(mesh + kMask), 0b1010u);
  SetMorphMask(mesh, weights, 0);
  EXPECT_EQ(ReadU32(mesh + kMask), 0u);
  PlantFloat(weights, std::nanf(""));
  PlantFloat(weights + 4 * 33, 1.0f);  // past bit 31: kept nowhere
  SetMorphMask(mesh, weights, 40);
  EXPECT_EQ(ReadU32(mesh + kMask), 0b1011u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
