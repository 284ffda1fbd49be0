// The draw lists: block chains that grow once and are reused, drawing order by sort key with
// equal keys in queue order, the second pass of draw list 0, the instance light lists, and the
// missing lists and facing parts without records that draw nothing.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "resource/mesh/mesh_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace context = tavo::render::context;

constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kColourWriteCache = 0x82AABCD8 + 76;
constexpr uint32_t kList1Active = 0x82CA8000 + 85;
constexpr uint32_t kDrawListGlobals = 0x82CA8000;
constexpr uint32_t kSortKey = kDrawListGlobals + 92;
constexpr uint32_t kPassSelect = kDrawListGlobals + 84;
constexpr uint32_t kList2Active = kDrawListGlobals + 86;
constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kCtxDrawFlags = 8, kCtxRenderAlpha = 0x5A6CC, kCtxLists = 0x5A664;
constexpr uint32_t kList0 = 0x30100000, kList1 = 0x30140000, kList2 = 0x30180000;
// Draw list words: the item block and count, the matrix cursor and count, the light-list
// cursor, count and flags, the head.
constexpr uint32_t kItemsInBlock = 188436, kMatrixCursor = 204832, kMatricesUsed = 204844;
constexpr uint32_t kLightCursor = 219192, kLightsUsed = 219204, kLightFlags = 219208;
constexpr uint32_t kHead = 219216, kMatrices = 188440, kLightLists = 204848;
constexpr uint32_t kHeap = 0x30200000;  // the allocator double's blocks
constexpr uint32_t kWork = 0x30600000;

class DrawListsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kList0, 0xC0000);
    Commit(kHeap, 0x400000);
    Commit(kWork, 0x1000);
    InstallRegisteredFunctions();
    PlantU32(kDevicePointer, CreateDevice());
    PlantU32(kContextCell, kContext);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kContext + kCtxLists + 4 * i, kList0 + 0x40000 * i);
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      sizes_.push_back(size);
      const uint32_t block = next_block_;
      blocks_.push_back(block);
      next_block_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(tavo::engine::game::kPushPhaseForResource, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPushMemoryPhase, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPopMemoryPhase, [] {});
    RegisterDouble(tavo::render::geometry::kApplyContextStateFlag, [] {});
    RegisterDouble(tavo::render::geometry::kApplyMaterialRenderStates, [] {});
    // The object shader parameters an item's state restore switches.
    RegisterDouble(tavo::render::parameters::kEnableObjectShaderParams, [] {});
    RegisterDouble(tavo::render::parameters::kDisableObjectShaderParams, [] {});
    RegisterDouble(context::kResetImmediateBatchCount, [this] { ++immediate_resets_; });
    RegisterDouble(context::kDrawListHook, [this](uint32_t object) { drawn_.push_back(object); });
    context::kResetDrawLists();
  }

  // Queues a hook item (kind 128) for the object under the sort key.
  void Queue(uint32_t object, int32_t key) {
    PlantU32(kSortKey, static_cast<uint32_t>(key));
    context::kQueueDrawItem(object, 128);
  }

  std::vector<uint32_t> sizes_;
  std::vector<uint32_t> blocks_;
  std::vector<uint32_t> drawn_;
  uint32_t next_block_ = kHeap;
  int immediate_resets_ = 0;
};

TEST_F(DrawListsTest, TheItemAfterAFullBlockTakesOneNewBlockThatTheNextFrameReuses) {
  for (int frame = 0; frame < 2; ++frame) {
    drawn_.clear();
    for (uint32_t i = 1; i <= 1025; ++i) Queue(i, 0);
    EXPECT_EQ(ReadU32(kList0 + kItemsInBlock), 1u);  // the 1025th is the new block's first
    context::kFlushDrawLists();
    ASSERT_EQ(drawn_.size(), 1025u);
    for (uint32_t i = 0; i < 1025; ++i) ASSERT_EQ(drawn_[i], i + 1) << "equal keys in order";
  }
  ASSERT_EQ(sizes_.size(), 1u) << "the second frame allocates nothing";
  EXPECT_EQ(sizes_[0], 1024u * 184u + 4u);
  EXPECT_EQ(ReadU32(kList0 + kHead), 0u);
  EXPECT_EQ(ReadU32(kList0 + kItemsInBlock), 0u);
}

TEST_F(DrawListsTest, ItemsAreDrawnInAscendingKeyOrderEqualKeysInQueueOrder) {
  struct Case {
    std::vector<int32_t> keys;
    std::vector<uint32_t> order;  // the objects (1-based queue positions) as drawn
  };
  const Case cases[] = {
      {{5, -1, 5}, {2, 1, 3}},
      {{3, 3, 3}, {1, 2, 3}},
      {{7, 2, -8, 2, 7}, {3, 2, 4, 1, 5}},
      {{-2147483647 - 1, 2147483647, 0}, {1, 3, 2}},
      // Keys holding the bit patterns of float NaNs compare as the signed words they are.
      {{0x7FC00000, static_cast<int32_t>(0xFFC00000u), 0x7F800001}, {2, 3, 1}},
  };
  for (const Case& c : cases) {
    drawn_.clear();
    for (uint32_t i = 0; i < c.keys.size(); ++i) Queue(i + 1, c.keys[i]);
    context::kFlushDrawLists();
    EXPECT_EQ(drawn_, c.order);
  }
}

TEST_F(DrawListsTest, ItemsQueuedUnderThePassSelectAreDrawnAfterEveryPassZeroItem) {
  Queue(1, 9);
  context::SetDeferredPassSelect(1);
  EXPECT_EQ(context::GetDeferredPassSelect(), 1);
  Queue(2, -100);
  Queue(3, -50);
  context::SetDeferredPassSelect(0);
  Queue(4, 50);
  Queue(5, -1);
  context::kFlushDrawLists();
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{5, 1, 4, 2, 3}));
  EXPECT_EQ(ReadU8(kPassSelect), 0);
}

TEST_F(DrawListsTest, ALightListIsReusedUntilAnItemCommitsIt) {
  const uint32_t first = kList0 + kLightLists;
  EXPECT_EQ(ReadU32(kList0 + kLightFlags), 0x80u);
  PlantU32(kContext + kCtxDrawFlags, 0);
  PlantFloat(kContext + kCtxRenderAlpha, 0.25f);
  context::kOpenInstanceLightList();
  context::AddInstanceLight(0x1000);
  context::SetInstanceAmbient(0xFF102030);
  context::kOpenInstanceLightList();  // not committed: the same record, emptied
  EXPECT_EQ(ReadU32(kList0 + kLightCursor), first);
  EXPECT_EQ(ReadU32(first + 48), 1u) << "previous count";
  EXPECT_EQ(ReadU32(first + 52), 0xFF102030u) << "previous ambient";
  EXPECT_EQ(ReadU8(first), 0);
  EXPECT_FLOAT_EQ(ReadFloat(first + 40), 0.25f);
  // Nine different lights and one twice: eight kept, in order.
  for (uint32_t k = 1; k <= 9; ++k) context::AddInstanceLight(0x2000 + k);
  context::AddInstanceLight(0x2001);
  EXPECT_EQ(ReadU8(first), 8);
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(ReadU32(first + 4 + 4 * k), 0x2001 + k);
  EXPECT_EQ(context::InstanceLightListHas(0x2008), 1u);
  EXPECT_EQ(context::InstanceLightListHas(0x2009), 0u);
  Queue(1, 0);
  EXPECT_EQ(ReadU32(kList0 + kLightsUsed), 1u);
  const uint32_t item = ReadU32(kList0 + kHead);
  EXPECT_EQ(ReadU32(item + 0x6C), first);
  PlantU32(kContext + kCtxDrawFlags, 0x8);  // full alpha
  context::kOpenInstanceLightList();
  EXPECT_EQ(ReadU32(kList0 + kLightCursor), first + 56);
  EXPECT_FLOAT_EQ(ReadFloat(first + 56 + 40), 1.0f);
  EXPECT_EQ(ReadU8(first), 8) << "the committed list is kept";
}

TEST_F(DrawListsTest, ANullMatrixPushesTheIdentity) {
  PlantFloat(kWork + 4 * 13, 7.5f);
  const uint32_t a = context::PushDrawMatrix(kWork);
  EXPECT_EQ(a, kList0 + kMatrices);
  EXPECT_FLOAT_EQ(ReadFloat(a + 4 * 13), 7.5f);
  const uint32_t b = context::PushDrawMatrix(0);
  EXPECT_EQ(b, a + 64);
  for (uint32_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(ReadFloat(b + 4 * k), k % 5 == 0 ? 1.f : 0.f);
  EXPECT_EQ(ReadU32(kList0 + kMatricesUsed), 2u);
  Queue(1, 0);
  EXPECT_EQ(ReadU32(ReadU32(kList0 + kHead) + 0x14), b);
  EXPECT_EQ(ReadU32(kList0 + kMatrixCursor), b);
}

TEST_F(DrawListsTest, MissingListsDrawNothingAndTheResetStopsAtTheFirst) {
  PlantU32(kContext + kCtxLists + 4, 0);
  PlantU32(kContext + kCtxLists + 8, 0);
  context::DrawList1Pass();
  context::DrawList2Pass();
  EXPECT_EQ(ReadU8(kList2Active), 0);
  context::AddDrawItemToList1(kWork, 1);
  context::AddDrawItemToList2(kWork, 1);
  Queue(1, 0);
  context::kOpenInstanceLightList();  // the light lists no longer rewound
  const int resets = immediate_resets_;
  context::kResetDrawLists();
  EXPECT_EQ(ReadU32(kList0 + kHead), 0u) << "list 0 is reset";
  EXPECT_EQ(ReadU32(kList0 + kLightFlags), 0u) << "the light lists are not";
  EXPECT_EQ(immediate_resets_, resets);
  // A list the renderer set-up never reset (zero-filled) queues nothing and is not written at 0.
  constexpr uint32_t kFresh = kHeap + 0x200000;
  PlantU32(kContext + kCtxLists + 4, kFresh);
  context::AddDrawItemToList1(kWork, 1);
  EXPECT_EQ(ReadU32(kFresh + kHead), 0u);
  PlantU32(kContext + kCtxLists, kFresh);
  context::kOpenInstanceLightList();
  EXPECT_EQ(context::PushDrawMatrix(kWork), 0u);
  context::kQueueDrawItem(kWork, 128);
  EXPECT_EQ(ReadU32(kFresh + kHead), 0u);
  PlantU32(kContext + kCtxLists, 0);
  context::DrawList0Pass(0);
  context::kQueueDrawItem(kWork, 128);
  EXPECT_EQ(context::PushDrawMatrix(kWork), 0u);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(DrawListsTest, AFacingPartWithoutRecordsDrawsNothing) {
  // A facing part: records (+0), signed count (+4), mesh (+8).
  const uint32_t part = kWork + 0x100;
  PlantU32(part, kWork + 0x200);
  PlantU32(part + 8, 0x1234);
  PlantU32(kContext + kCtxDrawFlags, 0x40C);
  for (int16_t count : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    PlantU16(part + 4, static_cast<uint16_t>(count));
    context::DrawDeferredBillboards(part);
    EXPECT_EQ(ReadU32(kList0 + kLightFlags), 0x80u) << count << ": no record opened a list";
    EXPECT_EQ(ReadU32(kContext + kCtxDrawFlags), 0x40Cu);
    EXPECT_EQ(ReadU32(kContext + 4), 0x1234u);
  }
  for (const uint32_t records : {0u, 0xDEAD0000u}) {  // a count with no record array
    PlantU32(part, records);
    PlantU16(part + 4, 2);
    context::DrawDeferredBillboards(part);
    EXPECT_EQ(ReadU32(kList0 + kLightFlags), 0x80u) << records;
  }
  PlantU32(part, kWork + 0x200);
  context::DrawDeferredBillboards(part);  // two records, with objects of no part
  EXPECT_EQ(ReadU32(kList0 + kLightFlags), 0u);
}

// Mesh-part items: the default shader pair applies the material states with the part's
// sub-object value restored; the scene-transform shader draws with the item's matrix in the
// scene transform, which is restored after the draw.
TEST_F(DrawListsTest, MeshPartItemsRestoreTheirStateAroundTheDraw) {
  constexpr uint32_t kVertexShaders = 0x829A3ED0, kPixelShaders = 0x829A40D0;
  constexpr uint32_t kSceneTransformCell = 0x82C44A70;
  const uint32_t part = kWork, geometry = kWork + 0x100, pair = kWork + 0x200;
  const uint32_t scene = kWork + 0x300, matrix = kWork + 0x400;
  PlantU32(kVertexShaders, 0xA0);
  PlantU32(kVertexShaders + 4, 0xA1);
  PlantU32(kPixelShaders + 4 * 55, 0xB7);
  PlantU32(part, 0x5000);       // material
  PlantU32(part + 44, geometry);  // sub-object
  PlantU32(geometry + 4, 77);     // its value word
  PlantU32(pair, 0xA0);
  PlantU32(pair + 4, 0xB7);
  PlantU32(part + 72, pair);
  int applied = 0;
  uint32_t value_seen = 0;
  RegisterDouble(tavo::render::geometry::kIsMaterialFlag4Set, [](uint32_t) { return 0u; });
  RegisterDouble(tavo::render::geometry::kApplyMaterialRenderStates, [&] {
    ++applied;
    value_seen = ReadU32(geometry + 4);
  });
  std::vector<float> scene_seen;
  RegisterDouble(tavo::resource::mesh::kPushDrawContext,
                 [&](uint32_t) { scene_seen.push_back(ReadFloat(scene + 4 + 4 * 12)); });
  RegisterDouble(tavo::resource::mesh::kPopDrawContext, [] {});
  context::kQueueDrawItem(part, 1);
  PlantU32(geometry + 4, 5);
  context::kFlushDrawLists();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(value_seen, 77u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x5000u);

  // The scene-transform shader: vertex shader slot 1.
  PlantU32(pair, 0xA1);
  PlantU32(kSceneTransformCell, scene);
  PlantFloat(scene + 4 + 4 * 12, 3.0f);  // the scene matrix's translation x
  PlantFloat(matrix + 4 * 12, -9.0f);
  context::PushDrawMatrix(matrix);
  context::kQueueDrawItem(part, 1);
  context::kFlushDrawLists();
  EXPECT_EQ(applied, 1) << "not the plain path";
  EXPECT_EQ(scene_seen, (std::vector<float>{-9.0f}));
  EXPECT_FLOAT_EQ(ReadFloat(scene + 4 + 4 * 12), 3.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kDrawListGlobals + 4 + 4 * 12), -9.0f) << "the draw transform";
  EXPECT_EQ(ReadU32(kDrawListGlobals + 88) & 1u, 1u);
}

// Draw list 1 writes all four colour channels while it draws and leaves red, green and blue
// enabled after a non-empty pass; an empty pass leaves the mask as it was.
TEST_F(DrawListsTest, DrawListOneSetsTheColourWriteMaskAroundANonEmptyPass) {
  PlantU32(kColourWriteCache, 3);
  context::DrawList1Pass();
  EXPECT_EQ(ReadU32(kColourWriteCache), 3u);
  PlantU32(kWork, 0x5000);  // the part's material
  context::AddDrawItemToList1(kWork, 1);
  std::vector<uint32_t> seen;
  RegisterDouble(tavo::resource::mesh::kPushDrawContext, [&](uint32_t) {
    seen.push_back(ReadU32(kColourWriteCache));
    seen.push_back(ReadU8(kList1Active));
  });
  RegisterDouble(tavo::resource::mesh::kPopDrawContext, [] {});
  // The list already designates the item's light list: only the pass's change marker makes the
  // item's set-up count it as a change, which clears the list's light-list flags.
  const uint32_t lights = ReadU32(kList0 + kLightCursor);
  PlantU32(kList1 + kLightCursor, lights);
  PlantU32(kList1 + kLightFlags, 3);
  context::DrawList1Pass();
  EXPECT_EQ(seen, (std::vector<uint32_t>{15, 1}));
  EXPECT_EQ(ReadU32(kColourWriteCache), 7u);
  EXPECT_EQ(ReadU8(kList1Active), 0);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x5000u);
  EXPECT_EQ(ReadU32(kList1 + kLightCursor), lights);
  EXPECT_EQ(ReadU32(kList1 + kLightFlags), 0u) << "the change marker";
}

// An item keeps the draw context current when it is queued and pushes it around its drawing.
TEST_F(DrawListsTest, AnItemKeepsTheDrawContextOfItsQueueing) {
  PlantU32(kWork, 0x5000);
  tavo::resource::mesh::kPushDrawContext(0xC0FFEE);
  context::AddDrawItemToList1(kWork, 1);
  tavo::resource::mesh::kPopDrawContext();
  EXPECT_EQ(tavo::resource::mesh::GetDrawContext(), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kList1 + kHead) + 8), 0xC0FFEEu);
  std::vector<uint32_t> during;
  RegisterDouble(tavo::resource::mesh::kPopDrawContext, [&] {
    during.push_back(tavo::resource::mesh::GetDrawContext());
  });
  context::DrawList1Pass();
  EXPECT_EQ(during, (std::vector<uint32_t>{0xC0FFEE}));
}

}  // namespace

// The facing matrix: the camera matrix's columns as rows, the second row dropped and the rest
// scaled by the scene transform's scale factor for the scaled kinds (the stored factor of kinds 3
// and 4, the length of the matrix's first column for kinds 6, 7 and 8), the fourth column 0 and
// the last cell 1.
TEST_F(DrawListsTest, TheFacingMatrixTakesTheCameraColumnsScaledByTheSceneTransformKind) {
  constexpr uint32_t kSceneTransformCell = 0x82C44A70;
  const uint32_t view = kWork + 0x800, cell = kWork + 0x880, camera = kWork + 0x900;
  const uint32_t scene = kWork + 0xA00, out = kWork + 0xB00;
  PlantU32(kContext, view);
  PlantU32(view + 104, cell);
  PlantU32(cell, camera);
  for (uint32_t k = 0; k < 16; ++k) PlantFloat(camera + 8 + 4 * k, static_cast<float>(k + 1));
  PlantU32(kSceneTransformCell, scene);
  struct Case {
    uint32_t kind;
    float rows[3][3];  // the scene transform's axis rows
    float extra[3];
    float scale;       // 0: the plain form
  };
  const Case cases[] = {
      {1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}, 0},
      {2, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}, 0},
      {5, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {1, 1, 1}, 0},
      {3, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {2, 2, 2}, 2},
      {4, {{3, 0, 0}, {0, 5, 0}, {0, 0, 7}}, {3, 5, 7}, 3},
      {6, {{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}}, {2, 2, 2}, 2},
      // Rotated axis scales: the first column's length, not the stored first factor.
      {7, {{0, 2, 0}, {-1, 0, 0}, {0, 0, 1}}, {2, 1, 1}, 1},
      {8, {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    PlantU32(scene, c.kind);
    for (uint32_t r = 0; r < 3; ++r) {
      for (uint32_t k = 0; k < 3; ++k) PlantFloat(scene + 4 + 16 * r + 4 * k, c.rows[r][k]);
    }
    for (uint32_t k = 0; k < 3; ++k) PlantFloat(scene + 68 + 4 * k, c.extra[k]);
    PlantFloat(scene + 80, 1.0f);
    for (uint32_t k = 0; k < 16; ++k) PlantFloat(out + 4 * k, -99.0f);
    context::BuildFacingMatrix(vdk::GuestPtr<tavo::engine::transform::Matrix4>(out));
    // Camera cells c0..c15 hold 1..16.
    const float s = c.scale;
    const float plain[12] = {1, 5, 9, 0, 3, 7, 11, 0, 2, 6, 10, 0};
    const float scaled[12] = {s, 5 * s, 9 * s, 0, 0, 0, 0, 0, 2 * s, 6 * s, 10 * s, 0};
    for (uint32_t k = 0; k < 12; ++k) {
      EXPECT_FLOAT_EQ(ReadFloat(out + 4 * k), s == 0 ? plain[k] : scaled[k])
          << "kind " << c.kind << " cell " << k;
    }
    EXPECT_FLOAT_EQ(ReadFloat(out + 60), 1.0f) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(ReadFloat(out + 48), -99.0f) << "row 3 is the drawer's";
  }
}

// Without draw list 0 there is no matrix or light list for an item: lists 1 and 2 queue nothing.
TEST_F(DrawListsTest, ListsOneAndTwoQueueNothingWithoutDrawListZero) {
  PlantU32(kWork, 0x5000);
  int pushes = 0;
  RegisterDouble(tavo::resource::mesh::kPushDrawContext, [&](uint32_t) { ++pushes; });
  RegisterDouble(tavo::resource::mesh::kPopDrawContext, [] {});
  PlantU32(kContext + kCtxLists, 0);
  context::AddDrawItemToList1(kWork, 1);
  context::AddDrawItemToList2(kWork, 1);
  EXPECT_EQ(ReadU32(kList1 + kHead), 0u);
  EXPECT_EQ(ReadU32(kList2 + kHead), 0u);
  context::DrawDeferredLists(0);
  EXPECT_EQ(pushes, 0);
}

// A chain whose link loops back ends every walk after as many items as the list's store holds:
// the insertion of a further item, the flush and the list passes return, and the next frame
// draws as usual.
TEST_F(DrawListsTest, AChainThatLoopsEndsEveryWalk) {
  Queue(1, 1);
  Queue(2, 2);
  Queue(3, 3);
  PlantU32(kList0 + 2 * 184 + 0xA4, kList0);  // the third item links back to the first
  Queue(4, 9);
  context::kFlushDrawLists();
  EXPECT_LE(drawn_.size(), 4u);
  for (const uint32_t object : drawn_) EXPECT_TRUE(object >= 1 && object <= 4) << object;
  drawn_.clear();
  Queue(5, 0);
  context::kFlushDrawLists();
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{5}));

  PlantU32(kWork, 0x5000);  // the part's material
  int pushes = 0;
  RegisterDouble(tavo::resource::mesh::kPushDrawContext, [&](uint32_t) { ++pushes; });
  RegisterDouble(tavo::resource::mesh::kPopDrawContext, [] {});
  for (const uint32_t list : {kList1, kList2}) {
    pushes = 0;
    context::AddDrawItemToList(kWork, 1, list);
    context::AddDrawItemToList(kWork, 1, list);
    PlantU32(list + 184 + 0xA4, list);  // the second links back to the first
    context::AddDrawItemToList(kWork, 1, list);
    if (list == kList1) context::DrawList1Pass();
    if (list == kList2) context::DrawList2Pass();
    EXPECT_LE(pushes, 3);
    EXPECT_GE(pushes, 2);
  }
}

// The matrix pool and the light-list pool take one new block each for their 257th record, the
// next frame reusing both; every item keeps the matrix and the light list current when queued.
TEST_F(DrawListsTest, ThePoolsTakeOneBlockEachForTheirRecordAfter256ThatTheNextFrameReuses) {
  std::vector<uint32_t> phases;  // the phase pushes: the resource, or ~0 for a pushed phase
  RegisterDouble(tavo::engine::game::kPushPhaseForResource,
                 [&](uint32_t resource) { phases.push_back(resource); });
  RegisterDouble(tavo::engine::game::kPushMemoryPhase, [&](uint32_t) { phases.push_back(~0u); });
  for (int frame = 0; frame < 2; ++frame) {
    for (uint32_t i = 1; i <= 257; ++i) {
      PlantFloat(kWork, static_cast<float>(i));
      context::PushDrawMatrix(kWork);
      context::kOpenInstanceLightList();
      Queue(i, static_cast<int32_t>(i));
    }
    ASSERT_EQ(sizes_, (std::vector<uint32_t>{256u * 64u + 4u, 256u * 56u + 4u}));
    const uint32_t matrices = blocks_[0], lights = blocks_[1];
    EXPECT_EQ(ReadU32(kList0 + kMatrixCursor), matrices);
    EXPECT_EQ(ReadU32(kList0 + kMatricesUsed), 1u);
    EXPECT_FLOAT_EQ(ReadFloat(matrices), 257.0f);
    EXPECT_EQ(ReadU32(kList0 + kLightCursor), lights);
    EXPECT_EQ(ReadU32(kList0 + kLightsUsed), 1u);
    EXPECT_EQ(ReadU32(kList0 + kMatrices + 256 * 64), matrices) << "the embedded block's link";
    EXPECT_EQ(ReadU32(kList0 + kLightLists + 256 * 56), lights);
    EXPECT_EQ(ReadU32(matrices + 256 * 64), 0u);
    EXPECT_EQ(ReadU32(lights + 256 * 56), 0u);
    // The items in key order: the 256th and the 257th.
    uint32_t item = ReadU32(kList0 + kHead);
    for (int k = 1; k < 256; ++k) item = ReadU32(item + 0xA4);
    EXPECT_EQ(ReadU32(item + 0x14), kList0 + kMatrices + 255 * 64);
    EXPECT_EQ(ReadU32(item + 0x6C), kList0 + kLightLists + 255 * 56);
    item = ReadU32(item + 0xA4);
    EXPECT_EQ(ReadU32(item + 0xC), 257u);
    EXPECT_EQ(ReadU32(item + 0x14), matrices);
    EXPECT_EQ(ReadU32(item + 0x6C), lights);
    context::kFlushDrawLists();
    EXPECT_EQ(drawn_.size(), 257u * (frame + 1));
  }
  EXPECT_EQ(sizes_.size(), 2u) << "the second frame allocates nothing";
  // The matrix pool's block is taken in the phase of the pool itself, the light list's in the
  // current one.
  EXPECT_EQ(phases, (std::vector<uint32_t>{kList0 + kMatrices}));
}

// Items of lists 1 and 2 keep the state flags and a copy of the draw transform of their queueing;
// the passes put the state flags back (list 2 applying them item by item), list 1 raising its
// active byte around each item's draw and list 2 during its whole pass.
TEST_F(DrawListsTest, ListOneAndTwoItemsKeepTheirStateFlagsAndDrawTransform) {
  constexpr uint32_t kCtxStateFlags = 12, kCtxDrawTransform = 0x5A598;
  const uint32_t transform = kWork + 0x300;
  PlantU32(kWork, 0x5000);  // the part's material
  for (uint32_t k = 0; k < 21; ++k) PlantU32(transform + 4 * k, 0x7000 + k);
  PlantU32(kContext + kCtxDrawTransform, transform);
  PlantU32(kContext + kCtxStateFlags, 0x0800400);
  context::AddDrawItemToList1(kWork, 1);
  PlantU32(kContext + kCtxStateFlags, 0x8000000);
  context::AddDrawItemToList2(kWork, 1);
  for (const uint32_t list : {kList1, kList2}) {
    const uint32_t item = ReadU32(list + kHead);
    ASSERT_NE(item, 0u);
    for (uint32_t k = 0; k < 21; ++k) EXPECT_EQ(ReadU32(item + 0x18 + 4 * k), 0x7000 + k) << k;
  }
  EXPECT_EQ(ReadU32(ReadU32(kList1 + kHead) + 0x98), 0x0800400u);
  EXPECT_EQ(ReadU32(ReadU32(kList2 + kHead) + 0x98), 0x8000000u);
  PlantU32(kContext + kCtxStateFlags, 0);
  std::vector<uint32_t> applied, seen;
  RegisterDouble(tavo::render::geometry::kApplyContextStateFlag,
                 [&] { applied.push_back(ReadU32(kContext + kCtxStateFlags)); });
  RegisterDouble(tavo::resource::mesh::kPushDrawContext, [&](uint32_t) {
    seen.push_back(ReadU32(kContext + kCtxStateFlags));
    seen.push_back(ReadU8(kList1Active));
    seen.push_back(ReadU8(kList2Active));
  });
  RegisterDouble(tavo::resource::mesh::kPopDrawContext,
                 [&] { seen.push_back(ReadU8(kList2Active)); });
  context::DrawDeferredLists(0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x0800400, 1, 0, 0, 0x8000000, 0, 1, 1}));
  EXPECT_EQ(applied, (std::vector<uint32_t>{0x8000000}));
  EXPECT_EQ(ReadU8(kList1Active), 0);
  EXPECT_EQ(ReadU8(kList2Active), 0);
}

// The scene view's closing steps at their entries (each handed the view record, which none
// reads): the first draws lists 1 and 2 and leaves every list queued, with the render-parameter
// hooks reset (the cached shaders cleared); the second flushes draw list 0 and empties all
// three; the third changes nothing.
TEST_F(DrawListsTest, TheViewClosingEntriesDrawTheDeferredListsThenFlushAndEmptyThem) {
  constexpr uint32_t kView = kWork + 0x800;
  constexpr uint32_t kShaderCache = 0x82AABCD8 + 64;  // vertex, then pixel shader
  const vdk::guest::Entry<0x821DCD00, void(uint32_t)> draw_deferred;
  const vdk::guest::Entry<0x821DDE48, void(uint32_t)> flush;
  const vdk::guest::Entry<0x821DB638, void(uint32_t)> nothing;
  PlantU32(kWork, 0x5000);  // the parts' material
  int pushes = 0;
  RegisterDouble(tavo::resource::mesh::kPushDrawContext, [&](uint32_t) { ++pushes; });
  RegisterDouble(tavo::resource::mesh::kPopDrawContext, [] {});
  Queue(7, 0);
  context::AddDrawItemToList1(kWork, 1);
  context::AddDrawItemToList2(kWork, 1);
  PlantU32(kShaderCache, 0x5A000001);
  PlantU32(kShaderCache + 4, 0x5F000001);

  draw_deferred(kView);
  EXPECT_EQ(pushes, 2) << "one item of list 1, one of list 2";
  EXPECT_TRUE(drawn_.empty()) << "draw list 0 waits for the flush";
  EXPECT_EQ(ReadU32(kShaderCache), 0u);
  EXPECT_EQ(ReadU32(kShaderCache + 4), 0u);
  for (const uint32_t list : {kList0, kList1, kList2}) EXPECT_NE(ReadU32(list + kHead), 0u);

  nothing(kView);
  EXPECT_EQ(pushes, 2);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_NE(ReadU32(kList0 + kHead), 0u);

  flush(kView);
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{7}));
  EXPECT_EQ(pushes, 2) << "the flush draws list 0 only";
  for (const uint32_t list : {kList0, kList1, kList2}) EXPECT_EQ(ReadU32(list + kHead), 0u);
}

// A queued facing part at flush: the world matrix is the item's matrix and every record goes
// through the state set-up again; only the records it leaves deferred get the material states.
TEST_F(DrawListsTest, AFacingPartItemRedrawsTheRecordsTheSetUpLeavesDeferred) {
  constexpr uint32_t kCtxDeferFlags = 0x14, kCtxWorldMatrix = 0x5A670;
  const uint32_t part = kWork + 0x100, records = kWork + 0x200, matrix = kWork + 0x400;
  PlantU32(part, records);
  PlantU16(part + 4, 3);  // three records whose objects lead to no material
  PlantU32(part + 8, 0x1234);
  int applied = 0;
  RegisterDouble(tavo::render::geometry::kApplyMaterialRenderStates, [&] { ++applied; });
  for (const uint32_t defer : {0x8000u, 0u}) {
    applied = 0;
    for (uint32_t k = 0; k < 16; ++k) PlantFloat(matrix + 4 * k, static_cast<float>(k) - 4.5f);
    context::PushDrawMatrix(matrix);
    context::kQueueDrawItem(part, 3);
    PlantU32(kContext + kCtxDeferFlags, defer);
    context::kFlushDrawLists();
    EXPECT_EQ(applied, defer != 0 ? 3 : 0);
    for (uint32_t k = 0; k < 16; ++k) {
      EXPECT_FLOAT_EQ(ReadFloat(kContext + kCtxWorldMatrix + 4 * k), static_cast<float>(k) - 4.5f);
    }
    EXPECT_EQ(ReadU32(kContext + 4), 0x1234u) << "the part's mesh is the current mesh";
    PlantFloat(matrix, 0.0f);
    for (uint32_t k = 0; k < 16; ++k) PlantU32(kContext + kCtxWorldMatrix + 4 * k, 0);
  }
}

// An item queued without object parameters writes the off value into the enable word (the rest
// keeps what the slot held) and is drawn with the parameters disabled; an item queued with a
// block copies its nine words and is drawn with them.
TEST_F(DrawListsTest, AnItemsObjectParametersAreEnabledOnlyWhenQueuedWithABlock) {
  constexpr uint32_t kCtxObjectParams = 0x5A6B0;
  const uint32_t block = kWork + 0x500;
  for (uint32_t k = 0; k < 9; ++k) PlantFloat(block + 4 * k, 10.0f + k);
  PlantFloat(kList0 + 0x70 + 4 * 5, 1.0e9f);  // the first item slot's stale enable word
  std::vector<uint32_t> calls;  // 1 enabled, 0 disabled
  RegisterDouble(tavo::render::parameters::kEnableObjectShaderParams, [&] { calls.push_back(1); });
  RegisterDouble(tavo::render::parameters::kDisableObjectShaderParams, [&] { calls.push_back(0); });
  std::vector<uint32_t> params_seen;
  RegisterDouble(context::kDrawListHook,
                 [&](uint32_t) { params_seen.push_back(ReadU32(kContext + kCtxObjectParams)); });
  Queue(1, 0);
  EXPECT_LT(ReadFloat(kList0 + 0x70 + 4 * 5), 0.0f);
  PlantU32(kContext + kCtxObjectParams, block);
  Queue(2, 1);
  for (uint32_t k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(ReadFloat(kList0 + 184 + 0x70 + 4 * k), 10.0f + k);
  context::kFlushDrawLists();
  EXPECT_EQ(calls, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(params_seen, (std::vector<uint32_t>{0, kList0 + 184 + 0x70}));
}

// Kinds other than 1, 3 and 128 are queued without following their object and skipped by the
// passes; a mesh-part or facing-part item without an object draws nothing.
TEST_F(DrawListsTest, ItemsOfOtherKindsOrWithoutAnObjectDrawNothing) {
  constexpr uint32_t kForged = 0xDEAD0000;  // no memory there
  int applied = 0;
  RegisterDouble(tavo::render::geometry::kApplyMaterialRenderStates, [&] { ++applied; });
  for (const uint32_t kind : {0u, 2u, 4u, 127u, 129u, 0x80000001u, 0xFFFFFFFFu}) {
    context::kQueueDrawItem(kForged, kind);
    EXPECT_EQ(ReadU32(ReadU32(kList0 + kHead) + 0xAC), 0u) << kind;
  }
  context::kQueueDrawItem(0, 1);
  context::kQueueDrawItem(0, 3);
  context::kQueueDrawItem(kForged, 1);  // a mesh part and a facing part to nowhere
  context::kQueueDrawItem(kForged, 3);
  Queue(kForged, 5);  // a hook item hands its object on as it is
  context::kFlushDrawLists();
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{kForged}));
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(ReadU32(kList0 + kHead), 0u);
}

// A frame of 200 instances of three parts each, queued under their own draw context, matrix and
// light list, some under the pass select: the flush draws every item once, the pass-0 items in
// ascending key order (equal keys in queue order) and then the pass-1 items, each with the
// instance's draw context, matrix and light list current; the next frame reuses the pools.
TEST_F(DrawListsTest, AFrameOf200InstancesIsDrawnInOrderWithEachInstancesState) {
  const uint32_t part = kWork, geometry = kWork + 0x100, pair = kWork + 0x200;
  const uint32_t matrix = kWork + 0x300;
  constexpr uint32_t kDrawContextStack = 0x82CA8100;  // ten entries, then the top word
  PlantU32(part, 0x5000);         // material
  PlantU32(part + 44, geometry);  // sub-object
  PlantU32(part + 72, pair);      // a shader pair of its own
  PlantU32(pair, 0xA5);
  PlantU32(pair + 4, 0xB5);
  RegisterDouble(tavo::render::geometry::kIsMaterialFlag4Set, [](uint32_t) { return 0u; });
  struct Drawn {
    uint32_t context, count, ambient;
    float x;
    bool operator==(const Drawn&) const = default;
  };
  std::vector<Drawn> seen;
  RegisterDouble(tavo::resource::mesh::kPushDrawContext, [&](uint32_t value) {
    const uint32_t lights = ReadU32(kList0 + kLightCursor);
    seen.push_back({value, ReadU8(lights), ReadU32(lights + 36),
                    ReadFloat(kDrawListGlobals + 4 + 4 * 12)});
  });
  RegisterDouble(tavo::resource::mesh::kPopDrawContext, [] {});
  struct Queued {
    uint32_t pass;
    int32_t key;
    Drawn drawn;
  };
  for (int frame = 0; frame < 2; ++frame) {
    std::vector<Queued> queued;
    for (uint32_t i = 0; i < 200; ++i) {
      for (uint32_t k = 0; k < 16; ++k) PlantFloat(matrix + 4 * k, k == 12 ? float(i) : 0.0f);
      context::PushDrawMatrix(matrix);
      context::kOpenInstanceLightList();
      for (uint32_t k = 0; k < i % 11; ++k) context::AddInstanceLight(0x1000 + k);
      context::SetInstanceAmbient(0xA000 + i);
      const int32_t key = static_cast<int32_t>((i * 37) % 50) - 25;
      PlantU32(kSortKey, static_cast<uint32_t>(key));
      context::SetDeferredPassSelect(i % 10 == 0 ? 1 : 0);
      PlantU32(kDrawContextStack, 0x50000 + i);  // the stack holding one value
      PlantU32(kDrawContextStack + 40, kDrawContextStack + 4);
      for (int p = 0; p < 3; ++p) {
        context::kQueueDrawItem(part, 1);
        queued.push_back({i % 10 == 0 ? 1u : 0u, key,
                          {0x50000 + i, std::min(i % 11, 8u), 0xA000 + i, float(i)}});
      }
      PlantU32(kDrawContextStack + 40, kDrawContextStack);
    }
    context::SetDeferredPassSelect(0);
    std::stable_sort(queued.begin(), queued.end(), [](const Queued& a, const Queued& b) {
      return a.pass != b.pass ? a.pass < b.pass : a.key < b.key;
    });
    seen.clear();
    context::kFlushDrawLists();
    ASSERT_EQ(seen.size(), queued.size());
    for (size_t n = 0; n < seen.size(); ++n) {
      ASSERT_EQ(seen[n], queued[n].drawn) << "frame " << frame << " draw " << n;
    }
  }
  EXPECT_TRUE(sizes_.empty()) << "600 items, 200 matrices and 200 light lists fit the first blocks";
}
