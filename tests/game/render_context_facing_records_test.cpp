// Facing records through a frame, checked on the device's draw log: a record the state set-up
// draws at once is drawn when the instance is submitted, the first deferred record queues the
// facing part once, and the flush draws again, through the state set-up, only the records that
// it still defers, each placed at its world position in the facing matrix.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/guest_memory.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace context = tavo::render::context;
namespace geometry = tavo::render::geometry;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kSceneTransformCell = 0x82C44A70;
constexpr uint32_t kSceneFlagB = 0x82C3EE8D;
constexpr uint32_t kOpaqueAlpha = 0x82009C4C;
constexpr uint32_t kImageOne = 0x82005388, kImageZero = 0x82005390;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kCtxLists = 0x5A664, kCtxRenderAlpha = 0x5A6CC;
constexpr uint32_t kList0 = 0x30100000;
constexpr uint32_t kHeap = 0x30200000;
constexpr uint32_t kWork = 0x30600000;

// The records' points, the scene transform's translation and the index counts of their parts.
constexpr float kPoints[3][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
constexpr float kTranslation[3] = {10, 20, 30};

class FacingRecordsTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kView = kWork, kCell = kWork + 0x100, kCamera = kWork + 0x200;
  static constexpr uint32_t kScene = kWork + 0x300, kMesh = kWork + 0x400;
  static constexpr uint32_t kKinds = kWork + 0x480, kParts = kWork + 0x4C0;
  static constexpr uint32_t kFacing = kWork + 0x500, kRecords = kWork + 0x600;
  static constexpr uint32_t kObjects = kWork + 0x800;    // 32 bytes each
  static constexpr uint32_t kMeshParts = kWork + 0x900;  // 0x80 each
  static constexpr uint32_t kMaterials = kWork + 0x1000;  // 0x200 each
  static constexpr uint32_t kTexture = kWork + 0x1800;
  static constexpr uint32_t kGeometry = kWork + 0x1A00, kFormat = kWork + 0x1A80;
  static constexpr uint32_t kVertices = kWork + 0x2000, kIndices = kWork + 0x3000;

  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kList0, 0xC0000);
    Commit(kHeap, 0x100000);
    Commit(kWork, 0x4000);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    PlantU32(kContextPointer, kContext);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kContext + kCtxLists + 4 * i, kList0 + 0x40000 * i);
    PlantFloat(kContext + kCtxRenderAlpha, 1.0f);
    PlantFloat(kOpaqueAlpha, 0.99f);
    PlantU8(kSceneFlagB, 0);
    for (uint32_t a = kStateCache; a < kStateCache + 80; a += 4) PlantU32(a, 0xF0F0);
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = next_block_;
      next_block_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(tavo::engine::game::kPushPhaseForResource, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPushMemoryPhase, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPopMemoryPhase, [] {});
    RegisterDouble(context::kResetImmediateBatchCount, [] {});
    RegisterDouble(geometry::kApplyContextStateFlag, [] {});
    RegisterDouble(geometry::kUpdateMaterialAnimation, [](uint32_t) {});
    RegisterDouble(geometry::kComputeMaterialDrawParams, [] {});
    RegisterDouble(geometry::kApplyMaterialRenderStates, [this] { ++applied_; });
    RegisterDouble(tavo::render::parameters::kEnableObjectShaderParams, [] {});
    RegisterDouble(tavo::render::parameters::kDisableObjectShaderParams, [] {});
    RegisterDouble(tavo::render::passes::ripple::kStepAndDrawRippleSurfaceForPart,
                   [](uint32_t, uint32_t) {});
    RegisterDouble(context::kUploadMatrixTimesView, [this](uint32_t, uint32_t, uint32_t matrix) {
      std::vector<float> m;
      for (uint32_t k = 0; k < 16; ++k) m.push_back(ReadFloat(matrix + 4 * k));
      uploads_.push_back(m);
      return 0u;
    });
    context::kResetDrawLists();

    // The view's camera: the identity (kind 1).
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantIdentity(kCamera + 4);
    // The scene transform: a translation, as a general matrix (kind 5).
    PlantIdentity(kScene);
    PlantU32(kScene, 5);
    for (uint32_t i = 0; i < 3; ++i) PlantFloat(kScene + 4 + 48 + 4 * i, kTranslation[i]);
    PlantU32(kSceneTransformCell, kScene);
    // A mesh of one facing part with three records.
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kParts);
    PlantU16(kMesh + 38, 1);
    PlantU16(kKinds, 3);
    PlantU32(kParts, kFacing);
    PlantU32(kFacing, kRecords);
    PlantU16(kFacing + 4, 3);
    PlantU32(kGeometry + 12, PlantBuffer(5, kVertices, 0x800));
    PlantU8(kGeometry, 1);
    PlantU32(kGeometry + 20, kFormat);
    PlantU32(kGeometry + 24, PlantBuffer(6, kIndices, 0x400));
    PlantU32(kFormat + 4, 24);
    PlantU8(kTexture + 4, 1);  // a loaded texture
    for (uint32_t r = 0; r < 3; ++r) {
      const uint32_t record = kRecords + 44 * r, object = kObjects + 32 * r;
      const uint32_t part = kMeshParts + 0x80 * r, material = kMaterials + 0x200 * r;
      PlantU32(record, object);
      for (uint32_t i = 0; i < 3; ++i) PlantFloat(record + 4 + 4 * i, kPoints[r][i]);
      PlantU32(object + 20, part);
      PlantU32(part, material);
      PlantU16(part + 4, static_cast<uint16_t>(r + 1));  // 3, 6 and 9 indices
      PlantU32(part + 44, kGeometry);
      PlantU32(material, 0xFFFFFFFF);
      for (uint32_t s = 0; s < 4; ++s) PlantU8(material + 104 + 72 * s + 4, 255);
    }
    SetDeferred(0, false);
    SetDeferred(1, true);
    SetDeferred(2, true);
  }

  void PlantIdentity(uint32_t transform) {
    PlantU32(transform, 1);
    for (uint32_t k = 0; k < 16; ++k) PlantFloat(transform + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  }
  // A deferred record's material blends its loaded texture (mode 3); the other is opaque and
  // untextured (mode 2).
  void SetDeferred(uint32_t record, bool deferred) {
    const uint32_t stage = kMaterials + 0x200 * record + 104;
    PlantU32(stage, deferred ? kTexture : 0);
    PlantU8(stage + 4, deferred ? 3 : 2);
  }

  std::vector<uint32_t> IndexCounts() const {
    std::vector<uint32_t> counts;
    for (const g::RecordedDraw& d : g::DeviceLog(device_)->draws) counts.push_back(d.count);
    return counts;
  }
  // The facing matrix of an identity camera (plain form) at a record's world position.
  static std::vector<float> FacingAt(uint32_t record) {
    std::vector<float> f = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 3; ++i) f[12 + i] = kPoints[record][i] + kTranslation[i];
    return f;
  }
  uint32_t QueuedItems() const { return ReadU32(kList0 + 188436); }

  uint32_t device_ = 0;
  uint32_t next_block_ = kHeap;
  int applied_ = 0;
  std::vector<std::vector<float>> uploads_;
};

TEST_F(FacingRecordsTest, TheFlushDrawsTheRecordsTheStateSetUpStillDefers) {
  context::kDrawMeshInstance(kView, kMesh, 0x40C);
  EXPECT_EQ(IndexCounts(), (std::vector<uint32_t>{3})) << "the first record at once";
  EXPECT_EQ(QueuedItems(), 1u) << "one item for the part, at its first deferred record";
  EXPECT_EQ(ReadU32(kFacing + 8), kMesh);
  ASSERT_EQ(uploads_.size(), 1u);
  EXPECT_EQ(uploads_[0], FacingAt(0));
  EXPECT_EQ(applied_, 0) << "no material states on the immediate path";

  context::kFlushDrawLists();
  EXPECT_EQ(IndexCounts(), (std::vector<uint32_t>{3, 6, 9}));
  ASSERT_EQ(uploads_.size(), 3u);
  EXPECT_EQ(uploads_[1], FacingAt(1));
  EXPECT_EQ(uploads_[2], FacingAt(2));
  EXPECT_EQ(applied_, 2);
  EXPECT_EQ(ReadU32(kContext + 8), 0x40Cu) << "the draw flags are back";
}

// A record the set-up no longer defers at the flush is not drawn again; the facing matrix is then
// built from the first record that is.
TEST_F(FacingRecordsTest, ARecordNoLongerDeferredAtTheFlushIsNotDrawn) {
  context::kDrawMeshInstance(kView, kMesh, 0x40C);
  SetDeferred(1, false);
  context::kFlushDrawLists();
  EXPECT_EQ(IndexCounts(), (std::vector<uint32_t>{3, 9}));
  ASSERT_EQ(uploads_.size(), 2u);
  EXPECT_EQ(uploads_[1], FacingAt(2));
  EXPECT_EQ(applied_, 1);
  // Nothing is queued again: the next flush draws nothing.
  context::kFlushDrawLists();
  EXPECT_EQ(IndexCounts(), (std::vector<uint32_t>{3, 9}));
}

// A mesh that asks to be turned about its own Z axis toward the camera is drawn, and queued, with
// the turned scene transform, which is put back after the instance: from the scene transform at
// (10, 20, 30) the camera at the origin lies along (-1, -2, -3), so the X axis becomes
// (-1, -2, 0) / sqrt 5 and the Y axis (2, -1, 0) / sqrt 5.
TEST_F(FacingRecordsTest, AViewAlignedMeshIsDrawnTurnedAndItsTransformPutBack) {
  PlantU32(kMesh + 32, 2);
  PlantFloat(kImageOne, 1.0f);
  PlantFloat(kImageZero, 0.0f);
  context::kDrawMeshInstance(kView, kMesh, 0x40C);
  context::kFlushDrawLists();
  ASSERT_EQ(uploads_.size(), 3u);
  const float r = 1.0f / std::sqrt(5.0f);
  const float expected[3][3] = {{10 - r, 20 - 2 * r, 30},            // (1, 0, 0): the X axis
                                {10 + 4 * r, 20 - 2 * r, 30},        // (0, 2, 0): twice Y
                                {10, 20, 33}};                       // (0, 0, 3): Z kept
  for (uint32_t k = 0; k < 3; ++k)
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_NEAR(uploads_[k][12 + i], expected[k][i], 1e-5f) << k << " " << i;
  for (uint32_t k = 0; k < 12; ++k)
    EXPECT_EQ(ReadFloat(kScene + 4 + 4 * k), k % 5 == 0 ? 1.0f : 0.0f) << k;
  EXPECT_EQ(ReadU32(kScene), 5u);
}

// The facing part through its own entry draws as the part walk does; another kind or an index
// outside the mesh's parts draws nothing.
TEST_F(FacingRecordsTest, OneFacingPartByIndex) {
  context::kDrawMeshInstance(kView, kMesh, 0x40C);
  context::kFlushDrawLists();
  g::DeviceLog(device_)->Clear();
  uploads_.clear();
  for (int16_t index : {int16_t{-1}, int16_t{1}, int16_t{32767}}) context::DrawFacingPart(index);
  PlantU16(kKinds, 1);
  context::DrawFacingPart(0);
  EXPECT_TRUE(IndexCounts().empty());
  PlantU16(kKinds, 3);
  context::DrawFacingPart(0);
  EXPECT_EQ(IndexCounts(), (std::vector<uint32_t>{3}));
  EXPECT_EQ(QueuedItems(), 1u);
  context::kFlushDrawLists();
  EXPECT_EQ(IndexCounts(), (std::vector<uint32_t>{3, 6, 9}));
}

// Addresses to nowhere in a facing part (from level data) draw and queue nothing of what they
// lead to, and read nothing past guest memory: the record array, a record's object, the object's
// part; a record array that runs into uncommitted memory ends there; the mesh's kinds and parts
// arrays.
TEST_F(FacingRecordsTest, AddressesToNowhereDrawNothing) {
  constexpr uint32_t kNowhere = 0x3F000000;
  ASSERT_FALSE(vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), kNowhere, 1));
  for (uint32_t r = 0; r < 3; ++r) SetDeferred(r, false);
  struct Case {
    const char* what;
    uint32_t address, value;
    std::vector<uint32_t> counts;
  };
  const uint32_t last_two = kWork + 0x4000 - 2 * 44;  // two records fit before the end
  ASSERT_FALSE(vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), kWork + 0x4000, 1));
  const Case cases[] = {
      {"the record array", kFacing, kNowhere, {}},
      {"the second record's object", kRecords + 44, kNowhere, {3, 9}},
      {"the second object's part", kObjects + 32 + 20, kNowhere, {3, 9}},
      {"an array running past committed memory", kFacing, last_two, {3, 6}},
      {"the mesh's kinds", kMesh + 16, kNowhere, {}},
      {"the mesh's parts", kMesh + 20, kNowhere, {}},
      {"the mesh's facing part", kParts, kNowhere, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t saved = ReadU32(c.address);
    if (c.value == last_two) {
      for (uint32_t k = 0; k < 2 * 44; k += 4) PlantU32(last_two + k, ReadU32(kRecords + k));
      PlantU16(kFacing + 4, 32767);
    }
    PlantU32(c.address, c.value);
    for (const bool by_index : {false, true}) {
      g::DeviceLog(device_)->Clear();
      by_index ? context::DrawFacingPart(0) : context::kDrawMeshInstance(kView, kMesh, 0x40C);
      EXPECT_EQ(IndexCounts(), c.counts) << by_index;
    }
    EXPECT_EQ(QueuedItems(), 0u);
    PlantU32(c.address, saved);
    PlantU16(kFacing + 4, 3);
  }
  // One record drawn directly: nothing for a record, a facing matrix or an object to nowhere.
  g::DeviceLog(device_)->Clear();
  uploads_.clear();
  const uint32_t matrix = kWork + 0x3F00;
  tavo::render::passes::DrawFacingRecord(kView, kMesh, kNowhere, matrix);
  tavo::render::passes::DrawFacingRecord(kView, kMesh, kRecords, kNowhere);
  PlantU32(kRecords, kNowhere);
  tavo::render::passes::DrawFacingRecord(kView, kMesh, kRecords, matrix);
  EXPECT_TRUE(IndexCounts().empty());
  EXPECT_TRUE(uploads_.empty());
}

// An object mesh without a scene transform places its records by the default draw matrix (the
// identity), not by the world matrix of the instance before it.
TEST_F(FacingRecordsTest, WithoutASceneTransformTheRecordsStandAtTheirOwnPoints) {
  for (uint32_t r = 0; r < 3; ++r) SetDeferred(r, false);
  context::DrawObjectMesh(kView, kMesh, 0, 0x40C);
  ASSERT_EQ(uploads_.size(), 3u);
  EXPECT_EQ(uploads_[0], FacingAt(0));
  uploads_.clear();
  PlantU32(kSceneTransformCell, 0);
  context::DrawObjectMesh(kView, kMesh, 0, 0x40C);
  ASSERT_EQ(uploads_.size(), 3u);
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(uploads_[r][12 + i], kPoints[r][i]) << r << i;
}

}  // namespace
