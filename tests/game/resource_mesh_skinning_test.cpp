// Skinning: bone palettes packed into column planes and expanded back, the processor skinning
// bit for bit against a host computation of the guest's rounding (weights, remainders, early
// ends, hostile bone indices), the mesh gate with streams checked against the mesh's blocks,
// the welding of a stored record's two index streams with its skin, and the GPU pass's flag.
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "resource_mesh_skinning_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

// Each test plants records at fixed guest addresses, calls one skinning function on them, and
// reads the result back as words or floats. Expected values come from the same inputs kept on the
// host, from a host computation, or by hand. The fixtures for the processor path build on one
// another: a scratch region, then a bone palette and 72-byte vertices, then a mesh record pointing
// at those vertices. Each SetUp runs its base first, because the base commits the memory the next
// one writes. The welding tests lay out the same scratch region differently, so their addresses
// overlap the palette's and the two sets must not be mixed.
constexpr uint32_t kPalette = 0x38000000;  // 32 matrices of 64 bytes
constexpr uint32_t kPlanes = 0x38001000;   // three planes of 128 floats
constexpr uint32_t kOut = 0x38002000;
constexpr uint32_t kMesh = 0x38003000;
constexpr uint32_t kCopy = 0x38004000;
constexpr uint32_t kPositions = 0x38040000;
constexpr uint32_t kPose = 0x38050000;  // 256-byte bone records, the matrix at +8

using SkinningPalette = SkinningTest;

TEST_F(SkinningPalette, ExpandsPlanesIntoRowsWithTheImpliedFourthColumn) {
  // The half keeps every planted value different from 0 and 1, so a fourth column read from the
  // planes by mistake would show.
  for (uint32_t i = 0; i < 3 * 128; ++i)
    PlantFloat(kPlanes + 4 * i, 0.5f + static_cast<float>(i));
  // The count is in rows, not bones: 32 matrices of 4 rows make 128. Row i takes float i of each
  // plane, the planes lying 512 bytes apart, so row 3 becomes (3.5, 131.5, 259.5, 1).
  ExpandBonePalette(kOut, 128, kPlanes);
  for (uint32_t i = 0; i < 128; ++i) {
    EXPECT_EQ(ReadFloat(kOut + 16 * i), ReadFloat(kPlanes + 4 * i));
    EXPECT_EQ(ReadFloat(kOut + 16 * i + 4), ReadFloat(kPlanes + 512 + 4 * i));
    EXPECT_EQ(ReadFloat(kOut + 16 * i + 8), ReadFloat(kPlanes + 1024 + 4 * i));
    EXPECT_EQ(ReadFloat(kOut + 16 * i + 12), i % 4 == 3 ? 1.0f : 0.0f) << i;
  }
}

TEST_F(SkinningPalette, ZeroRowsWriteNothing) {
  // The sentinel makes a stray write visible; a zero-filled word could hide one.
  PlantU32(kOut, 0xDEADBEEF);
  ExpandBonePalette(kOut, 0, kPlanes);
  EXPECT_EQ(ReadU32(kOut), 0xDEADBEEFu);
}

TEST_F(SkinningPalette, PosePaletteReadsTheBlockAt880) {
  constexpr uint32_t kBlock = 0x38010000;
  // Each float holds its own index, so a value read back tells which source float it came from.
  for (uint32_t i = 0; i < 384; ++i)
    PlantFloat(kBlock + 880 + 4 * i, static_cast<float>(i));
  ExpandPosePalette(vdk::GuestPtr<BoneMatrices>(kPalette),
                    vdk::GuestPtr<InstanceConstantBlock>(kBlock));
  // Bone 5, row 2, column 1: plane 1, float 4 x 5 + 2.
  EXPECT_EQ(ReadFloat(kPalette + 64 * 5 + 16 * 2 + 4), 128.0f + 22.0f);
  // This is the last float of the 2048-byte palette, at offset 1984 + 48 + 12 = 2044, so it also
  // shows that the expansion reaches bone 31.
  EXPECT_EQ(ReadFloat(kPalette + 64 * 31 + 16 * 3 + 12), 1.0f);
}

TEST_F(SkinningPalette, PackingThenUnpackingGivesTheMatrixWithColumnThreeReplaced) {
  for (int b = 0; b < 32; ++b)
    PlantMatrix(kPose + 256 * b + 8, TestBone(b));
  // 96 registers are three planes of 32, one register per bone in each plane. The source pointer
  // is the start of the 256-byte record, and the packing itself steps over the 8 bytes before the
  // matrix.
  EXPECT_EQ(ConvertBonePalette(vdk::GuestPtr<PoseBone>(kPose), 96,
                               vdk::GuestPtr<ConstantRegister>(kPlanes)),
            1u);
  // Bone 7's column 2 lies in plane 2 at register 64 + 7.
  EXPECT_EQ(ReadFloat(kPlanes + 16 * (64 + 7) + 4), TestBone(7).m[1][2]);
  // Unpacking starts at bone 7's register in plane 0 and finds the other two columns 32 registers
  // further on each time, at registers 39 and 71.
  UnpackBoneMatrix(vdk::GuestPtr<ConstantMatrix>(kOut), 32, kPlanes + 16 * 7);
  const HostMatrix got = ReadMatrix(kOut);
  // TestBone(7) has a fourth column of (0.007, 0, 0.002, 1.07). Packing carries only three
  // columns, so that column cannot come back and must read (0, 0, 0, 1) instead.
  const HostMatrix want = TestBone(7);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(got.m[r][c], want.m[r][c]);
    EXPECT_EQ(got.m[r][3], r == 3 ? 1.0f : 0.0f);
  }
}

TEST_F(SkinningPalette, RegisterCountIsDividedByThree) {
  for (int b = 0; b < 32; ++b)
    PlantMatrix(kPose + 256 * b + 8, TestBone(b));
  // 400 words are 100 registers, enough to cover the 93 that the first call writes and the one
  // checked just past them.
  for (uint32_t i = 0; i < 400; ++i)
    PlantU32(kPlanes + 4 * i, 0xA5A5A5A5);
  // 95 / 3 rounds down to 31, which is both the number of bones and the plane length, so the
  // planes start at registers 0, 31 and 62. A fixed plane length of 32 would put bone 30's last
  // column elsewhere.
  PackBoneMatrices(vdk::GuestPtr<PoseBone>(kPose), 95, vdk::GuestPtr<ConstantRegister>(kPlanes));
  // 31 bones, planes 31 registers long: bone 30's column 2 at register 62 + 30, the next word free.
  EXPECT_EQ(ReadFloat(kPlanes + 16 * (62 + 30) + 12), TestBone(30).m[3][2]);
  EXPECT_EQ(ReadU32(kPlanes + 16 * 93), 0xA5A5A5A5u);
  for (uint32_t i = 0; i < 400; ++i)
    PlantU32(kPlanes + 4 * i, 0xA5A5A5A5);
  // 2 / 3 is 0 bones, so even the first register must keep its fill. The fill is renewed
  // beforehand because the first call overwrote it.
  PackBoneMatrices(vdk::GuestPtr<PoseBone>(kPose), 2, vdk::GuestPtr<ConstantRegister>(kPlanes));
  EXPECT_EQ(ReadU32(kPlanes), 0xA5A5A5A5u);
}

TEST_F(SkinningPalette, BoneColumnsGoStrideRegistersApart) {
  // The matrix is planted without the 8-byte offset of a bone record, since this function takes
  // the matrix itself. Bone 3's columns then land in registers 3, 35 and 67, with the row as the
  // component.
  PlantMatrix(kPose, TestBone(3));
  StoreBoneColumns(vdk::GuestPtr<ConstantRegister>(kPlanes + 16 * 3), 32,
                   vdk::GuestPtr<ConstantMatrix>(kPose));
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_EQ(ReadFloat(kPlanes + 16 * (32 * c + 3) + 4 * r), TestBone(3).m[r][c]);
}

// ---- Processor skinning

class ProcessorSkinning : public SkinningTest {
 protected:
  // The host array and the guest palette are filled with the same matrices, so HostSkin and the
  // guest code start from identical inputs.
  void SetUp() override {
    SkinningTest::SetUp();
    for (int b = 0; b < 32; ++b) {
      bones_[b] = TestBone(b);
      PlantMatrix(kPalette + 64 * b, bones_[b]);
    }
  }
  // One 72-byte vertex at kCopy + 72 i: position, weights at +32, indices at +48.
  void PlantVertex(uint32_t i, const HostPoint& p, const float w[4], const uint16_t b[4]) {
    // The weights take bytes 32 to 47 and the indices bytes 48 to 55. The rest of the vertex is
    // left unplanted, as skinning is not given its address.
    const uint32_t v = kCopy + 72 * i;
    PlantPoint(v, p);
    for (int k = 0; k < 4; ++k) {
      PlantFloat(v + 32 + 4 * k, w[k]);
      PlantU16(v + 48 + 2 * k, b[k]);
    }
  }
  void Skin(uint32_t count) {
    // Source, weights and indices are three streams through the same 72-byte vertices, differing
    // only in their start. The output is tightly packed at 12 bytes per position.
    SkinPositions(kPositions, 12, kCopy, 72, kCopy + 32, 72, kCopy + 48, 72,
                  vdk::GuestPtr<BoneMatrices>(kPalette), count);
  }
  // A test that replants a bone in guest memory leaves this copy stale, and must then write its
  // expected values out instead of calling HostSkin with it.
  HostMatrix bones_[32];
};

struct SkinCase {
  const char* name;
  float w[4];
  uint16_t b[4];
};

TEST_F(ProcessorSkinning, CasesMatchTheHostBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The weights are taken in order until one is not above zero or an index is 32 or more; what is
  // left of 1 goes to the untransformed position. So 0.5 and 0.25 leave a quarter of the source,
  // and a NaN or zero first weight leaves all of it. With 0.7, 0.6 and 0.2 the remainder falls
  // below zero after the second bone, and the third is not added. Index 32 in the first slot also
  // drops the valid bone behind it.
  const SkinCase cases[] = {
      {"first bone only", {1.0f, 0.0f, 0.0f, 0.0f}, {2, 9, 0, 0}},
      {"halves", {0.5f, 0.5f, 0.0f, 0.0f}, {1, 4, 0, 0}},
      {"half quarter rest", {0.5f, 0.25f, 0.0f, 0.0f}, {6, 7, 0, 0}},
      {"sum above one", {0.7f, 0.6f, 0.2f, 0.0f}, {1, 2, 3, 0}},
      {"quarter on bone 3", {0.25f, 0.0f, 0.0f, 0.0f}, {3, 0, 0, 0}},
      {"first weight zero", {0.0f, 1.0f, 0.0f, 0.0f}, {5, 5, 0, 0}},
      {"nan weight", {nan, 1.0f, 0.0f, 0.0f}, {5, 5, 0, 0}},
      {"negative weight ends", {0.3f, -0.1f, 0.5f, 0.0f}, {8, 9, 10, 0}},
      {"four bones", {0.1f, 0.2f, 0.3f, 0.4f}, {31, 0, 17, 12}},
      {"0xFFFF index", {0.6f, 0.4f, 0.0f, 0.0f}, {4, 0xFFFF, 0, 0}},
      {"index 32", {0.6f, 0.4f, 0.0f, 0.0f}, {32, 1, 0, 0}},
  };
  const HostPoint p{1.25f, -3.5f, 7.0f};
  for (size_t i = 0; i < std::size(cases); ++i)
    PlantVertex(static_cast<uint32_t>(i), p, cases[i].w, cases[i].b);
  // All cases go through one call, so a remainder or sum carried over from one vertex to the next
  // would show in the following case.
  Skin(static_cast<uint32_t>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ExpectPointBits(kPositions + 12 * static_cast<uint32_t>(i),
                    HostSkin(p, cases[i].w, cases[i].b, bones_));
  }
}

// The expected numbers are written out and exact in single precision, so this test does not depend
// on HostSkin having the rule right.
TEST_F(ProcessorSkinning, SpecialCasesByHand) {
  const float zero_w[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const uint16_t b0[4] = {0, 0, 0, 0};
  PlantVertex(0, {1.0f, 2.0f, 3.0f}, zero_w, b0);
  // A bone that only translates: weights 0.5 / 0.5 with translations (2, 0, 0) and (0, 4, 0).
  HostMatrix t1{}, t2{};
  for (int k = 0; k < 4; ++k)
    t1.m[k][k] = t2.m[k][k] = 1.0f;
  t1.m[3][0] = 2.0f;
  t2.m[3][1] = 4.0f;
  PlantMatrix(kPalette + 64 * 1, t1);
  PlantMatrix(kPalette + 64 * 2, t2);
  // The halves sum to exactly 1, so no remainder of the source is added: x is 0.5 x 3 + 0.5 x 1 =
  // 2 and y is 0.5 x 2 + 0.5 x 6 = 4.
  const float halves[4] = {0.5f, 0.5f, 0.0f, 0.0f};
  const uint16_t b12[4] = {1, 2, 0, 0};
  PlantVertex(1, {1.0f, 2.0f, 3.0f}, halves, b12);
  Skin(2);
  EXPECT_EQ(ReadFloat(kPositions), 1.0f);  // unchanged: the whole source position once
  EXPECT_EQ(ReadFloat(kPositions + 4), 2.0f);
  EXPECT_EQ(ReadFloat(kPositions + 8), 3.0f);
  EXPECT_EQ(ReadFloat(kPositions + 12), 2.0f);  // (3, 2, 3) and (1, 6, 3) averaged
  EXPECT_EQ(ReadFloat(kPositions + 16), 4.0f);
  EXPECT_EQ(ReadFloat(kPositions + 20), 3.0f);
}

TEST_F(ProcessorSkinning, ManyVerticesMatchTheHost) {
  // The fixed seed makes each run use the same vertices, so a failing index can be reproduced. The
  // unsigned product wraps by definition, and the result lies in [0, 1).
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 214013u + 2531011u;
    return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
  };
  std::vector<HostPoint> points;
  std::vector<std::array<float, 4>> weights;
  std::vector<std::array<uint16_t, 4>> indices;
  for (uint32_t i = 0; i < 500; ++i) {
    points.push_back({next() * 10 - 5, next() * 10 - 5, next() * 10 - 5});
    // The four upper limits add up to 1.875, so a vertex's weights can sum to less than one,
    // leaving a remainder, or to more, ending early.
    std::array<float, 4> w{next(), next() * 0.5f, next() * 0.25f, next() * 0.125f};
    std::array<uint16_t, 4> b{};
    // Since next() stays below 1, the index stays within 0 to 31; out-of-range indices are left to
    // the named cases.
    for (auto& x : b)
      x = static_cast<uint16_t>(next() * 32);
    weights.push_back(w);
    indices.push_back(b);
    PlantVertex(i, points[i], w.data(), b.data());
  }
  Skin(500);
  for (uint32_t i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    ExpectPointBits(kPositions + 12 * i,
                    HostSkin(points[i], weights[i].data(), indices[i].data(), bones_));
  }
}

TEST_F(ProcessorSkinning, CountZeroWritesNothing) {
  PlantU32(kPositions, 0xDEADBEEF);
  Skin(0);
  EXPECT_EQ(ReadU32(kPositions), 0xDEADBEEFu);
}

TEST_F(ProcessorSkinning, SinglePositionForm) {
  const float w[4] = {0.5f, 0.25f, 0.0f, 0.0f};
  const uint16_t b[4] = {3, 4, 0, 0};
  PlantVertex(0, {0.5f, 1.5f, -2.0f}, w, b);
  // This form takes the addresses of one vertex's parts directly, without strides or a count. The
  // weights leave 0.25 on the source position, so the remainder step is covered too.
  SkinPosition(kOut, kCopy, kCopy + 32, kCopy + 48, vdk::GuestPtr<BoneMatrices>(kPalette));
  ExpectPointBits(kOut, HostSkin({0.5f, 1.5f, -2.0f}, w, b, bones_));
}

// ---- The mesh gate (literal SkinnedMesh offsets)

class SkinnedMeshGate : public ProcessorSkinning {
 protected:
  static constexpr uint32_t kVertices = 4;
  void SetUp() override {
    ProcessorSkinning::SetUp();
    const float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const uint16_t b[4] = {1, 0, 0, 0};
    for (uint32_t i = 0; i < kVertices; ++i)
      PlantVertex(i, {1.0f * i, 2.0f, 3.0f}, w, b);
    PlantU32(kMesh + 32, 0x3);  // described: mesh, processor skinning
    PlantU32(kMesh + 36, 0x3);  // state: buffers, processor skinning buffers
    PlantU32(kMesh + 48, kVertices);
    PlantU32(kMesh + 84, kCopy);
    PlantU32(kMesh + 88, kPositions);
    PlantU32(kMesh + 92, 72);
    // Four pairs of address and stride, from +100: source, weights, indices, output. The refusal
    // cases change one of these words at a time, so their offsets depend on this order.
    const uint32_t streams[8] = {kCopy, 72, kCopy + 32, 72, kCopy + 48, 72, kPositions, 12};
    for (int k = 0; k < 8; ++k)
      PlantU32(kMesh + 100 + 4 * k, streams[k]);
    // Filling the output lets a test tell a refused mesh from a skinned one.
    for (uint32_t i = 0; i < 3 * kVertices; ++i)
      PlantU32(kPositions + 4 * i, 0xDEADBEEF);
  }
  void Apply() {
    ApplyCpuSkinning(vdk::GuestPtr<SkinnedMesh>(kMesh), vdk::GuestPtr<BoneMatrices>(kPalette));
  }
  bool Written() { return ReadU32(kPositions) != 0xDEADBEEFu; }
};

TEST_F(SkinnedMeshGate, SkinsAWellFormedMesh) {
  Apply();
  const float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  const uint16_t b[4] = {1, 0, 0, 0};
  for (uint32_t i = 0; i < kVertices; ++i)
    ExpectPointBits(kPositions + 12 * i, HostSkin({1.0f * i, 2.0f, 3.0f}, w, b, bones_));
}

struct GateCase {
  const char* name;
  uint32_t offset;
  uint32_t value;
};

TEST_F(SkinnedMeshGate, RefusesWhatDoesNotFitItsBlocks) {
  // The copy is 4 x 72 = 288 bytes and the positions 4 x 12 = 48. A source stride of 96 puts the
  // last vertex at byte 288, and an output stride of 16 puts it at byte 48, each just past its
  // block. 0xFFFFFFB8 is -72 as a signed word. The huge values target 32-bit products: 0x20000000
  // x 72 wraps to 0, and so does 4 x 0x40000000, so a check made in 32 bits could take them for
  // small sizes.
  const GateCase cases[] = {
      {"no processor description", 32, 0x1},
      {"no processor buffers", 36, 0x1},
      {"loaded vertex below 72 bytes", 92, 71},
      {"negative vertex size", 92, 0xFFFFFFB8},
      {"source before the copy", 100, kCopy - 4},
      {"source stride past the copy", 104, 96},
      {"weights past the copy", 108, kCopy + 72 * 3 + 60},
      {"index stride huge", 120, 0x40000000},
      {"output past the positions", 128, 16},
      {"output in the copy", 124, kCopy},
      {"vertex count beyond the blocks", 48, 0x20000000},
      {"no copy", 84, 0},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One word is changed per case and put back afterwards, so each refusal has a single cause.
    const uint32_t kept = ReadU32(kMesh + c.offset);
    PlantU32(kMesh + c.offset, c.value);
    Apply();
    EXPECT_FALSE(Written());
    PlantU32(kMesh + c.offset, kept);
    // The sentinel is planted again so that a case that did write cannot make the next one fail as
    // well.
    PlantU32(kPositions, 0xDEADBEEF);
  }
}

// ---- Welding (literal offsets: index record +12, +16, +24; geometry +0, +4, attachments +16,
// +20, +38; skin +0 influence lists, +8 their count; list +0 entries, +6 count)

class SkinnedVertexWelding : public SkinningTest {
 protected:
  static constexpr uint32_t kIndexRecord = 0x38000000;
  static constexpr uint32_t kPosIdx = 0x38000100, kTexIdx = 0x38000200, kTex = 0x38000300;
  static constexpr uint32_t kGeometry = 0x38000400, kPosArr = 0x38000500, kNormArr = 0x38000600;
  static constexpr uint32_t kKinds = 0x38000700, kEntries = 0x38000710, kSkin = 0x38000720;
  static constexpr uint32_t kLists = 0x38000800, kInfl = 0x38000900;
  static constexpr uint32_t kVerts = 0x38010000, kRemap = 0x38020000, kPairs = 0x38030000;
  static constexpr uint32_t kCount = 0x38040000, kTriangles = 0x38040004;

  void SetUp() override {
    SkinningTest::SetUp();
    PlantU32(kIndexRecord + 12, kPosIdx);
    PlantU32(kIndexRecord + 16, kTexIdx);
    PlantU32(kIndexRecord + 24, kTex);
    PlantU32(kGeometry + 0, kPosArr);
    PlantU32(kGeometry + 4, kNormArr);
    // Positions count from 100, normals from 200 and texture coordinates from 300, so a value
    // shows both its stream and its index: 103 is the x of position 1.
    for (uint32_t i = 0; i < 8 * 3; ++i) {
      PlantFloat(kPosArr + 4 * i, 100.0f + i);
      PlantFloat(kNormArr + 4 * i, 200.0f + i);
    }
    for (uint32_t i = 0; i < 8 * 2; ++i)
      PlantFloat(kTex + 4 * i, 300.0f + i);
    // Two triangles: corners (p, t) = (0,0) (1,1) (2,2) and (2,2) (1,3) (0,0).
    const uint16_t p[6] = {0, 1, 2, 2, 1, 0}, t[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
      PlantU16(kPosIdx + 2 * i, p[i]);
      PlantU16(kTexIdx + 2 * i, t[i]);
    }
    // The count is in triangles, so two of them cover the six corners planted above.
    PlantU32(kTriangles, 2);
  }
  // Tests that need a skin call this before Build. The argument is the number of influence lists
  // the skin claims, which may be smaller than the number planted.
  void AttachSkin(uint16_t positions) {
    PlantU32(kGeometry + 16, kKinds);
    PlantU32(kGeometry + 20, kEntries);
    PlantU16(kGeometry + 38, 1);
    PlantU16(kKinds, 13);
    PlantU32(kEntries, kSkin);
    PlantU32(kSkin, kLists);
    PlantU16(kSkin + 8, positions);
  }
  void PlantList(uint32_t position, uint8_t count,
                 std::initializer_list<std::pair<uint16_t, uint8_t>> entries) {
    const uint32_t list = kLists + 8 * position;
    // Lists are 64 bytes apart, room for 16 entries of 4 bytes: a 16-bit weight, then the bone
    // number in the third byte.
    const uint32_t first = kInfl + 64 * position;
    PlantU32(list, first);
    PlantU8(list + 6, count);
    uint32_t k = 0;
    for (auto [weight, bone] : entries) {
      PlantU16(first + 4 * k, weight);
      PlantU8(first + 4 * k + 2, bone);
      ++k;
    }
  }
  void Build() {
    BuildSkinnedVertices(vdk::GuestPtr<SkinnedVertex>(kVerts), vdk::GuestPtr<vdk::be_u16>(kRemap),
                         vdk::GuestPtr<CornerIndexPair>(kPairs), vdk::GuestPtr<vdk::be_u32>(kCount),
                         vdk::GuestPtr<vdk::be_u32>(kTriangles),
                         vdk::GuestPtr<TriangleIndexRecord>(kIndexRecord), kGeometry);
  }
};

TEST_F(SkinnedVertexWelding, OneVertexPerDistinctPair) {
  Build();
  EXPECT_EQ(ReadU32(kCount), 4u);
  // Vertices are numbered in order of first appearance. Corner 3 repeats (2,2) and reuses vertex
  // 2, corner 4 has position 1 again but with texture index 3 and so opens vertex 3, and corner 5
  // returns to vertex 0.
  const uint16_t remap[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ReadU16(kRemap + 2 * i), remap[i]) << i;
  // Vertex 3 is (position 1, tex 3).
  EXPECT_EQ(ReadU32(kPairs + 24), 1u);
  EXPECT_EQ(ReadU32(kPairs + 28), 3u);
  EXPECT_EQ(ReadFloat(kVerts + 72 * 3 + 0), 103.0f);
  // The normal follows the position index: vertex 3 takes normal 1, although its texture index is
  // 3.
  EXPECT_EQ(ReadFloat(kVerts + 72 * 3 + 12), 203.0f);
  EXPECT_EQ(ReadFloat(kVerts + 72 * 3 + 24), 306.0f);
  EXPECT_EQ(ReadFloat(kVerts + 72 * 3 + 28), 307.0f);
  // Without a skin: no influences.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(ReadFloat(kVerts + 72 * 3 + 32 + 4 * k), 0.0f);
    EXPECT_EQ(ReadU16(kVerts + 72 * 3 + 48 + 2 * k), 0u);
    EXPECT_EQ(ReadFloat(kVerts + 72 * 3 + 56 + 4 * k), 0.0f);
  }
}

TEST_F(SkinnedVertexWelding, FindIndexPairReportsTheFirstMatchOrTheCount) {
  Build();
  vdk::guest::StackLocal<vdk::be_u32> found;
  EXPECT_EQ(FindIndexPair(found.ptr(), 2, 2, 4, vdk::GuestPtr<CornerIndexPair>(kPairs)), 1u);
  EXPECT_EQ(*found, 2u);
  // Pair (2,3) shares only its position with a stored pair, and both halves must match. The search
  // then returns 0 and leaves the count, 4, as the index.
  EXPECT_EQ(FindIndexPair(found.ptr(), 2, 3, 4, vdk::GuestPtr<CornerIndexPair>(kPairs)), 0u);
  EXPECT_EQ(*found, 4u);
}

TEST_F(SkinnedVertexWelding, InfluencesFromTheSkin) {
  AttachSkin(3);
  // Six influences: the first four taken. 65535 is a full weight.
  PlantList(0, 6, {{65535, 1}, {32768, 2}, {0, 3}, {1, 32}, {7, 5}, {9, 6}});
  PlantList(1, 0, {});
  // Bone number 0 (would be 0xFFFF) and 33 stay out of the palette: no influence.
  PlantList(2, 3, {{100, 0}, {200, 33}, {300, 4}});
  Build();
  const uint32_t v0 = kVerts, v1 = kVerts + 72, v2 = kVerts + 144;
  // The expected value is a product with the rounded reciprocal, as dividing by 65535 could round
  // differently in the last bit.
  EXPECT_EQ(ReadFloat(v0 + 32), 65535.0f * (1.0f / 65535.0f));
  EXPECT_EQ(ReadFloat(v0 + 36), 32768.0f * (1.0f / 65535.0f));
  EXPECT_EQ(ReadFloat(v0 + 44), 1.0f * (1.0f / 65535.0f));
  // Stored bone numbers start at 1 and palette indices at 0, so 1, 2, 3 and 32 become 0, 1, 2 and
  // 31. The third entry keeps its slot and index although its weight is 0.
  const uint16_t i0[4] = {0, 1, 2, 31};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(ReadU16(v0 + 48 + 2 * k), i0[k]);
  for (int k = 0; k < 4; ++k)  // the fifth and sixth entries reach nothing past the indices
    EXPECT_EQ(ReadFloat(v0 + 56 + 4 * k), 0.0f) << k;
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(ReadFloat(v1 + 32 + 4 * k), 0.0f);
  EXPECT_EQ(ReadFloat(v2 + 32), 0.0f);
  EXPECT_EQ(ReadU16(v2 + 48), 0u);
  EXPECT_EQ(ReadU16(v2 + 50), 0u);
  // The two rejected entries leave their slots empty and the third stays in slot 2, so later
  // influences do not move up. Bone number 4 becomes index 3.
  EXPECT_EQ(ReadFloat(v2 + 40), 300.0f * (1.0f / 65535.0f));
  EXPECT_EQ(ReadU16(v2 + 52), 3u);
}

TEST_F(SkinnedVertexWelding, PositionsPastTheSkinGetNoInfluences) {
  AttachSkin(1);
  PlantList(0, 1, {{65535, 2}});
  // The list for position 1 is well formed but lies beyond the skin's count of one, so only that
  // count can keep it from being used.
  PlantList(1, 1, {{65535, 2}});
  Build();
  EXPECT_EQ(ReadU16(kVerts + 48), 1u);
  EXPECT_EQ(ReadFloat(kVerts + 72 + 32), 0.0f);
}

TEST_F(SkinnedVertexWelding, NoTrianglesNoVertices) {
  PlantU32(kTriangles, 0);
  // The count starts at 77, so the test passes only if the call writes 0 rather than leaving the
  // word alone.
  PlantU32(kCount, 77);
  Build();
  EXPECT_EQ(ReadU32(kCount), 0u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
