// The small mesh effects: quad strips built (meshes, triangles, corners, each strip's material
// and alpha), reset and drawn up to the first missing mesh; a mesh drawn scaled and put back;
// the shrinking sprites' frames, scales and transforms.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

// Records the tests plant by hand, at fixed addresses spaced so that they do not overlap.
constexpr uint32_t kState = 0x82600000;
constexpr uint32_t kMaterial = 0x82601000;
constexpr uint32_t kCopies = 0x82602000;  // the material copies, 0x100 apart
constexpr uint32_t kDrawWord = 0x82C05F50;
constexpr uint32_t kContext = 0x82603000;

// One recorded draw. The vertices are copied at the time of the call because a scaled draw puts
// the mesh back afterwards, and a later read would show the old values.
struct Draw {
  uint32_t context, mesh, word, flags;
  std::vector<float> vertices;  // x, y, z of the four vertices when drawn
  int depth;                    // transforms pushed at the draw
};

// Fixture whose doubles record material changes, transforms and draws, so a test can compare what
// reached the renderer with the state it planted.
class MeshEffectsTest : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantU32(kDrawWord, 0x5F50);
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA588, [this](uint32_t m, uint32_t out) {
      PlantU32(out, ReadU32(m));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA598, [this](uint32_t m, uint32_t frame) {
      frames_.push_back({m, frame});
    });
    // Copies are numbered in the order they are made. Strip 0 keeps the source material, so strip
    // i is expected to use copy i - 1.
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CBD60, [this](uint32_t out, uint32_t source) {
      EXPECT_EQ(source, kMaterial);
      PlantU32(out, kCopies + 0x100 * copies_++);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA460, [this](uint32_t m, uint32_t out) {
      // Four different values, 0.25 to 1.0, let a test see that only the fourth, the alpha, is
      // replaced when the colour is written back.
      for (uint32_t k = 0; k < 4; ++k) PlantFloat(out + 4 * k, 0.25f * static_cast<float>(k + 1));
      (void)m;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821CA428, [this](uint32_t m, uint32_t colour) {
      colours_.push_back({m, ReadFloat(colour), ReadFloat(colour + 12)});
    });
    RegisterDouble<void()>(0x821BD070, [this] { ++renderer_calls_; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821DDCF8, [this](uint32_t context, uint32_t mesh, uint32_t word, uint32_t flags) {
          // The current transform depth is stored with the draw; a push or pop that comes later
          // does not change it.
          Draw d{context, mesh, word, flags, {}, depth_};
          const uint32_t positions = ReadU32(mesh);
          for (uint32_t k = 0; k < 12; ++k) d.vertices.push_back(ReadFloat(positions + 4 * k));
          draws_.push_back(d);
        });
    RegisterDouble<uint32_t()>(0x822F6830, [this] { ++depth_; return 1u; });
    RegisterDouble<uint32_t()>(0x822F6888, [this] { --depth_; return 1u; });
    // This push takes a transform record and the one above takes none. Both raise depth_ and share
    // one pop, so depth_ returns to 0 only when every push of either kind is matched.
    RegisterDouble<uint32_t(uint32_t)>(0x822F6A90, [this](uint32_t t) {
      ++depth_;
      pushed_.push_back({ReadU32(t), ReadFloat(t + 0x34), ReadFloat(t + 0x38),
                         ReadFloat(t + 0x3C), ReadFloat(t + 0x40)});
      return 1u;
    });
  }

  // A state of n strips of the vertex count each, alpha 0.1 * (i + 1).
  void PlantState(uint16_t n, uint16_t vertices) {
    // Layout used here: strip count at +0, eight alphas at +4, eight vertex counts at +36, eight
    // triangle counts at +52, eight mesh pointers at +132, material at +164. All eight alphas and
    // vertex counts are filled whatever n is, so a count above eight still finds valid input.
    PlantBytes(kState, std::vector<uint8_t>(168, 0));
    PlantU16(kState, n);
    for (uint32_t i = 0; i < 8; ++i) {
      PlantFloat(kState + 4 + 4 * i, 0.1f * static_cast<float>(i + 1));
      PlantU16(kState + 36 + 2 * i, vertices);
    }
    PlantU32(kState + 164, kMaterial);
  }
  uint32_t Mesh(uint32_t i) const { return ReadU32(kState + 132 + 4 * i); }
  // The word at mesh + 20 is the address of a table of part pointers, hence the two reads to reach
  // the first part.
  uint32_t Part0(uint32_t mesh) const { return ReadU32(ReadU32(mesh + 20)); }

  struct Frame {
    uint32_t material, frame;
    bool operator==(const Frame&) const = default;
  };
  struct Colour {
    uint32_t material;
    float first, alpha;
  };
  struct Pushed {
    uint32_t kind;
    float x, y, z, w;
  };
  std::vector<Frame> frames_;
  std::vector<Colour> colours_;
  std::vector<Draw> draws_;
  std::vector<Pushed> pushed_;
  uint32_t copies_ = 0;
  int renderer_calls_ = 0;
  int depth_ = 0;
};

TEST_F(MeshEffectsTest, CreateGivesAZeroedStateOfTheFirstChannel) {
  const uint32_t state = vdk::guest::Call<uint32_t()>(0x8212BC88);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{168, 0}}));
  EXPECT_EQ(ReadBytes(state, 168), std::vector<uint8_t>(168, 0));
}

TEST_F(MeshEffectsTest, BuildMakesEachStripsMeshTrianglesCornersAndMaterial) {
  PlantState(3, 8);
  PlantU32(kMaterial, 0x123FABCD);  // upper half 0x123F: bit 0x08 cleared gives 0x1237
  vdk::guest::Call<void(uint32_t)>(0x8212BCD0, kState);
  // The frame is set once, on the source material. None of the copies gets a call of its own.
  EXPECT_EQ(frames_, (std::vector<Frame>{{kMaterial, 0x1237}}));
  EXPECT_EQ(renderer_calls_, 1);
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t mesh = Mesh(i);
    ASSERT_NE(mesh, 0u) << i;
    // Eight vertices are two quads of two triangles each, so four triangles.
    EXPECT_EQ(ReadU16(kState + 52 + 2 * i), 4) << i;
    const uint32_t part = Part0(mesh);
    EXPECT_EQ(ReadU32(part), i == 0 ? kMaterial : kCopies + 0x100 * (i - 1)) << i;
    EXPECT_EQ(ReadU16(part + 4), 0) << i;  // no triangle in use yet
    const uint32_t triangles = ReadU32(part + 12);
    // Each quad is split along its 1-3 diagonal, and the second quad repeats the first with 4
    // added to every index.
    const uint16_t expected[4][3] = {{0, 1, 3}, {1, 2, 3}, {4, 5, 7}, {5, 6, 7}};
    for (uint32_t t = 0; t < 4; ++t) {
      for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(ReadU16(triangles + 6 * t + 2 * k), expected[t][k]) << i << " " << t;
    }
    const uint32_t corners = ReadU32(part + 24);
    // Corner pairs of the first quad, going round it: (0,0), (1,0), (1,1), (0,1).
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(ReadFloat(corners + 4 * k), uv[k]) << i;
  }
  EXPECT_EQ(Mesh(3), 0u);
  ASSERT_EQ(colours_.size(), 3u);
  EXPECT_EQ(colours_[0].material, kMaterial);
  EXPECT_EQ(colours_[2].material, kCopies + 0x100);
  EXPECT_EQ(colours_[1].first, 0.25f);  // the colour kept, its alpha the strip's
  EXPECT_EQ(colours_[1].alpha, 0.2f);
}

TEST_F(MeshEffectsTest, DrawStopsAtTheFirstMissingMeshAndResetClearsCounters) {
  PlantState(3, 8);
  vdk::guest::Call<void(uint32_t)>(0x8212BCD0, kState);
  const uint32_t second = Mesh(1);
  // Clears mesh slot 1 of three. Strip 2 still has its mesh, so a single draw shows that the loop
  // stops at the gap and does not skip over it.
  PlantU32(kState + 136, 0);
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x8212BFA8, kState, kContext, 0x41);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].mesh, Mesh(0));
  EXPECT_EQ(draws_[0].word, 0x5F50u);
  EXPECT_EQ(draws_[0].flags, 0x41u);
  EXPECT_EQ(draws_[0].depth, 1);  // under its own pushed transform
  EXPECT_EQ(depth_, 0);
  // The slot is filled again so that the reset meets three meshes in a row and gets as far as
  // strip 2.
  PlantU32(kState + 136, second);
  // Counters are planted for strip 0 (+68) and strip 2 (+84 + 4), and a triangle count in strip
  // 2's part, so a reset that handled only the first strip would fail.
  PlantU16(kState + 68, 5);
  PlantU16(kState + 84 + 4, 6);
  PlantU16(Part0(Mesh(2)) + 4, 3);
  vdk::guest::Call<void(uint32_t)>(0x8212BF28, kState);
  EXPECT_EQ(ReadU16(kState + 68), 0);
  EXPECT_EQ(ReadU16(kState + 88), 0);
  EXPECT_EQ(ReadU16(Part0(Mesh(2)) + 4), 0);
}

TEST_F(MeshEffectsTest, StripCountPastEightBuildsEight) {
  // There are eight mesh slots from +132. A ninth pointer would land on +164, the material word.
  PlantState(200, 4);
  vdk::guest::Call<void(uint32_t)>(0x8212BCD0, kState);
  EXPECT_NE(Mesh(7), 0u);
  EXPECT_EQ(ReadU32(kState + 164), kMaterial);  // the material word after the meshes is kept
}

class ScaledMeshTest : public MeshEffectsTest {
 protected:
  void SetUp() override {
    MeshEffectsTest::SetUp();
    for (uint32_t m = 0; m < 3; ++m) {
      meshes_[m] = Allocate(92);
      const uint32_t positions = Allocate(48);
      PlantU32(meshes_[m], positions);
      PlantU16(meshes_[m] + 36, 4);
      // Only vertices 0 and 2 carry the rectangle; the 9s and 7s are filler that must not show up
      // in a draw. Adding 10 per mesh makes each mesh recognisable by its vertices.
      const float v[12] = {-1, -2, 5, 9, 9, 9, 3, 4, 6, 7, 7, 7};
      for (uint32_t k = 0; k < 12; ++k)
        PlantFloat(positions + 4 * k, v[k] + static_cast<float>(10 * m));
    }
  }
  uint32_t meshes_[3] = {};
};

TEST_F(ScaledMeshTest, DrawMeshScaledDrawsTheScaledRectangleAndPutsTheVerticesBack) {
  const std::vector<uint8_t> before = ReadBytes(ReadU32(meshes_[0]), 48);
  using Scaled = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float);
  // The flags go in as 0x40041 and reach the draw as 0x41, without the 0x40000 bit.
  vdk::guest::Call<Scaled>(0x8212BB18, kContext, meshes_[0], 0, 0, 0x40041, 2.0f, 0.5f);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].flags, 0x41u);
  // Opposite corners are vertex 0 and vertex 2, with x doubled and y halved: (-1, -2) gives (-2,
  // -1) and (3, 4) gives (6, 2). All four corners take vertex 2's z of 6, not vertex 0's 5.
  const std::vector<float> rectangle = {-2, -1, 6, 6, -1, 6, 6, 2, 6, -2, 2, 6};
  EXPECT_EQ(draws_[0].vertices, rectangle);
  EXPECT_EQ(ReadBytes(ReadU32(meshes_[0]), 48), before);
}

TEST_F(ScaledMeshTest, ShrinkingSpritesCycleFramesAndShrinkWithAge) {
  constexpr uint32_t kTrail = 0x82604000, kEntries = 0x82604100, kFrames = 0x82604200;
  PlantBytes(kTrail, std::vector<uint8_t>(44, 0));
  // Five entries first, then three frames; the two tables follow at +8 and +28.
  PlantU32(kTrail + 0, 5);
  PlantU32(kTrail + 4, 3);
  PlantU32(kTrail + 8, kEntries);
  PlantFloat(kTrail + 16, 0.5f);    // shrink rate
  PlantU32(kTrail + 24, 2);         // frame offset
  PlantU32(kTrail + 28, kFrames);
  PlantFloat(kTrail + 36, 0.25f);   // time unit
  PlantU32(kTrail + 40, 100);       // now
  for (uint32_t f = 0; f < 3; ++f) PlantU32(kFrames + 4 * f, meshes_[f]);
  for (uint32_t i = 0; i < 5; ++i) {
    // An entry is 20 bytes: x, y, z, a shown byte at +12 and its start time at +16. Its x equals
    // its number, so a recorded transform can be traced to its entry.
    const uint32_t e = kEntries + 20 * i;
    PlantFloat(e + 0, static_cast<float>(i));
    PlantFloat(e + 4, 1.5f);
    PlantFloat(e + 8, -2.0f);
    PlantU8(e + 12, i == 3 ? 0 : 1);  // entry 3 is not shown
    PlantU32(e + 16, 100 - 4 * i);    // ages 0, 4, 8, 12, 16
  }
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x8212C038, kContext, kTrail, 7);
  ASSERT_EQ(draws_.size(), 4u);
  // These are (entry + 2) % 3. The hidden entry 3 still uses up its number, so entry 4 gets frame
  // 0.
  const uint32_t frames[4] = {2, 0, 1, 0};  // entries 0, 1, 2, 4
  // The scale is not held at 0: age 16 gives 1 - 16 x 0.25 x 0.5 = -1, and that sprite is still
  // drawn, mirrored. A scale of exactly 0 is drawn too.
  const float scales[4] = {1.0f, 0.5f, 0.0f, -1.0f};  // 1 - age x 0.25 x 0.5
  for (uint32_t d = 0; d < 4; ++d) {
    EXPECT_EQ(draws_[d].mesh, meshes_[frames[d]]) << d;
    // Vertex 1's x is V2.x times the scale.
    EXPECT_EQ(draws_[d].vertices[3], (3.0f + 10.0f * static_cast<float>(frames[d])) * scales[d])
        << d;
    EXPECT_EQ(draws_[d].depth, 1) << d;
    EXPECT_EQ(draws_[d].flags, 7u) << d;
  }
  ASSERT_EQ(pushed_.size(), 4u);
  EXPECT_EQ(pushed_[0].kind, 2u);
  // The fourth push belongs to entry 4, because entry 3 is not shown and pushes no transform.
  EXPECT_EQ(pushed_[3].x, 4.0f);
  EXPECT_EQ(pushed_[3].y, 1.5f);
  EXPECT_EQ(pushed_[3].z, -2.0f);
  EXPECT_EQ(pushed_[3].w, 1.0f);
  EXPECT_EQ(depth_, 0);
}

}  // namespace
}  // namespace tavo::engine::objects::test
