// The vertex-shader constant uploads against hand-computed registers: the viewport pair, the stage
// rows with the mode-4 mapping, the transform family with its stage counts, the default-stage,
// environment and lit variants, and the pending groups each marks.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "resource/mesh/mesh_api.h"
#include "resource/mesh/skinning/skinning_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_records.h"
#include "resource_mesh_vertex_constants_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

// Exercises the constant uploads through guest memory: a test plants matrices, stages or lights,
// calls an upload, then reads the device's constant registers, its pending mask and the
// current-stage word. UploadsTest::SetUp plants one known scene and fills c0 to c80 with a
// sentinel, so a register left alone can be told from one loaded with zero. LitUploadTest adds
// lights and the expected layout of a light group. Registers keep their values between calls in a
// test, so they must be refilled before the same result is expected twice.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// V (a scale and a translation) and P (perspective-like: w = z); V x P and W x V x P with W a
// translation by 10 along x, worked by hand.
const Mat4 kViewRows = {{{1, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}}};
// Columns three and four are equal, so z and w come out the same and c2 equals c3 in both expected
// results. The last row of V x P, from (1, 2, 3, 1), is 0.5, 2 * 0.25 = 0.5, 3, 3.
const Mat4 kProjectionRows = {{{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}}};
const Mat4 kTranslation = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}}};
// Transposed: the registers c0..c3.
const Mat4 kViewProjectionRegisters = {
    {{0.5f, 0, 0, 0.5f}, {0, 0.75f, 0, 0.5f}, {0, 0, 4, 3}, {0, 0, 4, 3}}};
// Only c0.w differs from the plain view projection: the last row's x becomes 10 + 1 = 11, and 11 *
// 0.5 = 5.5.
const Mat4 kWorldViewProjectionRegisters = {
    {{0.5f, 0, 0, 5.5f}, {0, 0.75f, 0, 0.5f}, {0, 0, 4, 3}, {0, 0, 4, 3}}};

class UploadsTest : public VertexConstantsTest {
 protected:
  void SetUp() override {
    VertexConstantsTest::SetUp();
    SetViewport(0, 0, 1280, 720);
    PlantMatrix(kViewMatrix, kViewRows);
    PlantMatrix(kProjectionMatrix, kProjectionRows);
    for (uint32_t s = 0; s < 4; ++s)
      PlantStage(s, 0, 0.25f * (s + 1), 0.125f * (s + 1));
    // The static stage matrix's rows as the image holds them.
    PlantMatrix(kStageMatrix, {{{0, 0, 0, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}});
    // Stays after the viewport call, since it also clears the pending mask. The highest register
    // read by a test is c75.
    FillRegisters(0, 80, kSentinel);
    PlantU32(kCurrentStage, 0);
  }
  void ExpectTransform(const Mat4& registers) {
    for (uint32_t r = 0; r < 4; ++r)
      EXPECT_EQ(Register(r), registers[r]) << "c" << r;
  }
  Vec4 StageRow(uint32_t s) const { return {0.25f * (s + 1), 0.125f * (s + 1), 0, 0}; }
};

TEST_F(UploadsTest, TheViewportGivesItsCentreAndHalfSize) {
  struct Case {
    uint32_t x, y, width, height;
    Vec4 centre, half;
  };
  // In the last row each half is cut to a whole number before the origin is added: 100 + 201 / 2 =
  // 200 and 50 + 101 / 2 = 100, where float halves would give 200.5 and 100.5. The y half is
  // negated.
  const Case cases[] = {
      {0, 0, 1280, 720, {640, 360, 0, 0}, {640, -360, kViewportDepthScale, 0}},
      // Halved in integers before the conversion.
      {0, 0, 3, 5, {1, 2, 0, 0}, {1, -2, kViewportDepthScale, 0}},
      {100, 50, 201, 101, {200, 100, 0, 0}, {100, -50, kViewportDepthScale, 0}},
  };
  for (const Case& c : cases) {
    SetViewport(c.x, c.y, c.width, c.height);
    ClearPending();
    UploadViewportConstants();
    EXPECT_EQ(Register(37), c.centre) << c.width;
    EXPECT_EQ(Register(38), c.half) << c.width;
    // A group covers four registers, so c37 and c38 fall in group 37 / 4 = 9, bit 54 of the mask.
    EXPECT_EQ(Pending(), Group(9)) << "only the group of c36..c39";
  }
}

TEST_F(UploadsTest, TheViewportFillsItsZerosFromTheImageConstant) {
  // Negative zero equals zero in a float comparison, so the checks compare bits; the sign bit
  // shows that the planted constant was read.
  PlantFloat(kZero, -0.0f);
  UploadViewportConstants();
  EXPECT_EQ(Bits(Register(37)[2]), 0x80000000u);
  EXPECT_EQ(Bits(Register(37)[3]), 0x80000000u);
  EXPECT_EQ(Bits(Register(38)[3]), 0x80000000u);
}

TEST_F(UploadsTest, AStageRowGoesUpWithTheRestOfTheStageMatrix) {
  // Four registers go up from the given base: the stage's own row, then rows 1 to 3 of the static
  // matrix. c10 and c11 lie in group 2, c12 and c13 in group 3, hence two marks.
  ApplyStageTexTransform(Stage(1), 1, 10);
  EXPECT_EQ(Register(10), StageRow(1));
  EXPECT_EQ(Register(11), (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(Register(12), (Vec4{5, 6, 7, 8}));
  EXPECT_EQ(Register(13), (Vec4{9, 10, 11, 12}));
  EXPECT_EQ(Register(14), kSentinel);
  EXPECT_EQ(Pending(), Group(2) | Group(3));
}

TEST_F(UploadsTest, AMappedStageRewritesTheMatrixAndLoadsNothing) {
  // The 7s must show up in no register: mode 4 puts its mapping into the static matrix in guest
  // memory.
  PlantStage(0, 4, 7.0f, 7.0f);
  ApplyStageTexTransform(Stage(0), 0, 10);
  for (uint32_t r = 10; r <= 13; ++r)
    EXPECT_EQ(Register(r), kSentinel) << r;
  EXPECT_EQ(Pending(), 0u);
  // The next stage of another mode loads the mapping's x and y under the earlier z and w.
  PlantStage(1, 0, 0.25f, 0.5f);
  // The static matrix is shared by the stages, so the order of these calls matters. Row 1 was (1,
  // 2, 3, 4); the mapped stage replaced its first two values, and 3 and 4 remain for this stage to
  // load.
  ApplyStageTexTransform(Stage(1), 1, 10);
  EXPECT_EQ(Register(10), (Vec4{0.25f, 0.5f, 0, 0}));
  EXPECT_EQ(Register(11), (Vec4{0, kMappedMinusHalf, 3, 4}));
  EXPECT_EQ(Register(12), (Vec4{0, 0, 7, 8}));
  EXPECT_EQ(Register(13), (Vec4{kMappedHalf, kMappedHalf, 11, 12}));
}

TEST_F(UploadsTest, TheCameraUploadsCombineTheirMatrices) {
  EXPECT_EQ(UploadViewProjection(), 0u);
  ExpectTransform(kViewProjectionRegisters);
  EXPECT_EQ(Register(37), (Vec4{640, 360, 0, 0}));

  // An identity world gives the same product as no world, so without this refill the previous
  // call's values would satisfy the check.
  FillRegisters(0, 3, kSentinel);
  PlantMatrix(kWorld, Identity());
  EXPECT_EQ(UploadGivenWorldViewProjection(kWorld), 0u);
  ExpectTransform(kViewProjectionRegisters);

  PlantMatrix(kWorld, kTranslation);
  EXPECT_EQ(UploadGivenWorldViewProjection(kWorld), 0u);
  ExpectTransform(kWorldViewProjectionRegisters);

  FillRegisters(0, 3, kSentinel);
  // The same product as before, but the world matrix now comes from the object transform that the
  // context points at, not from an argument.
  PlantMatrix(kTransform + 4, kTranslation);
  EXPECT_EQ(UploadWorldViewProjection(), 0u);
  ExpectTransform(kWorldViewProjectionRegisters);
}

TEST_F(UploadsTest, TheRegisteredEntriesTakeTheirArgumentsFromTheRegisters) {
  PlantMatrix(kWorld, kTranslation);
  EXPECT_EQ(kUploadGivenWorldViewProjection(kWorld), 0u);
  ExpectTransform(kWorldViewProjectionRegisters);
  // The object upload does not read r3.
  FillRegisters(0, 3, kSentinel);
  PlantMatrix(kTransform + 4, kTranslation);
  ctx().r3.u64 = 0xDEADBEEF;
  // r3 still holds the junk word on entry; afterwards it carries the return value 0.
  CallRaw(kUploadWorldViewProjection.kAddress);
  ExpectTransform(kWorldViewProjectionRegisters);
  EXPECT_EQ(ctx().r3.u32, 0u);
}

TEST_F(UploadsTest, TheStoredUploadsAnswerAtTheirOwnEntries) {
  EXPECT_EQ(kUploadNoConstants(), 1u);
  EXPECT_EQ(kUploadWorldViewProjectionTwoStages(), 0u);
  // With a single stage prepared, c11 would hold (1, 2, 3, 4) from the static matrix.
  EXPECT_EQ(Register(11), StageRow(1));
  EXPECT_EQ(kUploadFourStageConstants(), 0u);
  EXPECT_EQ(ReadU32(kCurrentStage), Stage(3));
  EXPECT_EQ(kUploadThreeStageConstants.kAddress, kUploadWorldViewProjectionThreeStages.kAddress);
  EXPECT_EQ(kUploadMappedStageConstants.kAddress, kUploadEnvironmentMapping.kAddress);
  EXPECT_EQ(kUploadUnlitStageConstants.kAddress, 0x8220F5A0u);
  EXPECT_EQ(kUploadMatrixViewProjection.kAddress, 0x8220F798u);
}

TEST_F(UploadsTest, EachMemberPreparesItsStages) {
  struct Case {
    const char* name;
    uint32_t (*upload)();
    uint32_t stages;
    bool world;
  };
  const Case cases[] = {
      {"view projection", &UploadViewProjection, 1, false},
      {"view projection, two stages", &UploadViewProjectionTwoStages, 2, false},
      {"world, one stage", &UploadWorldViewProjection, 1, true},
      {"world, two stages", &UploadWorldViewProjectionTwoStages, 2, true},
      {"world, three stages", &UploadWorldViewProjectionThreeStages, 3, true},
      {"world, four stages", &UploadWorldViewProjectionFourStages, 4, true},
  };
  PlantMatrix(kTransform + 4, kTranslation);
  for (const Case& c : cases) {
    // Without this, c14 from a two-stage case would fail the sentinel check of the one-stage case
    // that follows.
    FillRegisters(0, 20, kSentinel);
    EXPECT_EQ(c.upload(), 0u) << c.name;
    ExpectTransform(c.world ? kWorldViewProjectionRegisters : kViewProjectionRegisters);
    // Stage s is loaded at c(10 + s), so the next stage's row lands on the matrix rows loaded
    // after the one before. Two stages leave their rows in c10 and c11, the matrix rest in c12 to
    // c14 and the sentinel in c15.
    for (uint32_t s = 0; s < c.stages; ++s)
      EXPECT_EQ(Register(10 + s), StageRow(s)) << c.name;
    // After the last row the rest of the stage matrix.
    EXPECT_EQ(Register(10 + c.stages), (Vec4{1, 2, 3, 4})) << c.name;
    EXPECT_EQ(Register(12 + c.stages), (Vec4{9, 10, 11, 12})) << c.name;
    EXPECT_EQ(Register(13 + c.stages), kSentinel) << c.name;
    EXPECT_EQ(ReadU32(kCurrentStage), Stage(c.stages - 1)) << c.name;
  }
  EXPECT_EQ(Stage(3), kMaterial + 320);
}

// A draw with no current material (an effect's beam given none) uploads its transform and no
// stage row, and leaves the current stage as it was: the members with stages read no stage from
// low memory.
TEST_F(UploadsTest, WithoutAMaterialNoStageIsPrepared) {
  const struct {
    const char* name;
    uint32_t (*upload)();
    bool world;
  } cases[] = {{"view projection", &UploadViewProjection, false},
               {"view projection, two stages", &UploadViewProjectionTwoStages, false},
               {"world, four stages", &UploadWorldViewProjectionFourStages, true}};
  PlantMatrix(kTransform + 4, kTranslation);
  PlantU32(kContext + 0x5A644, 0);
  for (const auto& c : cases) {
    FillRegisters(0, 20, kSentinel);
    // With a material these uploads end on stage 0, 1 or 3, so finding Stage(2) afterwards means
    // the word was not written.
    PlantU32(kCurrentStage, Stage(2));
    EXPECT_EQ(c.upload(), 0u) << c.name;
    ExpectTransform(c.world ? kWorldViewProjectionRegisters : kViewProjectionRegisters);
    for (uint32_t r = 10; r < 20; ++r) EXPECT_EQ(Register(r), kSentinel) << c.name << " c" << r;
    EXPECT_EQ(ReadU32(kCurrentStage), Stage(2)) << c.name;
  }
}

TEST_F(UploadsTest, AMappedSecondStageLeavesTheFirstStagesRows) {
  PlantStage(1, 4, 7.0f, 7.0f);
  EXPECT_EQ(UploadViewProjectionTwoStages(), 0u);
  EXPECT_EQ(Register(10), StageRow(0));
  // Stage 0 was loaded before stage 1 rewrote the matrix in memory, so c11 still shows the old row
  // 1. The mapped stage loads nothing yet becomes the current one.
  EXPECT_EQ(Register(11), (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(ReadU32(kCurrentStage), Stage(1));
}

TEST_F(UploadsTest, TheDefaultStageRepeatsTheTransformRows) {
  PlantU32(kContext + 0x5A644, 0);  // no material is read
  PlantU32(kContext + 0x5A598, 0);  // nor an object
  EXPECT_EQ(UploadViewProjectionDefaultStage(), 0u);
  ExpectTransform(kViewProjectionRegisters);
  EXPECT_EQ(Register(10), (Vec4{0, 0, 0, 0}));
  // c11 to c13 repeat c0 to c2 where an ordinary stage would bring the static matrix's rows; c14
  // lies past the stage's four registers.
  for (uint32_t r = 0; r < 3; ++r)
    EXPECT_EQ(Register(11 + r), Register(r)) << r;
  EXPECT_EQ(Register(14), kSentinel);
  EXPECT_EQ(ReadU32(kCurrentStage), 0u);
}

TEST_F(UploadsTest, NothingIsLoadedByTheEmptyUpload) {
  EXPECT_EQ(UploadNoConstants(), 1u);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Register(0), kSentinel);
}

TEST_F(UploadsTest, TheEnvironmentUploadFillsC6ToC11) {
  // The camera is reached through two pointers: the view's word at +104 gives a cell, and the cell
  // holds the camera's address. The first double must be handed kCamera, not the cell.
  PlantU32(kCurrentView, kView);
  PlantU32(kView + 104, kCameraCell);
  PlantU32(kCameraCell, kCamera);
  uint32_t asked_camera = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(
      0x821C1720, [&](uint32_t camera, uint32_t) { asked_camera = camera; });
  // The inverse camera transform A.
  RegisterDouble<void(uint32_t, uint32_t)>(0x8221C470, [this](uint32_t out, uint32_t) {
    PlantMatrix(out + 4, {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}});
  });
  // The object's matrix B.
  PlantMatrix(kTransform + 4, {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 1}}});
  PlantMatrix(kViewMatrix, Identity());
  PlantMatrix(kProjectionMatrix, Identity());
  EXPECT_EQ(UploadEnvironmentMapping(), 0u);
  EXPECT_EQ(asked_camera, kCamera);
  EXPECT_EQ(Register(0), (Vec4{1, 4, 7, 0}));
  // c6 and c7 take the first three values of A's rows 0 and 1, with 0.5 as w. c8 to c10 hold the
  // columns of B, so its 3x3 part goes up transposed.
  EXPECT_EQ(Register(6), (Vec4{1, 2, 3, 0.5f}));
  EXPECT_EQ(Register(7), (Vec4{5, 6, 7, 0.5f}));
  EXPECT_EQ(Register(8), (Vec4{1, 4, 7, 0}));
  EXPECT_EQ(Register(9), (Vec4{2, 5, 8, 0}));
  EXPECT_EQ(Register(10), (Vec4{3, 6, 9, 0}));
  EXPECT_EQ(Register(11), (Vec4{0.75f, 0.5f, 1, 2}));
  // An ordinary stage loaded at c10 would reach c13; the sentinel here shows that no stage row is
  // loaded, although stage 0 becomes current.
  EXPECT_EQ(Register(12), kSentinel);
  EXPECT_EQ(ReadU32(kCurrentStage), Stage(0));
  EXPECT_EQ(Pending() & (Group(1) | Group(2)), Group(1) | Group(2));
}

// ---- The lit upload -----------------------------------------------------------------------------

class LitUploadTest : public UploadsTest {
 protected:
  // Light i of kind 8: colour (i + 1, 10 + i, 20 + i, 30 + i), range 100 + i, position
  // (i, i + 0.5, i + 0.25, 1).
  void PlantKind8(uint32_t i, uint16_t kind = 8) {
    const float f = static_cast<float>(i);
    PlantLight(i, kind, {f + 1, 10 + f, 20 + f, 30 + f}, 100 + f, {0, 0, 1, 0},
               {f, f + 0.5f, f + 0.25f, 1});
  }
  Vec4 Position(uint32_t i) const {
    const float f = static_cast<float>(i);
    return {f, f + 0.5f, f + 0.25f, 1};
  }
  // Colour register k of a group whose lanes hold lights first.. of kind 8 (others the default).
  static Vec4 Colours(uint32_t k, const std::array<int, 4>& lights) {
    // Colours go up transposed: register k holds component k of four lights, one per lane. Light 2
    // has 32 planted as component 3, which is then scaled. Component 0 is planted as i + 1, hence
    // the extra 1 when k is 0.
    Vec4 v{};
    for (uint32_t lane = 0; lane < 4; ++lane) {
      const int i = lights[lane];
      v[lane] =
          i < 0 ? 0.0f : (static_cast<float>(10 * k + i) + (k == 0 ? 1 : 0)) * kLightColourScale;
    }
    return v;
  }
  static Vec4 Ranges(const std::array<int, 4>& lights) {
    Vec4 v{};
    for (uint32_t lane = 0; lane < 4; ++lane)
      v[lane] = lights[lane] < 0 ? kDefaultLightRange : 100.0f + static_cast<float>(lights[lane]);
    return v;
  }
  void ExpectGroup(uint32_t base, const std::array<int, 4>& lights) {
    // A group is nine registers: four of colour, one position per lane, then the ranges. A lane
    // without a light, marked -1, gets default colour and range, but its position register is not
    // loaded and keeps the sentinel.
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(Register(base + k), Colours(k, lights)) << base + k;
    for (uint32_t lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(Register(base + 4 + lane), lights[lane] < 0 ? kSentinel : Position(lights[lane]))
          << base + 4 + lane;
    }
    EXPECT_EQ(Register(base + 8), Ranges(lights)) << base + 8;
  }
};

TEST_F(LitUploadTest, WithoutLightsBothGroupsLoadTheDefaults) {
  SetActiveLights(0, 0);
  EXPECT_EQ(UploadWorldViewProjectionLit(), 0u);
  ExpectGroup(20, {-1, -1, -1, -1});
  ExpectGroup(40, {-1, -1, -1, -1});
  EXPECT_EQ(Register(10), StageRow(0));
  // Groups 6 and 11 are absent: they cover c24 to c27 and c44 to c47, the light positions, which
  // are not loaded here. The ranges in c28 and c48 account for groups 7 and 12.
  const uint64_t groups =
      Group(0) | Group(2) | Group(3) | Group(5) | Group(7) | Group(9) | Group(10) | Group(12);
  EXPECT_EQ(Pending(), groups);
}

TEST_F(LitUploadTest, TheActiveLightsFillTheLanesInStackOrder) {
  struct Case {
    const char* name;
    int32_t depth;
    uint32_t planted;
    std::array<int, 4> group0, group1;
  };
  // Light pointers from earlier cases are still in the stack when the negative depths run, so a
  // depth taken as unsigned would load lights and fail the check.
  const Case cases[] = {
      {"three", 3, 3, {0, 1, 2, -1}, {-1, -1, -1, -1}},
      {"six", 6, 6, {0, 1, 2, 3}, {4, 5, -1, -1}},
      // More than eight: the second group takes four; c49 and later stay untouched.
      {"ten", 10, 10, {0, 1, 2, 3}, {4, 5, 6, 7}},
      {"a negative depth", -3, 0, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
      {"the largest depth", INT32_MAX, 10, {0, 1, 2, 3}, {4, 5, 6, 7}},
      {"the most negative depth", INT32_MIN, 0, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    FillRegisters(0, 80, kSentinel);
    for (uint32_t i = 0; i < c.planted; ++i)
      PlantKind8(i);
    SetActiveLights(c.depth, c.planted);
    EXPECT_EQ(UploadWorldViewProjectionLit(), 0u) << c.name;
    ExpectGroup(20, c.group0);
    ExpectGroup(40, c.group1);
    // The groups end at c28 and c48, so c29 and c49 must stay untouched even with ten lights.
    EXPECT_EQ(Register(49), kSentinel) << c.name;
    EXPECT_EQ(Register(29), kSentinel) << c.name;
  }
}

TEST_F(LitUploadTest, ALightOfAnotherKindKeepsItsLaneAtTheDefaults) {
  for (uint32_t i = 0; i < 6; ++i)
    PlantKind8(i);
  // Kinds 2 and 1 are passed over without closing the gap: light 2 stays in lane 2 and does not
  // move to lane 1.
  PlantKind8(1, 2);
  PlantKind8(5, 1);
  SetActiveLights(6, 6);
  EXPECT_EQ(UploadWorldViewProjectionLit(), 0u);
  ExpectGroup(20, {0, -1, 2, 3});
  ExpectGroup(40, {4, -1, -1, -1});
}

// ---- The draw entries' object constants -------------------------------------------------------

TEST_F(UploadsTest, TheObjectDrawConstantsFillC40ToC74) {
  // A draw list whose current light list holds one directional light.
  const uint32_t draw_list = 0x38000000 + 0x40000;
  const uint32_t list = kScratch + 0x95000;
  PlantU32(kContext + 0x5A664, draw_list);
  // The lights are found in two steps: the context gives the draw list, and this word in it gives
  // the current light list.
  PlantU32(draw_list + 0x35838, list);
  // The direction goes in with length 2, while c44 expects length 1.
  PlantLight(0, 1, {0.5f, 0.25f, 1, 0.75f}, 0, {0, 0, 2, 0}, {0, 0, 0, 1});
  PlantU8(list, 1);
  PlantU32(list + 4, Light(0));
  PlantU32(list + 36, 0xFF00FF00);  // list ambient: red 255, blue 255
  PlantFloat(list + 40, 1.0f);
  PlantVec4(kMaterial + 4, {1, 2, 3, 4});
  PlantVec4(kMaterial + 20, {5, 6, 7, 8});
  PlantMatrix(kTransform + 4, kTranslation);

  EXPECT_EQ(UploadObjectDrawConstants(), 0u);
  ExpectTransform(kWorldViewProjectionRegisters);
  EXPECT_EQ(Register(10), StageRow(0));
  EXPECT_EQ(ReadU32(kCurrentStage), Stage(0));
  const float s = kLightIntensityScale;
  EXPECT_EQ(Register(40), (Vec4{0.5f * s, 0, 0, 0}));
  EXPECT_EQ(Register(41), (Vec4{0.25f * s, 0, 0, 0}));
  EXPECT_EQ(Register(42), (Vec4{1 * s, 0, 0, 0}));
  EXPECT_EQ(Register(43), (Vec4{0.75f * s, 0, 0, 0}));
  EXPECT_EQ(Register(44), (Vec4{0, 0, 1, 1}));  // the direction through the identity
  const float full = 255 * kListAmbientScale * s;
  EXPECT_EQ(Register(72), (Vec4{full, 0, full, 0}));
  // The material's two vectors go up in reverse order: the one at +20 to c73, the one at +4 to
  // c74.
  EXPECT_EQ(Register(73), (Vec4{5, 6, 7, 8}));
  EXPECT_EQ(Register(74), (Vec4{1, 2, 3, 4}));
  // The registers between the second bank and the ambient colour come from the cleared block.
  for (uint32_t r = 56; r < 72; ++r)
    EXPECT_EQ(Register(r), (Vec4{0, 0, 0, 0})) << "c" << r;
  // The block is c40 to c74, 35 registers, and must touch neither neighbour. c75 shares group 18
  // with c72 to c74, so its group is pending although the register itself was not loaded.
  EXPECT_EQ(Register(39), kSentinel);
  EXPECT_EQ(Register(75), kSentinel);
  EXPECT_EQ(Pending() & Group(18), Group(18));
  EXPECT_EQ(Pending() & Group(19), 0u);
}

TEST_F(UploadsTest, WithoutADrawListTheObjectConstantsHoldNoLights) {
  PlantVec4(kMaterial + 4, {1, 2, 3, 4});
  PlantVec4(kMaterial + 20, {5, 6, 7, 8});
  const uint32_t draw_list = 0x38000000 + 0x40000;
  // Two ways to have no light list: a null draw list, and a draw list whose current list is null.
  // Both must give the same block, so the registers are refilled on each pass.
  for (const uint32_t list_owner : {0u, draw_list}) {
    FillRegisters(0, 80, kSentinel);
    PlantU32(kContext + 0x5A664, list_owner);
    PlantU32(draw_list + 0x35838, 0);  // a draw list without a current light list
    EXPECT_EQ(UploadObjectDrawConstants(), 0u) << list_owner;
    // Runs up to c72: without a list the ambient colour is zero too, while the material's vectors
    // are still loaded.
    for (uint32_t r = 40; r < 73; ++r)
      EXPECT_EQ(Register(r), (Vec4{0, 0, 0, 0})) << "c" << r << " " << list_owner;
    EXPECT_EQ(Register(73), (Vec4{5, 6, 7, 8})) << list_owner;
    EXPECT_EQ(Register(74), (Vec4{1, 2, 3, 4})) << list_owner;
  }
}

}  // namespace
}  // namespace tavo::resource::mesh::test
