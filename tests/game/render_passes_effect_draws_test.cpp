// The effect and scene primitives drawn at once after the immediate batch's run, on the graphics
// stand-in with the batch's real buffers: where each kind's vertices go and in what corner order
// and texture coordinates, the draw it makes (base vertex, start, count), the buffer switch of
// the append lock rule, and the deferred path of the translucent timed quads.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/recording.h>

#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace passes = tavo::render::passes;
namespace gr = vdk::graphics;

constexpr uint32_t kCount = 0x82B38308, kIndex = 0x82B3830C, kBatchMaterial = 0x82B38310,
                   kStart = 0x82B38318, kVertexData = 0x82B27FD0;
constexpr uint32_t kBuffers = 0x82B3831C, kQuadIndexBuffer = 0x82B13DC0;
constexpr uint32_t kDeferredCount = 0x82B38334, kDeferred = 0x82B28968;
constexpr uint32_t kDeviceCell = 0x829A45D0, kContextCell = 0x82C42194;
constexpr uint32_t kOne = 0x82005388, kZero = 0x82005390, kColourScale = 0x82005DB8,
                   kHalf = 0x820056A8;
constexpr uint32_t kEnded = 0x82AABB14, kSequenced = 0x82AABB15, kHoldLast = 0x82AABB16,
                   kSequenceTime = 0x82C420D0, kEffectDirect = 0x82B3CB7C;
constexpr uint32_t kAlongAxis = 0x82AABD60, kAcrossAxis = 0x82B13D80;
// Callees of other subsystems (doubles).
constexpr uint32_t kClearSlots = 0x821E3760, kApplyStage = 0x821D0BF8, kApplyStates = 0x821D26B0,
                   kContextStateFlag = 0x821CF130, kPrepareBlock = 0x821DBED0,
                   kUploadVp = 0x8220F5A0, kUploadWorldVp = 0x8220F798, kInvert = 0x8221C470,
                   kAxes = 0x821D3920, kQueueDrawItem = 0x821DD0F8, kPrepare = 0x821ECCD8,
                   kAnimate = 0x821CBE08, kDrawParams = 0x821DC158, kUploadObjectVp = 0x8220F850;

constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kWork = 0x30100000;
constexpr uint32_t kMaterial = kWork, kPoints = kWork + 0x400, kView = kWork + 0x800,
                   kCell = kWork + 0x880, kCamera = kWork + 0x900, kList = kWork + 0xC00,
                   kItem = kWork + 0xD00, kDescriptor = kWork + 0xD80, kFlags = kWork + 0xDC0,
                   kSizes = kWork + 0xDD0, kWorld = kWork + 0xE00;

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
  bool operator==(const Vertex&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Vertex& v) {
  return os << "{" << v.x << "," << v.y << "," << v.z << " " << std::hex << v.colour << std::dec
            << " " << v.u << "," << v.v << "}";
}

class EffectDrawsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kWork, 0x2000);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    PlantU32(kContextCell, kContext);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kColourScale, 256.0f);
    PlantFloat(kHalf, 0.5f);
    PlantFloat(kContext + 0x5A6CC, 0.5f);  // white with alpha 128
    PlantU32(kContext + 8, 0x777);
    PlantU32(kContext + 4, 0xABC);
    PlantU32(kContext + 0x5A660, 0x11223344);
    PlantU32(kMaterial, 0x00F0F0F0);
    RegisterDouble<void()>(kClearSlots, [] {});
    auto note = [this](const char* what) { return [this, what] { calls_.push_back(what); }; };
    RegisterDouble<void()>(kApplyStage, note("stage"));
    RegisterDouble<void()>(kApplyStates, note("states"));
    RegisterDouble<void()>(kContextStateFlag, note("depth flag"));
    RegisterDouble<void()>(kPrepareBlock, note("block"));
    RegisterDouble<void()>(kPrepare, note("prepare"));
    RegisterDouble<void(uint32_t)>(kAnimate, [](uint32_t) {});
    RegisterDouble<void()>(kDrawParams, [] {});
    RegisterDouble<uint32_t()>(kUploadVp, [this] {
      calls_.push_back("view projection");
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kUploadWorldVp, [this](uint32_t world) {
      calls_.push_back("world view projection");
      for (uint32_t i = 0; i < 16; ++i)
        world_.push_back(ReadFloat(world + 4 * i));
      return 0u;
    });
    RegisterDouble<void(uint32_t)>(
        kUploadObjectVp, [this](uint32_t) { calls_.push_back("object view projection"); });
    RegisterDouble<void(uint32_t, uint32_t)>(kQueueDrawItem,
                                             [this](uint32_t record, uint32_t kind) {
                                               items_.push_back({record, kind});
                                             });
    // The batch's two buffers of 8000 vertices and the shared quad index buffer, as the
    // start-up makes them.
    for (uint32_t slot : {kBuffers, kBuffers + 4}) {
      ASSERT_EQ(tavo::render::core::kCreateVertexBuffer(device_, 0x2EE00, slot, 0), 0u);
    }
    PlantU32(kQuadIndexBuffer, tavo::render::geometry::kCreateQuadIndexBuffer(10000));
    PlantU32(kCount, 0);
    PlantU32(kStart, 0);
    passes::kFlushAndSwapImmediateBatch();  // the other buffer locked whole from vertex 0
    calls_.clear();
  }
  void TearDown() override {
    PlantU32(kDeviceCell, 0);
    GraphicsTest::TearDown();
  }

  // The batch at count (and start) c in the current buffer, locked again as a reserve would.
  void StartAt(uint32_t c) {
    PlantU32(kCount, c);
    PlantU32(kStart, c);
  }
  Vertex At(uint32_t i) const {
    const uint32_t a = ReadU32(kVertexData) + 24 * i;
    return {ReadFloat(a),    ReadFloat(a + 4),  ReadFloat(a + 8),
            ReadU32(a + 12), ReadFloat(a + 16), ReadFloat(a + 20)};
  }
  std::vector<Vertex> Run(uint32_t first, uint32_t count) const {
    std::vector<Vertex> out;
    for (uint32_t i = 0; i < count; ++i)
      out.push_back(At(first + i));
    return out;
  }
  uint32_t Point(uint32_t k, float x, float y, float z) {
    const uint32_t a = kPoints + 16 * k;
    PlantFloat(a, x);
    PlantFloat(a + 4, y);
    PlantFloat(a + 8, z);
    return a;
  }
  const std::vector<gr::RecordedDraw>& Draws() const { return gr::DeviceLog(device_)->draws; }

  uint32_t device_ = 0;
  std::vector<const char*> calls_;
  std::vector<float> world_;
  std::vector<std::pair<uint32_t, uint32_t>> items_;
};

constexpr uint32_t kWhite128 = 0x80FFFFFF;

// Angle 0, sizes 1 and 1: (0, 1), (-1, 0), (0, -1), (1, 0) in the matrix frame, a square on a
// corner, with (1, 0), (0, 0), (0, 1), (1, 1); drawn at the run's end as one indexed quad.
TEST_F(EffectDrawsTest, TheTurnedQuadStandsOnACornerAndIsDrawnAtOnce) {
  StartAt(100);
  const uint32_t centre = Point(0, 5, 6, 7), a = Point(1, 1, 0, 0), b = Point(2, 0, 1, 0);
  passes::kDrawRotatedOrientedQuad(centre, kMaterial, 1.0f, 1.0f, 0.0f, a, b);
  EXPECT_EQ(Run(100, 4), (std::vector<Vertex>{{0, 1, 0, kWhite128, 1, 0},
                                              {-1, 0, 0, kWhite128, 0, 0},
                                              {0, -1, 0, kWhite128, 0, 1},
                                              {1, 0, 0, kWhite128, 1, 1}}));
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].kind, gr::DrawKind::kIndexedVertices);
  EXPECT_EQ(Draws()[0].base_vertex, 100);
  EXPECT_EQ(Draws()[0].count, 6u);
  EXPECT_EQ(ReadU32(kCount), 104u);
  EXPECT_EQ(ReadU32(kStart), 104u);
  // Rows a, b, a x b and the centre.
  EXPECT_EQ(world_, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
  EXPECT_EQ(calls_, (std::vector<const char*>{"world view projection", "stage"}));
  EXPECT_EQ(ReadU32(kContext + 0x0C), 0x00F0F0F0u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);
  EXPECT_EQ(ReadU32(kContext + 4), 0xABCu);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 1u);
  EXPECT_EQ(ReadFloat(kSequenceTime), 1.0f);
  EXPECT_EQ(ReadU8(kSequenced), 0u);
  EXPECT_EQ(ReadU8(kHoldLast), 0u);
}

// The lock rule switches buffers when count + n reaches 8000: the quad at vertex 0 of the other
// buffer, count and start 4 afterwards.
TEST_F(EffectDrawsTest, TheTurnedQuadAfterASwitchStartsTheOtherBufferAtZero) {
  const uint32_t index = ReadU32(kIndex);
  StartAt(7996);
  passes::kDrawRotatedOrientedQuad(Point(0, 0, 0, 0), kMaterial, 1, 1, 0, Point(1, 1, 0, 0),
                                   Point(2, 0, 1, 0));
  EXPECT_EQ(ReadU32(kIndex), 1 - index);
  EXPECT_EQ(Draws().back().base_vertex, 0);
  EXPECT_EQ(ReadU32(kCount), 4u);
  EXPECT_EQ(ReadU32(kStart), 4u);
  StartAt(7995);  // 7995 + 4 < 8000: the same buffer
  passes::kDrawRotatedOrientedQuad(Point(0, 0, 0, 0), kMaterial, 1, 1, 0, Point(1, 1, 0, 0),
                                   Point(2, 0, 1, 0));
  EXPECT_EQ(ReadU32(kIndex), 1 - index);
  EXPECT_EQ(Draws().back().base_vertex, 7995);
}

// A beam from (0, 0, 0) to (0, 4, 0) at count 7990 asks for 12: the other buffer from vertex 0,
// six vertices drawn without indices; count and start 6.
TEST_F(EffectDrawsTest, TheBeamDrawsSixVerticesAndSwitchesAtTwelve) {
  PlantU32(kView + 0x68, kCell);
  PlantU32(kCell, kCamera);
  uint32_t inverted_from = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kInvert,
                                           [&](uint32_t, uint32_t in) { inverted_from = in; });
  std::vector<float> axes;
  RegisterDouble<void(uint32_t, uint32_t, float, float)>(kAxes, [&](uint32_t, uint32_t d,
                                                                    float across, float along) {
    axes = {ReadFloat(d), ReadFloat(d + 4), ReadFloat(d + 8), across, along};
    Point(8, 0, along, 0);
    PlantFloat(kAlongAxis, 0), PlantFloat(kAlongAxis + 4, along), PlantFloat(kAlongAxis + 8, 0);
    PlantFloat(kAcrossAxis, across), PlantFloat(kAcrossAxis + 4, 0), PlantFloat(kAcrossAxis + 8, 0);
  });
  StartAt(7990);
  PlantU32(kContext + 0x14, 0x8000);
  passes::kDrawMaterialBeam(Point(0, 0, 0, 0), Point(1, 0, 4, 0), kMaterial, 1.0f, kView, 0.1f,
                            0.2f, 0.3f, 0.4f);
  EXPECT_EQ(inverted_from, kCamera + 4);
  EXPECT_EQ(axes, (std::vector<float>{0, 4, 0, 1, 2}));
  const uint32_t w = 0xFFFFFFFF;
  EXPECT_EQ(Run(0, 6), (std::vector<Vertex>{{-1, 0, 0, w, 0.1f, 0.2f},
                                            {1, 0, 0, w, 0.3f, 0.2f},
                                            {1, 4, 0, w, 0.3f, 0.4f},
                                            {-1, 0, 0, w, 0.1f, 0.2f},
                                            {1, 4, 0, w, 0.3f, 0.4f},
                                            {-1, 4, 0, w, 0.1f, 0.4f}}));
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].kind, gr::DrawKind::kVertices);
  EXPECT_EQ(Draws()[0].start, 0u);
  EXPECT_EQ(Draws()[0].count, 6u);
  EXPECT_EQ(ReadU32(kCount), 6u);
  EXPECT_EQ(ReadU32(kStart), 6u);
  EXPECT_EQ(calls_, (std::vector<const char*>{"block", "prepare", "depth flag", "states",
                                              "view projection"}));
  EXPECT_EQ(ReadU32(kMaterial), 0xFFFFFBF7u);
  EXPECT_EQ(ReadU32(kContext + 0x0C), 0xFFFFFBF7u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);
  EXPECT_EQ(ReadU32(kContext + 4), 0u);
}

// General values, where a fused step and two roundings differ in every component: mid =
// fma(d, KH, A), the half length sqrt(fma(dz, dz, fma(dy, dy, dx dx))) KH, the corners from the
// midpoint and the two axes in the formulas' order.
TEST_F(EffectDrawsTest, TheBeamRoundsEachStepInTheFormulasOrder) {
  auto fmadd = [](float a, float b, float c) {
    return static_cast<float>(std::fma(double{a}, double{b}, double{c}));
  };
  const float kh = 0.45f;
  PlantFloat(kHalf, kh);
  PlantU32(kView + 0x68, kCell);
  PlantU32(kCell, kCamera);
  RegisterDouble<void(uint32_t, uint32_t)>(kInvert, [](uint32_t, uint32_t) {});
  const float pa[3] = {0.3f, 1.7f, -2.1f}, pb[3] = {-0.4f, -1.9f, 2.9f};
  const float across[3] = {0.02f, -0.09f, 0.30f}, along[3] = {0.14f, -0.09f, -0.57f};
  float half_length = 0;
  RegisterDouble<void(uint32_t, uint32_t, float, float)>(
      kAxes, [&](uint32_t, uint32_t, float, float h) {
        half_length = h;
        for (uint32_t i = 0; i < 3; ++i) {
          PlantFloat(kAcrossAxis + 4 * i, across[i]);
          PlantFloat(kAlongAxis + 4 * i, along[i]);
        }
      });
  StartAt(100);
  passes::kDrawMaterialBeam(Point(0, pa[0], pa[1], pa[2]), Point(1, pb[0], pb[1], pb[2]), kMaterial,
                            1.0f, kView, 0, 0, 1, 1);
  float d[3], m[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = pb[i] - pa[i];
    m[i] = fmadd(d[i], kh, pa[i]);
    EXPECT_NE(m[i], pa[i] + d[i] * kh) << i;  // the values tell the fused step apart
  }
  EXPECT_EQ(half_length, std::sqrt(fmadd(d[2], d[2], fmadd(d[1], d[1], d[0] * d[0]))) * kh);
  auto pos = [](const Vertex& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
  for (int i = 0; i < 3; ++i) {
    const float v = across[i], u = along[i];
    EXPECT_EQ(pos(At(100), i), (m[i] - v) - u) << i;
    EXPECT_EQ(pos(At(101), i), (m[i] + v) - u) << i;
    EXPECT_EQ(pos(At(102), i), m[i] + (u + v)) << i;
    EXPECT_EQ(pos(At(105), i), (m[i] - v) + u) << i;
  }
}

// A triangle at count 7996 (7996 + 4 reaches 8000): vertex 0 of the other buffer, three white
// vertices, count and start 3.
TEST_F(EffectDrawsTest, TheTriangleDrawsThreeVerticesAfterASwitch) {
  StartAt(7996);
  Point(0, 1, 2, 3), Point(1, 4, 5, 6), Point(2, 7, 8, 9);
  // Three points 12 bytes apart, three pairs 8 bytes apart.
  for (uint32_t i = 0; i < 9; ++i)
    PlantFloat(kList + 4 * i, static_cast<float>(i + 1));
  const float uvs[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  for (uint32_t i = 0; i < 6; ++i)
    PlantFloat(kList + 0x40 + 4 * i, uvs[i]);
  tavo::render::core::kDrawMaterialTriangle(0, kList, kList + 0x40, kMaterial);
  const uint32_t w = 0xFFFFFFFF;
  EXPECT_EQ(Run(0, 3),
            (std::vector<Vertex>{
                {1, 2, 3, w, 0.1f, 0.2f}, {4, 5, 6, w, 0.3f, 0.4f}, {7, 8, 9, w, 0.5f, 0.6f}}));
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].kind, gr::DrawKind::kVertices);
  EXPECT_EQ(Draws()[0].count, 3u);
  EXPECT_EQ(ReadU32(kCount), 3u);
  EXPECT_EQ(ReadU32(kStart), 3u);
  EXPECT_EQ(ReadU32(kContext + 0x0C), 0x777u & ~0x408u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
}

// A point sprite: its point moved through the context's matrix becomes the world matrix's
// translation; the square (+-s0, 0, +-s1) in the material colour or white; hidden: only the
// flush.
TEST_F(EffectDrawsTest, PointSpritesTakeTheirPointAsTranslation) {
  PlantU32(kList, kPoints);
  Point(0, 0, 0, 0), Point(1, 0, 0, 0);
  PlantFloat(kPoints + 12, 2), PlantFloat(kPoints + 16, 3), PlantFloat(kPoints + 20, 4);
  PlantU32(kItem, kDescriptor);
  PlantU16(kItem + 0x28, 1);
  PlantU32(kDescriptor + 4, kFlags);
  PlantU32(kDescriptor + 0xC, kSizes);
  PlantFloat(kSizes, 1.5f), PlantFloat(kSizes + 4, 2.5f);
  // The context's point-list matrix: the identity moved by (10, 20, 30).
  for (uint32_t i = 0; i < 16; ++i)
    PlantFloat(kContext + 0x5A670 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  PlantFloat(kContext + 0x5A670 + 48, 10), PlantFloat(kContext + 0x5A670 + 52, 20),
      PlantFloat(kContext + 0x5A670 + 56, 30);
  for (uint32_t i = 0; i < 16; ++i)
    PlantFloat(kWorld + 4 * i, 9.0f);
  StartAt(20);
  PlantU16(kFlags, 0);
  passes::kDrawPointSprite(0, kList, kItem, kWorld);
  EXPECT_EQ(ReadFloat(kWorld + 0x30), 12.0f);
  EXPECT_EQ(ReadFloat(kWorld + 0x34), 23.0f);
  EXPECT_EQ(ReadFloat(kWorld + 0x38), 34.0f);
  EXPECT_EQ(ReadFloat(kWorld + 0x3C), 9.0f);
  const uint32_t c = 0x11223344;
  EXPECT_EQ(Run(20, 4), (std::vector<Vertex>{{-1.5f, 0, -2.5f, c, 1, 0},
                                             {1.5f, 0, -2.5f, c, 0, 0},
                                             {1.5f, 0, 2.5f, c, 0, 1},
                                             {-1.5f, 0, 2.5f, c, 1, 1}}));
  EXPECT_EQ(Draws().back().base_vertex, 20);
  EXPECT_EQ(ReadU32(kCount), 24u);
  EXPECT_EQ(ReadU32(kStart), 24u);

  PlantU16(kFlags, 0x1);
  passes::kDrawPointSprite(0, kList, kItem, kWorld);
  EXPECT_EQ(At(24).colour, 0xFFFFFFFFu);

  const size_t draws = Draws().size();
  PlantU16(kFlags, 0x5);
  passes::kDrawPointSprite(0, kList, kItem, kWorld);
  PlantU32(kItem, 0);
  passes::kDrawPointSprite(0, kList, kItem, kWorld);
  EXPECT_EQ(Draws().size(), draws);
  EXPECT_EQ(ReadU32(kCount), 28u);

  // The item's index is signed: -1 is the point before the array.
  PlantU32(kItem, kDescriptor);
  PlantU16(kFlags, 0);
  PlantU32(kList, kPoints + 12);
  PlantFloat(kPoints, 5), PlantFloat(kPoints + 4, 6), PlantFloat(kPoints + 8, 7);
  PlantU16(kItem + 0x28, 0xFFFF);
  passes::kDrawPointSprite(0, kList, kItem, kWorld);
  EXPECT_EQ(ReadFloat(kWorld + 0x30), 15.0f);
  EXPECT_EQ(ReadFloat(kWorld + 0x34), 26.0f);
  EXPECT_EQ(ReadFloat(kWorld + 0x38), 37.0f);
}

// The timed billboards: the animation follows the caller's time and plays once for the call, the
// answer is the finished flag a flush inside left (here the flush of another material's run that
// the quad's reservation makes), and the render flags are back afterwards.
TEST_F(EffectDrawsTest, TimedBillboardsAnswerTheFinishedFlagAndRestoreTheFlags) {
  constexpr uint32_t kClassify = 0x821ECBB8, kEffectView = 0x82B27DF0;
  constexpr uint32_t kOtherMaterial = kWork + 0x1800;
  std::vector<uint32_t> flags_seen;
  RegisterDouble<void()>(kClassify, [&] { flags_seen.push_back(ReadU32(kContext + 8)); });
  RegisterDouble<void(uint32_t)>(kAnimate, [&](uint32_t material) {
    flags_seen.push_back(ReadU32(kContext + 8));
    EXPECT_EQ(material, kOtherMaterial);
    EXPECT_EQ(ReadU8(kSequenced), 1u);
    EXPECT_EQ(ReadU8(kHoldLast), 1u);
    PlantU8(kEnded, 1);  // the flushed run's animation ran past its end
  });
  // The effect view's right axis (1, 0, 0) and up axis (0, 1, 0).
  PlantFloat(kEffectView + 4, 1.0f);
  PlantFloat(kEffectView + 0x18, 1.0f);
  PlantU32(kMaterial, 0x11111111);
  const uint32_t c = Point(0, 10, 20, 30);
  PlantU32(kContext + 0x5A64C, 7);
  PlantU32(kBatchMaterial, kOtherMaterial);
  PlantU32(kCount, 44);
  PlantU32(kStart, 40);
  EXPECT_EQ(passes::kDrawTimedMaterialBillboard(c, kMaterial, 2, 3, 0, 0xFFFFFFFF), 1u);
  EXPECT_EQ(flags_seen, (std::vector<uint32_t>{0xFFFFFBF7, 0xFFFFFBF7}));
  EXPECT_EQ(ReadFloat(kSequenceTime), 4294967296.0f);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);
  EXPECT_EQ(ReadU32(kContext + 0x5A64C), 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 1u);
  EXPECT_EQ(ReadU8(kSequenced), 0u);
  EXPECT_EQ(ReadU8(kHoldLast), 0u);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(ReadU32(kCount), 48u);
  EXPECT_EQ(At(44).colour, 0x80FFFFFFu);
  EXPECT_EQ(At(44).x, 8.0f);

  flags_seen.clear();
  PlantU32(kBatchMaterial, kOtherMaterial);
  EXPECT_EQ(passes::kDrawTimedColoredMaterialBillboard(c, kMaterial, 2, 3, 0, 3, 0x40302010), 1u);
  EXPECT_EQ(flags_seen, (std::vector<uint32_t>{0x11111111}));  // the material's flags
  EXPECT_EQ(At(48).colour, 0x40302010u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);
}

// Translucent while effects are not drawn directly: recorded, not drawn; the flat quad as kind 1
// with its material at +4, the oriented quad as kind 2, the four-corner quad as kind 3.
TEST_F(EffectDrawsTest, TranslucentTimedQuadsAreRecordedNotDrawn) {
  PlantU32(kDeferredCount, 0);
  PlantU32(kEffectDirect, 0);
  RegisterDouble<void()>(kPrepare, [this] { PlantU32(kContext + 0x14, 0x8000); });
  StartAt(40);
  const uint32_t c = Point(0, 1, 2, 3), a = Point(1, 1, 0, 0), b = Point(2, 0, 1, 0);
  EXPECT_EQ(passes::kDrawTimedMaterialFlatQuad(c, kMaterial, 2.0f, 3.0f, 0, 5), 0u);
  EXPECT_EQ(passes::kDrawMaterialOrientedQuad(c, kMaterial, 2.0f, 3.0f, 0, -4, a, b), 0u);
  passes::kQueueMaterialQuad(0, c, a, b, c, kMaterial);
  ASSERT_EQ(ReadU32(kDeferredCount), 3u);
  EXPECT_EQ(ReadU8(kDeferred), 1u);
  EXPECT_EQ(ReadU32(kDeferred + 4), kMaterial);
  EXPECT_EQ(ReadU32(kDeferred + 56), 0x11223344u);
  EXPECT_EQ(ReadU8(kDeferred + 60), 2u);
  EXPECT_EQ(ReadU8(kDeferred + 120), 3u);
  // The four-corner quad's record: its material, its corners in order and the context's colour.
  EXPECT_EQ(ReadU32(kDeferred + 124), kMaterial);
  EXPECT_EQ(ReadFloat(kDeferred + 128), 1.0f);       // corner 0 = c
  EXPECT_EQ(ReadFloat(kDeferred + 128 + 12), 1.0f);  // corner 1 = a
  EXPECT_EQ(ReadFloat(kDeferred + 128 + 28), 1.0f);  // corner 2 = b, its y
  EXPECT_EQ(ReadFloat(kDeferred + 128 + 44), 3.0f);  // corner 3 = c, its z
  EXPECT_EQ(ReadU32(kDeferred + 176), 0x11223344u);
  EXPECT_EQ(items_.size(), 3u);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kCount), 40u);
  EXPECT_EQ(ReadFloat(kSequenceTime), 1.0f);      // the four-corner quad pins the time last
  EXPECT_EQ(ReadU32(kContext + 8), 0xFFFFFBF7u);  // the four-corner quad keeps its flags
  EXPECT_EQ(ReadU32(kContext + 0x5A64C), 0u);
  EXPECT_EQ(ReadU8(kSequenced), 0u);

  // Drawn directly: the flat quad goes to the batch, the oriented quad is drawn at once.
  PlantU32(kEffectDirect, 1);
  PlantU32(kContext + 8, 0x777);
  calls_.clear();
  passes::kDrawTimedMaterialFlatQuad(c, kMaterial, 2.0f, 3.0f, 0, 5);
  EXPECT_EQ(ReadU32(kContext + 8), 0x777u);
  EXPECT_EQ(ReadU32(kDeferredCount), 3u);
  EXPECT_EQ(ReadU32(kCount), 44u);
  EXPECT_EQ(calls_, (std::vector<const char*>{"block", "object view projection", "stage"}));
}

}  // namespace
