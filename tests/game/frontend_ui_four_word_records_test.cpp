// The four-word records' accessors by position, the zeroed record, and the geometry record's two
// bounding spheres built by the collision primitives on a planted model: direct and indirect
// level tables, vertex offsets, with and without a collision mesh, and hostile words.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_blend_api.h"
#include "frontend/ui/four_word_records_api.h"
#include "frontend/ui/ui_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace ui = frontend::ui;

// The planted model: record, level table (keys, values), offset list, mesh with its vertices, the
// clone the copy double makes, a parser entry and its collision mesh, and the allocator's blocks.
constexpr uint32_t kRegion = 0x40000000;
// Four words: the level table's address, the parser entry's address, the visual sphere's address
// and the collision sphere's address. The build routine reads the first two and fills in the last
// two.
constexpr uint32_t kRecord = 0x40000000;
constexpr uint32_t kTable = 0x40000100;
constexpr uint32_t kKeys = 0x40000140;
constexpr uint32_t kValues = 0x40000150;
constexpr uint32_t kList = 0x40000180;
constexpr uint32_t kMesh = 0x40000200;
constexpr uint32_t kVertices = 0x40000300;
// The clone has its own header and vertex addresses, so a displaced vertex shows up here while the
// level's mesh can be checked for staying as planted.
constexpr uint32_t kClone = 0x40000400;
constexpr uint32_t kCloneVertices = 0x40000500;
constexpr uint32_t kEntry = 0x40000600;
constexpr uint32_t kCollisionMesh = 0x40000700;
constexpr uint32_t kPoints = 0x40000800;
constexpr uint32_t kOffsets = 0x40000900;
// Blocks are handed out 0x10 apart, exactly the 16 bytes of one sphere, so the second allocation
// of a test lies at kBlocks + 0x10. A larger request would overlap the next block.
constexpr uint32_t kBlocks = 0x40001000;
// Lies far past the 0x4000 bytes SetUp commits at kRegion, so a pointer with this value stands for
// one that cannot be read.
constexpr uint32_t kUncommitted = 0x50000000;

constexpr uint32_t kSentinel = 0x3F800000;  // 1.0: an offset added to it shows

struct Vec {
  float x, y, z;
};

// SetUp plants a complete direct case: one table entry naming a three-vertex mesh, and no parser
// entry in the record. Each test then changes only the words it is about. The doubles for
// allocation, cloning and freeing log to calls_, so tests check the order of these calls as well
// as the resulting spheres.
class FourWordRecordsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kRegion, 0x4000);
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);  // the image's one, zero and half
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      calls_.push_back("alloc " + std::to_string(size) + " " + std::to_string(channel));
      const uint32_t block = kBlocks + 0x10 * blocks_++;
      // Fresh blocks hold junk, so a zero or a sphere value found there later must have been
      // written by the routine under test.
      for (uint32_t i = 0; i < size; i += 4)
        PlantU32(block + i, 0xEEEEEEEE);
      return block;
    });
    // The clone: the mesh's header and vertices copied to their own place.
    RegisterDouble(engine::scene::kCopyDynamicMesh, [this](uint32_t source) {
      calls_.push_back("clone " + Hex(source));
      PlantBytes(kClone, ReadBytes(source, 92));
      // The copied header still points at the source's vertices. Without this repointing, offsets
      // applied to the clone would move the level's own mesh.
      PlantU32(kClone, kCloneVertices);
      const uint32_t count = ReadU16(source + 36);
      PlantBytes(kCloneVertices, ReadBytes(ReadU32(source), 12 * count));
      return clone_result_;
    });
    RegisterDouble(engine::scene::kFreeDynamicMesh, [this](engine::scene::U32Cell cell) {
      // The routine passes the address of a cell holding the mesh pointer, not the pointer itself.
      // The value is logged before the cell is cleared, or the log would show 0.
      calls_.push_back("free " + Hex(ReadU32(cell.address())));
      PlantU32(cell.address(), 0);
    });

    PlantU32(kRecord, kTable);
    PlantU32(kRecord + 4, 0);
    // Recognisable marks in the two sphere words: a test can tell a word that was left alone from
    // one that was set to 0 or to a block address.
    PlantU32(kRecord + 8, 0xAAAA0008);
    PlantU32(kRecord + 12, 0xAAAA000C);
    PlantTable(/*count=*/1, /*indirect=*/0, kMesh);
    PlantMesh(kMesh, kVertices, {{0, 0, 0}, {2, 0, 0}, {1, 0, 4}});
    // Three vertices of 12 bytes end at +36, so this is the x of a fourth vertex that does not
    // exist. The clone double copies only 36 bytes, which leaves the clone's own mark below
    // intact.
    PlantU32(kVertices + 36, kSentinel);
    PlantU32(kCloneVertices + 36, kSentinel);
    // The parser entry's fourth word is the collision mesh; its third word the points.
    PlantU32(kEntry + 12, kCollisionMesh);
    PlantU16(kCollisionMesh + 0, 2);  // vertices
    PlantU16(kCollisionMesh + 2, 0);  // parts
    PlantU32(kCollisionMesh + 8, kPoints);
    PlantVec(kPoints, {1, 1, 1});
    PlantVec(kPoints + 12, {1, 1, -3});
  }

  static std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
  }
  void PlantVec(uint32_t at, Vec v) {
    PlantFloat(at, v.x);
    PlantFloat(at + 4, v.y);
    PlantFloat(at + 8, v.z);
  }
  // Writes one key and one value whatever the count says. With indirect 0 the value is a mesh
  // address; with a nonzero flag the tests pass the offset list's address instead.
  void PlantTable(uint16_t count, uint16_t indirect, uint32_t value) {
    PlantU32(kTable, 0);
    PlantU16(kTable + 4, count);
    PlantU16(kTable + 6, indirect);
    PlantU32(kTable + 8, kKeys);
    PlantU32(kTable + 12, kValues);
    PlantU32(kTable + 16, 0);
    PlantU32(kTable + 20, 0);
    PlantFloat(kKeys, 10.0f);
    PlantU32(kValues, value);
  }
  // A mesh is a 92-byte header with the vertex array's address at +0 and a 16-bit vertex count at
  // +36; the vertices are packed triples of floats.
  void PlantMesh(uint32_t mesh, uint32_t vertices, std::vector<Vec> points) {
    for (uint32_t i = 0; i < 92; i += 4)
      PlantU32(mesh + i, 0);
    PlantU32(mesh + 0, vertices);
    PlantU16(mesh + 36, static_cast<uint16_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
      PlantVec(vertices + 12 * i, points[i]);
  }
  // The offset list an indirect table's entry 0 points at: its mesh word, then the offsets.
  void PlantOffsets(std::vector<std::pair<uint16_t, Vec>> offsets) {
    PlantU32(kList, kMesh);
    PlantU32(kList + 4, static_cast<uint32_t>(offsets.size()));
    PlantU32(kList + 8, kOffsets);
    for (size_t i = 0; i < offsets.size(); ++i) {
      // Each offset takes 16 bytes: a 16-bit vertex index, two unused bytes, then x, y and z from
      // +4.
      const uint32_t at = kOffsets + 16 * i;
      PlantU16(at, offsets[i].first);
      PlantU16(at + 2, 0xFFFF);  // not read
      PlantVec(at + 4, offsets[i].second);
    }
  }
  // A sphere is four floats, the centre and then the radius. Exact comparison works because the
  // planted points give values such as 1.5 and 2.5 that a float holds without rounding.
  void ExpectSphere(uint32_t sphere, Vec centre, float radius) {
    EXPECT_EQ(ReadFloat(sphere), centre.x) << Hex(sphere);
    EXPECT_EQ(ReadFloat(sphere + 4), centre.y) << Hex(sphere);
    EXPECT_EQ(ReadFloat(sphere + 8), centre.z) << Hex(sphere);
    EXPECT_EQ(ReadFloat(sphere + 12), radius) << Hex(sphere);
  }
  void ExpectVec(uint32_t at, Vec v) {
    EXPECT_EQ(ReadFloat(at), v.x) << Hex(at);
    EXPECT_EQ(ReadFloat(at + 4), v.y) << Hex(at);
    EXPECT_EQ(ReadFloat(at + 8), v.z) << Hex(at);
  }

  std::vector<std::string> calls_;
  uint32_t blocks_ = 0;
  // Set to 0 to act out a failed clone. The double still logs the call and copies the bytes, but
  // the routine gets no mesh back.
  uint32_t clone_result_ = kClone;
};

TEST_F(FourWordRecordsTest, TheAccessorsReadAndWriteTheWordsByPosition) {
  PlantU32(kRecord, 0x11111111);
  PlantU32(kRecord + 4, 0x22222222);
  PlantU32(kRecord + 8, 0x33333333);
  PlantU32(kRecord + 12, 0x44444444);
  EXPECT_EQ(ui::kReadFirstWord(kRecord), 0x11111111u);
  EXPECT_EQ(ui::kReadSecondWord(kRecord), 0x22222222u);
  EXPECT_EQ(ui::kReadThirdWord(kRecord), 0x33333333u);
  EXPECT_EQ(ui::kReadFourthWord(kRecord), 0x44444444u);
  // The two sphere getters answer the same words as the third and fourth readers: they return the
  // sphere's address, not its contents.
  EXPECT_EQ(ui::kGetModelVisualSphere(kRecord), 0x33333333u);
  EXPECT_EQ(ui::kGetModelCollisionSphere(kRecord), 0x44444444u);

  struct Case {
    const char* name;
    // A plain function pointer, so that captureless lambdas can bring the different writers under
    // one signature.
    void (*write)(uint32_t record, uint32_t word);
    uint32_t after[4];
  };
  const Case cases[] = {
      {"second",
       [](uint32_t r, uint32_t w) { ui::WriteSecondWord(r, w); },
       {0x11111111, 0xCAFE0001, 0x33333333, 0x44444444}},
      {"third",
       [](uint32_t r, uint32_t w) { ui::kWriteThirdWord(r, w); },
       {0x11111111, 0x22222222, 0xCAFE0001, 0x44444444}},
      {"fourth",
       [](uint32_t r, uint32_t w) { ui::kWriteFourthWord(r, w); },
       {0x11111111, 0x22222222, 0x33333333, 0xCAFE0001}},
  };
  for (const Case& c : cases) {
    // All four words are planted again for each case, so a word changed by the previous writer
    // cannot hide or fake a stray write.
    PlantU32(kRecord, 0x11111111);
    PlantU32(kRecord + 4, 0x22222222);
    PlantU32(kRecord + 8, 0x33333333);
    PlantU32(kRecord + 12, 0x44444444);
    c.write(kRecord, 0xCAFE0001);
    for (uint32_t w = 0; w < 4; ++w)
      EXPECT_EQ(ReadU32(kRecord + 4 * w), c.after[w]) << c.name;
  }
}

TEST_F(FourWordRecordsTest, AllocatedRecordsStartAsFourZeroWords) {
  const uint32_t record = ui::AllocQuadWordRecord();
  EXPECT_EQ(record, kBlocks);
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0"}));
  // The allocator double filled the block with 0xEE bytes, so these zeros come from
  // AllocQuadWordRecord itself.
  for (uint32_t w = 0; w < 4; ++w)
    EXPECT_EQ(ReadU32(record + 4 * w), 0u) << w;
  EXPECT_EQ(ui::kReadThirdWord(record), 0u);
}

TEST_F(FourWordRecordsTest, TheEmptyRoutineDoesNothing) {
  const std::vector<uint8_t> before = ReadBytes(kRecord, 16);
  ui::DoNothing(kRecord);
  EXPECT_EQ(ReadBytes(kRecord, 16), before);
}

TEST_F(FourWordRecordsTest, ADirectTableUsesTheMeshUnchangedAndClonesNothing) {
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0"}));
  // The sphere starts at the first vertex with radius 0 and grows for each point outside it: the
  // new radius is (r + d) / 2 and the centre moves by k = (d - r) / 2d towards the point. For
  // (1,0,4), r = 1 and d = 4 give radius 2.5 and k = 0.375, so z becomes 4 x 0.375 = 1.5.
  EXPECT_EQ(ReadU32(kRecord + 8), kBlocks);
  // From (0,0,0): (2,0,0) gives centre (1,0,0) radius 1; (1,0,4) at 4 gives k = 0.375.
  ExpectSphere(kBlocks, {1, 0, 1.5f}, 2.5f);
  EXPECT_EQ(ReadU32(kRecord + 12), 0xAAAA000Cu);  // no second word: the fourth is kept
}

TEST_F(FourWordRecordsTest, TheCollisionMeshGetsTheFourthWordsSphere) {
  PlantU32(kRecord + 4, kEntry);
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0", "alloc 16 0"}));
  EXPECT_EQ(ReadU32(kRecord + 8), kBlocks);
  EXPECT_EQ(ReadU32(kRecord + 12), kBlocks + 0x10);
  ExpectSphere(kBlocks, {1, 0, 1.5f}, 2.5f);
  // Started at its own first point with radius 0, not at the visual sphere.
  ExpectSphere(kBlocks + 0x10, {1, 1, -1}, 2.0f);
}

TEST_F(FourWordRecordsTest, AnEntryWithoutACollisionMeshKeepsTheFourthWord) {
  PlantU32(kRecord + 4, kEntry);
  // The second word is still set, so the routine gets as far as the entry and finds a null mesh
  // there. No second block is allocated.
  PlantU32(kEntry + 12, 0);
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0"}));
  EXPECT_EQ(ReadU32(kRecord + 12), 0xAAAA000Cu);
}

TEST_F(FourWordRecordsTest, AnIndirectTableShapesTheSphereOnACloneAndReleasesIt) {
  PlantTable(1, 1, kList);
  // Vertex 1 named twice: the offsets add up. Vertex 3 lies past the three vertices: skipped.
  PlantOffsets({{1, {1, 0, 0}}, {1, {1, 0, 0}}, {3, {100, 0, 0}}, {2, {1, 0, 0}}});
  PlantU32(kRecord + 4, kEntry);
  ui::kBuildGeometryBoundingSpheres(kRecord);
  // The visual sphere's block is taken before the clone is made, and the clone is released last,
  // after the collision sphere's block has been allocated.
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0", "clone 40000200", "alloc 16 0",
                                              "free 40000400"}));
  ExpectVec(kCloneVertices, {0, 0, 0});
  // Vertex 1 starts at x = 2 and is moved by 1 twice, giving 4; vertex 2 goes from 1 to 2. The
  // free double clears only the pointer cell, so the clone's vertices can still be read here.
  ExpectVec(kCloneVertices + 12, {4, 0, 0});
  ExpectVec(kCloneVertices + 24, {2, 0, 4});
  // Index 3 equals the vertex count and is the first one out of range. Had it been applied, this
  // word would hold 101.0 instead of 1.0.
  EXPECT_EQ(ReadU32(kCloneVertices + 36), kSentinel);
  // (4,0,0) gives centre (2,0,0) radius 2; (2,0,4) at 4 gives k = 0.25.
  ExpectSphere(kBlocks, {2, 0, 1}, 3.0f);
  ExpectSphere(kBlocks + 0x10, {1, 1, -1}, 2.0f);
  // The level's own mesh is not changed.
  ExpectVec(kVertices + 12, {2, 0, 0});
  ExpectVec(kVertices + 24, {1, 0, 4});
}

TEST_F(FourWordRecordsTest, AnEmptyOffsetListMovesNoVertex) {
  PlantTable(1, 1, kList);
  PlantOffsets({});
  ui::kBuildGeometryBoundingSpheres(kRecord);
  // The clone depends on the table's flag, not on the number of offsets, so it is made and
  // released even when there is nothing to move.
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0", "clone 40000200", "free 40000400"}));
  ExpectSphere(kBlocks, {1, 0, 1.5f}, 2.5f);
}

TEST_F(FourWordRecordsTest, AnIndirectFlagOtherThanOneDisplacesNothing) {
  // The table's value is still the list's address, yet the sphere is the mesh's. A flag of 2
  // therefore still reaches the mesh through the list's first word; only the displacement and its
  // clone are left out.
  PlantTable(1, 2, kList);
  PlantOffsets({{1, {1, 0, 0}}});
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0"}));
  ExpectSphere(kBlocks, {1, 0, 1.5f}, 2.5f);
}

TEST_F(FourWordRecordsTest, WithoutRoomForACloneTheSphereIsTakenAroundTheMeshAsItIs) {
  PlantTable(1, 1, kList);
  PlantOffsets({{1, {1, 0, 0}}});
  clone_result_ = 0;
  ui::kBuildGeometryBoundingSpheres(kRecord);
  // No free is logged, because there is no clone to release. The offset is dropped rather than
  // applied to the level's own vertices, as the last check shows.
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0", "clone 40000200"}));
  ExpectSphere(kBlocks, {1, 0, 1.5f}, 2.5f);
  ExpectVec(kVertices + 12, {2, 0, 0});
}

TEST_F(FourWordRecordsTest, HostileWordsGiveAZeroSphereAndReadNothingOutside) {
  struct Case {
    const char* name;
    uint32_t table;       // the record's first word
    // Treated as signed: 0x8000 is -32768, which counts as no entries just as 0 does.
    uint16_t count;       // the table's count
    uint32_t values;      // the table's value array
    uint32_t list_count;  // the offset list's count (indirect cases)
    uint32_t entry;       // the record's second word
  };
  const Case cases[] = {
      {"no table", 0, 1, kValues, 0, 0},
      {"table outside memory", kUncommitted, 1, kValues, 0, 0},
      {"no entry", kTable, 0, kValues, 0, 0},
      {"negative count", kTable, 0x8000, kValues, 0, 0},
      {"values outside memory", kTable, 1, kUncommitted, 0, 0},
      {"entry outside memory", kTable, 0, kValues, 0, kUncommitted},
  };
  for (const Case& c : cases) {
    calls_.clear();
    // Starts the allocator again at kBlocks, so each case expects its sphere at the same address.
    blocks_ = 0;
    PlantU32(kBlocks, 0xEEEEEEEE);
    PlantU32(kRecord, c.table);
    PlantU32(kRecord + 4, c.entry);
    PlantU32(kRecord + 12, 0xAAAA000C);
    PlantTable(c.count, 0, kMesh);
    // Must follow PlantTable, which has just set this word to kValues.
    PlantU32(kTable + 12, c.values);
    ui::kBuildGeometryBoundingSpheres(kRecord);
    // Even with no usable mesh the third word receives a newly allocated sphere. It is written as
    // zeros over the block's junk, so readers find a point at the origin.
    EXPECT_EQ(ReadU32(kRecord + 8), kBlocks) << c.name;
    ExpectSphere(kBlocks, {0, 0, 0}, 0.0f);
    EXPECT_EQ(ReadU32(kRecord + 12), 0xAAAA000Cu) << c.name;
  }
}

TEST_F(FourWordRecordsTest, AnOffsetArrayOutsideMemoryDisplacesNothing) {
  PlantTable(1, 1, kList);
  PlantOffsets({{1, {1, 0, 0}}});
  // 0x10000000 entries of 16 bytes make exactly 2^32 bytes, which is 0 in 32-bit arithmetic. A
  // range check on a 32-bit size would see an empty array and let the count through.
  PlantU32(kList + 4, 0x10000000);  // 4 GB of offsets
  ui::kBuildGeometryBoundingSpheres(kRecord);
  ExpectSphere(kBlocks, {1, 0, 1.5f}, 2.5f);
  // The count is made valid again so that this second run fails on the array's address alone.
  PlantU32(kList + 4, 1);
  PlantU32(kList + 8, kUncommitted);
  calls_.clear();
  ui::kBuildGeometryBoundingSpheres(kRecord);
  // blocks_ is not reset between the runs, so the second sphere lands one block further on. The
  // clone is still made and released although no offset could be read.
  ExpectSphere(kBlocks + 0x10, {1, 0, 1.5f}, 2.5f);
  EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0", "clone 40000200", "free 40000400"}));
}

TEST_F(FourWordRecordsTest, ACollisionMeshWithoutReadablePointsKeepsTheFourthWord) {
  struct Case {
    const char* name;
    uint32_t mesh;    // the entry's fourth word
    uint32_t points;  // the collision mesh's point array
  };
  const Case cases[] = {
      {"mesh outside memory", kUncommitted, kPoints},
      {"no points", kCollisionMesh, 0},
      {"points outside memory", kCollisionMesh, kUncommitted},
  };
  for (const Case& c : cases) {
    calls_.clear();
    PlantU32(kRecord + 4, kEntry);
    PlantU32(kRecord + 12, 0xAAAA000C);
    PlantU32(kEntry + 12, c.mesh);
    PlantU32(kCollisionMesh + 8, c.points);
    ui::kBuildGeometryBoundingSpheres(kRecord);
    // A single allocation shows that the points are checked before a block is taken for the
    // collision sphere, so a rejected mesh leaves no unused block behind.
    EXPECT_EQ(calls_, (std::vector<std::string>{"alloc 16 0"})) << c.name;
    EXPECT_EQ(ReadU32(kRecord + 12), 0xAAAA000Cu) << c.name;
  }
}

}  // namespace
}  // namespace tavo::test
