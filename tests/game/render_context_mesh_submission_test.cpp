// Mesh-instance submission: the draw limit, the render context's fields of the instance, each
// part drawn at once or queued by its kind, its material, its shader pair and the mesh's list
// flags, the facing parts' records, the matrix every queued item refers to, and meshes whose
// part arrays, parts or facing records are missing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/context/context_api.h"
#include "render/context/draw_list_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/scatter/scatter_records.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace context = tavo::render::context;
namespace geometry = tavo::render::geometry;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kSceneTransform = 0x82C44A70;
constexpr uint32_t kSceneFlagB = 0x82C3EE8D;
constexpr uint32_t kOpaqueAlpha = 0x82009C4C;
constexpr uint32_t kShaderBlocks = 0x829A3ED0;  // vertex shader slots, then pixel shader slots
constexpr uint32_t kCtxMeshPart = 0x5A6D4, kCtxAlpha = 0x5A6CC, kCtxLists = 0x5A664;
constexpr uint32_t kCtxWorldMatrix = 0x5A670;
// Draw list words: the first matrix slot, the matrices used, the head of the chain.
constexpr uint32_t kLists = 0x39100000;
constexpr uint32_t kMatrices = 188440, kMatricesUsed = 204844, kHead = 219216;
constexpr uint32_t kItemObject = 0x0C, kItemKind = 0, kItemMatrix = 0x14;
// The view that orients scatter sprites, set for every mesh part handled.
const uint32_t kSpriteView = geometry::kScatter.address() +
                             static_cast<uint32_t>(offsetof(geometry::ScatterGlobals, sprite_view));

class MeshSubmissionTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kView = kScratch + 0x2000;
  static constexpr uint32_t kCell = kScratch + 0x2100;
  static constexpr uint32_t kCamera = kScratch + 0x2200;
  static constexpr uint32_t kScene = kScratch + 0x2400;
  static constexpr uint32_t kMesh = kScratch + 0x2500;
  static constexpr uint32_t kKinds = kScratch + 0x2600;
  static constexpr uint32_t kParts = kScratch + 0x2700;
  static constexpr uint32_t kFacing = kScratch + 0x2800;
  static constexpr uint32_t kPart = kScratch + 0x2900;      // a mesh part (76 bytes)
  static constexpr uint32_t kPair = kScratch + 0x2A00;      // its shader pair
  static constexpr uint32_t kMaterial = kScratch + 0x3000;  // 392 bytes
  static constexpr uint32_t kRecords = kScratch + 0x3400;   // facing records, 44 bytes each
  static constexpr uint32_t kObjects = kScratch + 0x3800;   // their objects, 32 bytes each
  static constexpr uint32_t kHolders = kScratch + 0x3A00;   // their material holders

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    Commit(kLists, 0xC0000);
    PlantU32(kContextPointer, kContext);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kContext + kCtxLists + 4 * i, kLists + 0x40000 * i);
    RegisterDouble(context::kResetImmediateBatchCount, [] {});
    RegisterDouble(geometry::kUpdateMaterialAnimation, [](uint32_t) {});
    RegisterDouble(geometry::kComputeMaterialDrawParams, [] {});
    RegisterDouble(context::kQueueDrawItem, [this](uint32_t object, uint32_t kind) {
      queued_.push_back({object, kind});
    });
    context::kResetDrawLists();
    PlantFloat(kOpaqueAlpha, 0.99f);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantU32(kSceneTransform, kScene);
    PlantU32(kScene, 1);
    PlantU8(kSceneFlagB, 0);
    for (uint32_t i = 0; i < 92; i += 4)
      PlantU32(kMesh + i, 0);
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kParts);
    // Two parts the submission does not draw: kind 7, and a facing part without records.
    PlantU16(kMesh + 38, 2);
    PlantU16(kKinds, 7);
    PlantU16(kKinds + 2, 3);
    PlantU32(kParts, 0);
    PlantU32(kParts + 4, kFacing);
    PlantU32(kFacing, 0);
    PlantU32(kFacing + 8, 0);
    for (uint32_t i = 0; i < 76; i += 4)
      PlantU32(kPart + i, 0);
    for (uint32_t i = 0; i < 392; i += 4)
      PlantU32(kMaterial + i, 0);
    PlantU32(kShaderBlocks, 0x5100);              // vertex shader 0
    PlantU32(kShaderBlocks + 512 + 4 * 55, 0x5255);  // pixel shader 55
  }

  void PlantContextMarks() {
    for (uint32_t offset : {0u, 4u, 8u, 0x14u, 0x5A594u, 0x5A598u, 0x5A648u})
      PlantU32(kContext + offset, 0xEEEEEEEE);
  }

  // The mesh holds the one kind-1 part kPart.
  void PlantOneMeshPart(uint32_t list_flags) {
    PlantU16(kMesh + 38, 1);
    PlantU16(kKinds, 1);
    PlantU32(kParts, kPart);
    PlantU32(kMesh + 88, list_flags);
  }

  uint32_t Head(int list) const { return ReadU32(kLists + 0x40000 * list + kHead); }

  struct Queued {
    uint32_t object, kind;
    bool operator==(const Queued&) const = default;
  };
  std::vector<Queued> queued_;
};

TEST_F(MeshSubmissionTest, TheDrawLimitAndTheInstanceFields) {
  struct Case {
    int16_t limit;
    bool drawn;
  };
  const Case cases[] = {{5000, true}, {5001, false}, {-1, true}, {0x7FFF, false}};
  for (const Case& c : cases) {
    PlantU16(kMesh + 36, static_cast<uint16_t>(c.limit));
    PlantContextMarks();
    context::kDrawMeshInstance(kView, kMesh, 0x80000404);
    if (!c.drawn) {
      EXPECT_EQ(ReadU32(kContext + 4), 0xEEEEEEEEu) << c.limit << ": not even the context";
      continue;
    }
    EXPECT_EQ(ReadU32(kContext + 0), kView) << c.limit;
    EXPECT_EQ(ReadU32(kContext + 4), kMesh);
    EXPECT_EQ(ReadU32(kContext + 8), 0x80000404u) << "the draw flags are back after the facing part";
    EXPECT_EQ(ReadU32(kContext + 0x14), 0u);
    EXPECT_EQ(ReadU32(kContext + 0x5A594), kCamera + 4) << "the camera's transform";
    EXPECT_EQ(ReadU32(kContext + 0x5A598), kScene);
    EXPECT_EQ(ReadU32(kContext + 0x5A648), kCamera);
  }
}

TEST_F(MeshSubmissionTest, AFacingPartWithoutRecordsDrawsAndQueuesNothing) {
  for (uint16_t count : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x8000}}) {
    PlantU16(kFacing + 4, count);
    PlantU32(kContext + 0x5A644, 0x12345678);
    PlantU32(kSpriteView, 0);
    context::kDrawMeshInstance(kView, kMesh, 0x404);
    EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u) << count << ": no record's material taken";
    EXPECT_EQ(ReadU32(kSpriteView), 0u) << "no mesh part";
    EXPECT_EQ(ReadU32(kFacing + 8), 0u) << count << ": nothing queued";
    EXPECT_EQ(ReadU32(kContext + 8), 0x404u);
  }
}

// Where one mesh part goes: draw list 1 or 2, draw list 0 (queued), drawn with its own shaders
// (the part becomes the context's current mesh part) or drawn plain (none of these).
TEST_F(MeshSubmissionTest, EachMeshPartIsQueuedOrDrawnByItsMaterialPairAndListFlags) {
  enum Pair { kNone, kUnchosen, kNoPixelShader, kDefault, kOwn, kToNowhere };
  enum Where { kList1, kList2, kQueued, kShaded, kPlain };
  struct Case {
    uint32_t list_flags;
    Pair pair;
    bool scatter;  // the material has flag 0x4
    bool opaque;   // render alpha 1 (a real material below the opaque alpha defers)
    bool material;
    Where where;
  };
  const Case cases[] = {
      {0, kNone, false, true, false, kPlain},
      {0, kUnchosen, false, true, false, kPlain},
      {0, kNoPixelShader, false, true, false, kPlain},
      {0, kDefault, false, true, false, kPlain},
      {0, kToNowhere, false, true, false, kPlain},  // a pair outside guest memory is none
      {0, kOwn, false, true, true, kShaded},
      {0, kOwn, false, false, true, kQueued},
      {0x10, kNone, false, true, false, kList1},
      {0x10, kOwn, false, true, true, kList1},
      {0x20, kOwn, false, true, true, kList2},
      {0x30, kDefault, false, true, false, kList2},
      // A scatter material follows its own set-up whatever the list flags.
      {0x30, kOwn, true, false, true, kQueued},
      {0x20, kNone, true, false, true, kQueued},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    context::kResetDrawLists();
    queued_.clear();
    PlantOneMeshPart(c.list_flags);
    PlantU32(kPart, c.material ? kMaterial : 0);
    PlantU16(kMaterial + 90, c.scatter ? 0x4 : 0);
    PlantFloat(kContext + kCtxAlpha, c.opaque ? 1.0f : 0.0f);
    PlantU32(kContext + kCtxMeshPart, 0);
    PlantU32(kSpriteView, 0);
    const uint32_t pairs[] = {0, 0xFFFFFFFF, kPair, kPair, kPair, 0x3F000000};
    PlantU32(kPart + 72, pairs[c.pair]);
    PlantU32(kPair, c.pair == kOwn ? 0x5101 : 0x5100);
    PlantU32(kPair + 4, c.pair == kNoPixelShader ? 0 : c.pair == kOwn ? 0x5201 : 0x5255);
    context::kDrawMeshInstance(kView, kMesh, 0);
    const bool list1 = Head(1) != 0, list2 = Head(2) != 0;
    EXPECT_EQ(list1, c.where == kList1);
    EXPECT_EQ(list2, c.where == kList2);
    if (list1) {
      EXPECT_EQ(ReadU32(Head(1) + kItemObject), kPart);
    }
    if (list2) {
      EXPECT_EQ(ReadU32(Head(2) + kItemObject), kPart);
    }
    const std::vector<Queued> expected_queue =
        c.where == kQueued ? std::vector<Queued>{{kPart, 1}} : std::vector<Queued>{};
    EXPECT_EQ(queued_, expected_queue);
    EXPECT_EQ(ReadU32(kContext + kCtxMeshPart), c.where == kShaded ? kPart : 0u);
    EXPECT_EQ(ReadU32(kContext + 0x14), 0u) << "no defer bit after the part";
    EXPECT_EQ(ReadU32(kSpriteView), kView);
  }
}

TEST_F(MeshSubmissionTest, AnItemQueuedWithoutASceneTransformTakesTheDefaultMatrix) {
  const uint32_t defaults = context::kDrawListGlobals.address() +
                            static_cast<uint32_t>(offsetof(context::DrawListGlobals,
                                                           default_draw_matrix));
  for (uint32_t i = 0; i < 16; ++i) PlantFloat(defaults + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  PlantOneMeshPart(0x20);
  PlantU32(kSceneTransform, 0);
  // A game object's mesh with no light of its own: no light selection reads the transform.
  context::DrawObjectMesh(kView, kMesh, 0, 0);
  ASSERT_NE(Head(2), 0u);
  EXPECT_EQ(ReadU32(kLists + kMatricesUsed), 1u);
  EXPECT_EQ(ReadU32(Head(2) + kItemMatrix), kLists + kMatrices);
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(ReadFloat(kLists + kMatrices + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// Three records: the first drawn at once, the second and third deferred by their material (the
// render alpha is below the opaque one): one kind-3 item, at the second.
TEST_F(MeshSubmissionTest, AFacingPartQueuesOneItemAtItsFirstDeferredRecord) {
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kRecords + 44 * i, kObjects + 32 * i);
    PlantU32(kObjects + 32 * i + 20, kHolders + 4 * i);
    PlantU32(kHolders + 4 * i, i == 0 ? 0 : kMaterial);
  }
  PlantU32(kFacing, kRecords);
  PlantU16(kFacing + 4, 3);
  PlantFloat(kContext + kCtxAlpha, 0.5f);
  for (uint32_t i = 0; i < 16; ++i) PlantFloat(kScene + 4 + 4 * i, 2.0f + static_cast<float>(i));
  PlantU32(kContext + kCtxWorldMatrix, 0);
  context::kDrawMeshInstance(kView, kMesh, 0x404);
  EXPECT_EQ(queued_, (std::vector<Queued>{{kFacing, 3}}));
  EXPECT_EQ(ReadU32(kFacing + 8), kMesh);
  EXPECT_EQ(ReadU32(kLists + kMatricesUsed), 2u) << "the instance's matrix and the facing part's";
  EXPECT_EQ(ReadFloat(kContext + kCtxWorldMatrix), 2.0f) << "the record drawn at once";
  EXPECT_EQ(ReadU32(kContext + 8), 0x404u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
}

TEST_F(MeshSubmissionTest, MissingArraysPartsAndRecordObjectsDrawNothingOfThem) {
  // Slots whose part is missing are skipped; the mesh's last part still goes to draw list 2.
  PlantU16(kMesh + 38, 3);
  PlantU16(kKinds, 1);
  PlantU16(kKinds + 2, 3);
  PlantU16(kKinds + 4, 1);
  PlantU32(kParts, 0);
  PlantU32(kParts + 4, 0);
  PlantU32(kParts + 8, kPart);
  PlantU32(kMesh + 88, 0x20);
  context::kDrawMeshInstance(kView, kMesh, 0);
  ASSERT_NE(Head(2), 0u);
  EXPECT_EQ(ReadU32(Head(2) + kItemObject), kPart);
  EXPECT_EQ(ReadU32(Head(2) + kItemKind), 1u);
  // A negative part count: no part at all.
  context::kResetDrawLists();
  PlantU16(kMesh + 38, 0xFFFF);
  context::kDrawMeshInstance(kView, kMesh, 0);
  EXPECT_EQ(Head(2), 0u);
  PlantU16(kMesh + 38, 3);
  // No kinds or no parts array: no part at all.
  for (uint32_t field : {16u, 20u}) {
    context::kResetDrawLists();
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kParts);
    PlantU32(kMesh + field, 0);
    context::kDrawMeshInstance(kView, kMesh, 0);
    EXPECT_EQ(Head(2), 0u) << field;
  }
  // Facing records whose object, or whose object's part, is missing have no material.
  PlantU32(kMesh + 16, kKinds);
  PlantU32(kMesh + 20, kParts);
  PlantU16(kMesh + 38, 1);
  PlantU16(kKinds, 3);
  PlantU32(kParts, kFacing);
  PlantU32(kFacing, kRecords);
  PlantU16(kFacing + 4, 2);
  PlantU32(kRecords, 0);
  PlantU32(kRecords + 44, kObjects);
  PlantU32(kObjects + 20, 0);
  PlantU32(kContext + 0x5A644, 0x12345678);
  context::kDrawMeshInstance(kView, kMesh, 0);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0u);
  EXPECT_TRUE(queued_.empty());
  // A facing part with records counted but no record array.
  PlantU32(kFacing, 0);
  PlantU16(kFacing + 4, 3);
  PlantU32(kContext + 0x5A644, 0x12345678);
  context::kDrawMeshInstance(kView, kMesh, 0);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u);
  EXPECT_TRUE(queued_.empty());
  // A null mesh or a view without a camera cell.
  context::kDrawMeshInstance(kView, 0, 0);
  context::DrawObjectMesh(kView, 0, 0, 0);
  PlantU32(kView + 104, 0);
  context::kDrawMeshInstance(kView, kMesh, 0);
  EXPECT_EQ(ReadU32(kContext + 0x5A648), 0u);
  context::kDrawMeshInstance(0, kMesh, 0);
  EXPECT_EQ(ReadU32(kContext + 0x5A594), 0u);
}

// A part's material comes from level data: a material record or a stage's texture record that
// does not lie whole in memory keeps the part from being drawn (its geometry build refuses it too);
// a texture record in memory leaves it drawn.
TEST_F(MeshSubmissionTest, APartWhoseMaterialOrStageTextureLiesOutsideMemoryIsNotDrawn) {
  constexpr uint32_t kTexture = kScratch + 0x4000;  // 336 bytes
  constexpr uint32_t kNowhere = 0x00100000;
  struct Case {
    const char* name;
    uint32_t material;
    uint32_t stage;  // the stage whose texture word is set
    uint32_t texture;
    bool drawn;
  };
  const Case cases[] = {
      {"a stage texture in memory", kMaterial, 0, kTexture, true},
      {"stage 0's texture outside memory", kMaterial, 0, kNowhere, false},
      {"stage 3's texture outside memory", kMaterial, 3, kNowhere, false},
      {"a texture record running past memory", kMaterial, 1, 0xFFFFFF00, false},
      {"the material outside memory", kNowhere, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context::kResetDrawLists();
    queued_.clear();
    for (uint32_t i = 0; i < 392; i += 4) PlantU32(kMaterial + i, 0);
    PlantOneMeshPart(0x20);
    PlantU32(kPart, c.material);
    if (c.material == kMaterial) PlantU32(kMaterial + 104 + 72 * c.stage, c.texture);
    context::kDrawMeshInstance(kView, kMesh, 0);
    EXPECT_EQ(Head(2) != 0, c.drawn);
    EXPECT_TRUE(queued_.empty());
  }
}

// A game object's mesh: its light list (opened only for a light of its own) records render
// alpha 1, and the alpha before the call comes back clamped to 0..1.
TEST_F(MeshSubmissionTest, AnObjectMeshIsSubmittedAtFullAlphaWithItsOwnLightOnly) {
  constexpr uint32_t kLightCursor = 219192, kListAlpha = 40, kListFlags = 44;
  const uint32_t light = kScratch + 0x4000;  // a light that is off: the list stays empty
  for (uint32_t i = 0; i < 272; i += 4)
    PlantU32(light + i, 0);
  struct Case {
    uint32_t light;
    float before, after;
  };
  const Case cases[] = {{light, 0.25f, 0.25f}, {light, 1.5f, 1.0f}, {light, -0.5f, 0.0f},
                        {0, 0.25f, 0.25f}};
  const vdk::guest::Entry<0x821DDCF8, void(uint32_t, uint32_t, uint32_t, uint32_t)>
      draw_dynamic_mesh;
  for (const Case& c : cases) {
    context::kResetDrawLists();
    const uint32_t list = ReadU32(kLists + kLightCursor);
    PlantFloat(list + kListAlpha, 7.0f);
    PlantU32(list + kListFlags, 0x77);
    PlantFloat(kContext + kCtxAlpha, c.before);
    // The game's dynamic mesh drawers reach it at its entry.
    draw_dynamic_mesh(kView, kMesh, c.light, 0x10);
    EXPECT_EQ(ReadFloat(kContext + kCtxAlpha), c.after) << c.before;
    EXPECT_EQ(ReadFloat(list + kListAlpha), c.light != 0 ? 1.0f : 7.0f) << c.before;
    EXPECT_EQ(ReadU32(list + kListFlags), c.light != 0 ? 0x10u : 0x77u) << c.before;
    EXPECT_EQ(ReadU32(kContext + 8), 0x10u);
  }
}

}  // namespace
