// Ripple surfaces over forged data: surface lists whose links close a loop, mesh arrays and
// colour tables that memory does not hold, disturbances below the tracked point where the part
// has no colour, above the surface or past the last row, and grid words no build makes.
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/guest_memory.h>

#include "render_passes_ripple_fixture.h"

namespace tavo::test {
namespace {

class RippleHostileTest : public RippleFixture {
 protected:
  // Guest memory no test commits.
  static constexpr uint32_t kNowhere = 0x38400000;

  void SetUp() override {
    RippleFixture::SetUp();
    ASSERT_FALSE(vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), kNowhere, 1));
  }
  // The node addresses of a list, following its links n times from the head.
  std::vector<uint32_t> Nodes(uint32_t head, size_t n) {
    std::vector<uint32_t> nodes;
    for (uint32_t node = ReadU32(head); node != 0 && nodes.size() < n; node = ReadU32(node + 4))
      nodes.push_back(node);
    return nodes;
  }
  uint32_t Find(uint32_t head, uint32_t part) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x821EEBE8, head, part);
  }
  uint32_t FindByMesh(uint32_t head, uint32_t mesh) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x821EEC18, head, mesh);
  }
};

TEST_F(RippleHostileTest, ListsWhoseLinksCloseALoopAreWalkedOnce) {
  // The last of three nodes links back to node `to` (a node linking to itself when to = 2).
  for (const int to : {0, 1, 2}) {
    SCOPED_TRACE(to);
    uint32_t surfaces[3];
    for (uint32_t k = 0; k < 3; ++k) surfaces[k] = Create(PlantRectangle(k, 0, 0, 3, 1));
    const std::vector<uint32_t> nodes = Nodes(kSurfaces, 3);
    ASSERT_EQ(nodes.size(), 3u);
    PlantU32(nodes[2] + 4, nodes[to]);
    EXPECT_EQ(Find(kSurfaces, 0x1234), 0u);
    EXPECT_EQ(FindByMesh(kSurfaces, 0x1234), 0u);
    EXPECT_EQ(Find(kSurfaces, ReadU32(surfaces[2] + kPart)), surfaces[2]);
    PlantPoint(kPoint, 1, 0.5f);
    vdk::guest::Call<void(uint32_t, float)>(0x821EFB88, kPoint, 0.5f);
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t, float)>(0x821EFBF0, kPoint, 1, 0.5f),
              1u);
    vdk::guest::Call<void()>(0x821EED28);
    EXPECT_EQ(ReadU32(kParkedFlag), 1u);
    // A fourth surface goes after the third node, whose link no longer closes the loop.
    const uint32_t fourth = Create(PlantRectangle(3, 0, 0, 3, 1));
    const std::vector<uint32_t> after = Nodes(kSurfaces, 8);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(ReadU32(after[3]), fourth);
    // Closed again, and deleted: each surface and node freed once (the allocator double counts).
    PlantU32(after[3] + 4, after[to]);
    vdk::guest::Call<void(uint32_t)>(0x821F0BD0, kSurfaces);
    EXPECT_EQ(ReadU32(kSurfaces), 0u);
    EXPECT_TRUE(blocks_.empty()) << blocks_.size();
    PlantU32(kParkedFlag, 0);
  }
}

TEST_F(RippleHostileTest, AQueueWhoseLinksCloseALoopIsSteppedAndFreedOnce) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  const uint32_t s = Create(m);
  for (int k = 0; k < 3; ++k) vdk::guest::Call<void(uint32_t)>(0x821EEC90, m.part);
  const std::vector<uint32_t> nodes = Nodes(kQueue, 3);
  ASSERT_EQ(nodes.size(), 3u);
  PlantU32(nodes[2] + 4, nodes[1]);
  const size_t draws = Draws().size();
  vdk::guest::Call<void(uint32_t)>(0x821F0AA0, kMatrix);
  EXPECT_EQ(Draws().size(), draws + 3);
  EXPECT_EQ(ReadU8(s + kToggle), 1u) << "three step calls";
  EXPECT_EQ(ReadU32(kQueue), 0u);
  EXPECT_EQ(blocks_.size(), 2u + 1u) << "the two height buffers and the surface list's node";
}

TEST_F(RippleHostileTest, ANodeTheAllocatorRefusesAppendsNothing) {
  const Mesh m = PlantRectangle(0, 0, 0, 3, 1);
  const uint32_t s = Create(m);
  // Guest address 0, where a node of the refused block would be written, when memory holds it.
  const bool zero_page = vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), 0, 8);
  if (zero_page) PlantU32(0, 0x5A5A5A5A);
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  vdk::guest::Call<void(uint32_t)>(0x821EEC90, m.part);
  EXPECT_EQ(ReadU32(kQueue), 0u);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EEB60, kSurfaces, s);
  const uint32_t node = ReadU32(kSurfaces);
  EXPECT_EQ(ReadU32(node), s);
  EXPECT_EQ(ReadU32(node + 4), 0u) << "one node";
  if (zero_page) { EXPECT_EQ(ReadU32(0), 0x5A5A5A5Au); }
}

TEST_F(RippleHostileTest, MeshArraysAndColourTablesMemoryDoesNotHold) {
  // The colour source's table and the alpha array lie nowhere: the part is sampled without them.
  Mesh m = PlantMesh(0, {{0, 0, 0}, {17, 0, 0}, {17, 3, 0}}, {{0, 1, 2}}, {0.5f, 0.5f, 0.5f});
  PlantU32(ReadU32(m.mesh + 8), kNowhere);
  colour_table_ = kNowhere + 0x100;
  uint32_t s = Create(m, 0x5678);
  ASSERT_NE(ReadU32(s + kVertexBuffer), 0u);
  EXPECT_EQ(colour_sources_, std::vector<uint32_t>{0x5678});
  EXPECT_EQ(ReadU32(VertexData(s) + 12), 0xFF010101u);
  // The alpha record itself lies nowhere.
  PlantU32(m.mesh + 8, kNowhere);
  vdk::guest::Call<void(uint32_t)>(0x821EFB50, m.mesh);
  EXPECT_EQ(ReadU32(VertexData(s) + 12), 0xFF010101u);
  // Triangles nowhere: no point lies in the part.
  PlantU32(m.part + 12, kNowhere);
  vdk::guest::Call<void(uint32_t)>(0x821EFB50, m.mesh);
  EXPECT_EQ(ReadU32(VertexData(s) + 12), 0u);
  // Vertices nowhere: no rectangle, no buffers.
  const Mesh n = PlantRectangle(1, 0, 0, 3, 1);
  PlantU32(n.mesh, kNowhere);
  LogCapture log;
  s = Create(n);
  EXPECT_EQ(ReadU32(s + kVertexBuffer), 0u);
  EXPECT_EQ(ReadU32(s + kIndexBuffer), 0u);
  EXPECT_EQ(Traps(log), 1u);
}

TEST_F(RippleHostileTest, TrackedPointDisturbsOnlyWhereThePartHasColourBelowIt) {
  // Only the lower right triangle is the part: above the diagonal the colour is 0.
  const Mesh m = PlantMesh(0, {{0, 0, 0.5f}, {20, 0, 0.5f}, {20, 6, 0.5f}}, {{0, 1, 2}});
  const uint32_t s = Create(m);  // 33 x 7 points, cells 0.625 x 1
  StepSurface(s);
  StepSurface(s);
  ASSERT_EQ(ReadU32(s + kActive), 1u);
  const struct {
    const char* name;
    float x, y, z, cell_height;
    int cell;  // -1: nothing set
  } cases[] = {
      {"inside the part", 15.3f, 1.5f, 0.0f, 1.0f, 33 + 24},
      {"at the surface's height", 15.3f, 1.5f, 0.5f, 1.0f, 33 + 24},
      {"above the surface", 15.3f, 1.5f, 0.6f, 1.0f, -1},
      {"where the part has no colour", 2.0f, 5.0f, 0.0f, 1.0f, -1},
      // Rows of a quarter: the point's row lies past the grid, the cell is the last but one
      // point of the last row but one.
      {"past the last row", 19.0f, 5.5f, 0.0f, 0.25f, 7 * 33 - 33 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t i = 0; i < 7 * 33; ++i) PlantFloat(ReadU32(s + kHeights0) + 4 * i, 0.0f);
    PlantFloat(s + kCellH, c.cell_height);
    PlantU32(s + kCursor, VertexData(s));  // as the step's lock leaves it
    PlantPoint(kPoint, c.x, c.y, c.z);
    LogCapture log;
    vdk::guest::Call<void(uint32_t, uint32_t, float)>(0x821EF918, s, kPoint, 2.0f);
    EXPECT_EQ(Traps(log), 0u);
    const std::vector<float> h = Heights(s, 0);
    for (size_t i = 0; i < h.size(); ++i) {
      const bool hit = c.cell >= 0 && (i == size_t(c.cell) || i == size_t(c.cell + 1) ||
                                       i == size_t(c.cell + 33));
      if (hit)
        EXPECT_GE(h[i], 1.0f) << i << ": a value of [2 x 0.5, 2]";
      else
        EXPECT_EQ(Bits(h[i]), 0u) << i;
    }
  }
  // A vertex of colour but no alpha lies outside the part as well.
  PlantFloat(s + kCellH, 1.0f);
  for (uint32_t i = 0; i < 7 * 33; ++i) PlantFloat(ReadU32(s + kHeights0) + 4 * i, 0.0f);
  PlantU32(VertexData(s) + 24 * (33 + 24) + 12, 0x00FFFFFFu);
  PlantPoint(kPoint, 15.3f, 1.5f, 0.0f);
  vdk::guest::Call<void(uint32_t, uint32_t, float)>(0x821EF918, s, kPoint, 2.0f);
  for (float h : Heights(s, 0)) EXPECT_EQ(Bits(h), 0u);
}

TEST_F(RippleHostileTest, GridWordsNoBuildMakesAreNotWalked) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  const uint32_t s = Create(m);
  const struct {
    int32_t rows, columns;
  } cases[] = {{70000, 33}, {7, 0x7FFFFFFF}, {0, 33}, {-7, -33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    PlantU32(s + kRows, static_cast<uint32_t>(c.rows));
    PlantU32(s + kCols, static_cast<uint32_t>(c.columns));
    PlantU32(s + kDropWord, 1);
    const uint32_t seed = vdk::crt::RandSeed();
    LogCapture log;
    StepSurface(s);
    StepSurface(s);
    EXPECT_EQ(Traps(log), 1u);
    EXPECT_EQ(vdk::crt::RandSeed(), seed);
    for (uint32_t b = 0; b < 2; ++b) {
      const uint32_t data = ReadU32(s + kHeights0 + 8 * b);
      for (uint32_t i = 0; i < 7 * 33; ++i) EXPECT_EQ(ReadU32(data + 4 * i), 0u) << i;
    }
  }
}

}  // namespace
}  // namespace tavo::test
