// The focus quad (id 33): construction and start through the factory (with and without the spawn
// extras), the one-frame life (update finishes, the same pass draws, the next reap frees), the
// trigger and destructor, and the draw: camera position, facing basis, roll, the turn toward the
// focus position by its cases, the corners and the drawing calls.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/focus_quad/focus_quad_api.h"
#include "effects_behaviours_class_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kVtable = 0x8200FC40;
constexpr uint32_t kBaseVtable = 0x8200F9A4;
constexpr uint32_t kExtrasFlag = 0x8288B3E4;
constexpr uint32_t kExtrasScalar = 0x82C1D56C;
constexpr uint32_t kGetCameraTransform = 0x821C1720;
constexpr uint32_t kInvertTransform = 0x8221C470;
constexpr uint32_t kReadFocusPosition = 0x8218A0A8;
constexpr uint32_t kBuildDirectionBasis = 0x8218AD28;
constexpr uint32_t kSetTransformFromAxes = 0x8221E080;
constexpr uint32_t kRotateA = 0x82140468;
constexpr uint32_t kRotateB = 0x82140688;
constexpr uint32_t kPush = 0x821E7808;
constexpr uint32_t kPop = 0x821E7878;
constexpr uint32_t kDrawCornerQuad = 0x821EA0C8;
// Test data outside the effect heap.
constexpr uint32_t kPosition = 0x82CC0000;
constexpr uint32_t kSecond = 0x82CC0010;
constexpr uint32_t kView = 0x82CC0100;
constexpr uint32_t kCameraSlot = 0x82CC0200;
constexpr uint32_t kCamera = 0x82CC0300;
constexpr uint32_t kMaterial = 0x82CC0400;

// These values differ from each other, so code that reads the wrong constant's address produces a
// visibly wrong number. Except for the two cosine bounds they are exact in binary, which is what
// lets the tests compare results with EXPECT_EQ.
constexpr float kOne = 1.0f, kZero = 0.0f, kInitialRoll = 0.25f, kRollBase = 1.5f;
constexpr float kNoTurn = 0.999f, kFullTurn = -0.999f, kFixedAngle = 3.0f, kAlpha = 0.75f;
constexpr float kAngleScale = 0.5f;

struct V {
  float x, y, z;
  bool operator==(const V&) const = default;
};

class EffectsBehavioursFocusQuadTest : public EffectsBehavioursClassFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    PlantFloat(0x82005388, kOne);
    PlantFloat(0x82005390, kZero);
    PlantFloat(0x8200FC54, kInitialRoll);
    PlantFloat(0x82005DC8, kRollBase);
    PlantFloat(0x8200FC5C, kNoTurn);
    PlantFloat(0x8200FC58, kFullTurn);
    PlantFloat(0x82005DC4, kFixedAngle);
    PlantFloat(0x82005DB8, kAlpha);
    PlantFloat(0x8200FC00, kAngleScale);
    // The camera is reached through two loads: the word at view + 104 gives a slot, and the slot
    // holds the camera's address. Both words must be planted before a draw that is expected to
    // reach the camera double.
    PlantU32(kView + 104, kCameraSlot);
    PlantU32(kCameraSlot, kCamera);
    PlantVector(kPosition, p_);
    PlantVector(kSecond, target_);

    RegisterDouble<void(uint32_t, uint32_t)>(kGetCameraTransform,
                                             [this](uint32_t camera, uint32_t out) {
                                               log_.push_back("camera");
                                               EXPECT_EQ(camera, kCamera);
                                               // The output address is kept so that the inversion
                                               // double can check that it receives this very
                                               // matrix. The matrix contents don't matter, because
                                               // the inversion double supplies the position itself.
                                               camera_out_ = out;
                                             });
    // The inverse's translation row is the camera position.
    RegisterDouble<void(uint32_t, uint32_t)>(kInvertTransform, [this](uint32_t out,
                                                                      uint32_t in) {
      EXPECT_EQ(in, camera_out_);
      PlantVector(out + 52, camera_);
    });
    RegisterDouble<void(uint32_t)>(kReadFocusPosition, [this](uint32_t out) {
      // Without a focus the output is left untouched, so the target already stored in the quad
      // stays in effect. Writing zeros here would replace the target in every test.
      if (has_focus_) PlantVector(out, focus_);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kBuildDirectionBasis, [this](uint32_t d, uint32_t side, uint32_t third) {
          // The direction is saved for the facing check. The two vectors handed back are short,
          // axis-aligned and of different lengths (0.5 and 0.25), so swapping them, or dropping
          // the half size, changes the corners.
          toward_ = ReadVector(d);
          PlantVector(side, {0.5f, 0.0f, 0.0f});
          PlantVector(third, {0.0f, 0.25f, 0.0f});
        });
    // Writes the three rows as the matrix's first three rows.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSetTransformFromAxes,
        [this](uint32_t t, uint32_t kind, uint32_t x, uint32_t y, uint32_t z, uint32_t tr) {
          kind_ = kind;
          EXPECT_EQ(tr, 0u);
          // Rows start at +4 and lie 16 bytes apart, which puts the translation row at +52, the
          // same offset the inversion double writes to.
          PlantVector(t + 4, ReadVector(x));
          PlantVector(t + 20, ReadVector(y));
          PlantVector(t + 36, ReadVector(z));
          basis_ = t;
        });
    RegisterDouble<void(uint32_t, float)>(kRotateA, [this](uint32_t t, float angle) {
      EXPECT_EQ(t, basis_);
      // Both rotation doubles record the angle and leave the matrix alone. The corners seen by the
      // tests therefore come from the unrotated basis, and the angles are checked on their own.
      roll_angles_.push_back(angle);
    });
    RegisterDouble<void(uint32_t, float)>(kRotateB, [this](uint32_t t, float angle) {
      EXPECT_EQ(t, basis_);
      turn_angles_.push_back(angle);
    });
    RegisterDouble<void()>(kPush, [this] { log_.push_back("push"); });
    RegisterDouble<void()>(kPop, [this] { log_.push_back("pop"); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float,
                        float, uint32_t)>(
        kDrawCornerQuad, [this](uint32_t view, uint32_t c0, uint32_t c1, uint32_t c2,
                                uint32_t c3, float ua, float va, float ub, float vb,
                                uint32_t material) {
          log_.push_back("quad");
          EXPECT_EQ(view, kView);
          // Corners arrive as addresses, so their values are copied out during the call. The alpha
          // is sampled here too, which ties the check to the value in force at the draw and not to
          // one set later in the pass.
          quad_corners_ = {ReadVector(c0), ReadVector(c1), ReadVector(c2), ReadVector(c3)};
          quad_uv_ = {ua, va, ub, vb};
          quad_material_ = material;
          quad_alpha_ = render_alpha_;
        });
  }

  void PlantVector(uint32_t at, V v) {
    PlantFloat(at, v.x);
    PlantFloat(at + 4, v.y);
    PlantFloat(at + 8, v.z);
  }
  V ReadVector(uint32_t at) const { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }

  // Both vectors are planted again on each call, so a test changes the quad's target by assigning
  // target_ first and spawning afterwards. The result is a handle, which AddressOf turns into the
  // object's address.
  uint32_t SpawnQuad(float half_size = 2.0f) {
    PlantVector(kPosition, p_);
    PlantVector(kSecond, target_);
    return Spawn(33, kPosition, kSecond, kMaterial, half_size);
  }

  V p_{1.0f, 2.0f, 3.0f};
  V target_{4.0f, 6.0f, 3.0f};
  // The target has the same value as the camera, so by default it lies exactly along h and the
  // cosine is 1. Tests of another angle have to move one of the two.
  V camera_{4.0f, 6.0f, 3.0f};  // h = (3, 4, 0)
  V focus_{0, 0, 0};
  bool has_focus_ = false;
  uint32_t camera_out_ = 0;
  uint32_t basis_ = 0;
  uint32_t kind_ = 0;
  V toward_{0, 0, 0};
  std::vector<std::string> log_;
  std::vector<float> roll_angles_;
  std::vector<float> turn_angles_;
  std::vector<V> quad_corners_;
  std::vector<float> quad_uv_;
  uint32_t quad_material_ = 0;
  float quad_alpha_ = 0;
};

TEST_F(EffectsBehavioursFocusQuadTest, FactoryConstructsAndStartsTheQuad) {
  PlantFloat(kEffectClock, 12.5f);
  const uint32_t handle = SpawnQuad(2.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kVtable);
  EXPECT_EQ(ReadFloat(object + 4), 12.5f);
  EXPECT_EQ(ReadVector(object + 8), p_);
  EXPECT_EQ(ReadFloat(object + 20), kOne);
  EXPECT_EQ(ReadU32(object + 24), kMaterial);
  // Byte +28 is the finished flag: it must start at 0, and both the finish call and the update set
  // it to 1.
  EXPECT_EQ(ReadU8(object + 28), 0u);
  EXPECT_EQ(ReadVector(object + 32), target_);
  EXPECT_EQ(ReadFloat(object + 44), kInitialRoll);
  EXPECT_EQ(ReadFloat(object + 48), 2.0f);
}

TEST_F(EffectsBehavioursFocusQuadTest, SpawnExtrasSetTheRoll) {
  PlantU8(kExtrasFlag, 1);
  PlantFloat(kExtrasScalar, 3.0f);
  const uint32_t object = AddressOf(SpawnQuad());
  // The flag is planted by hand, so it is lowered by hand once the spawn has used it. The roll
  // becomes 0.5 * 3.0 = 1.5 in place of the constructor's 0.25.
  PlantU8(kExtrasFlag, 0);
  EXPECT_EQ(ReadFloat(object + 44), kAngleScale * 3.0f);
}

TEST_F(EffectsBehavioursFocusQuadTest, LivesOneFrameDrawnInThePassItFinishes) {
  const uint32_t handle = SpawnQuad(2.0f);
  // The count is taken after the spawn, so count - 1 below means that exactly this quad has left.
  const uint32_t count = ReadU32(kBehaviourCount);
  RunFrame(kView);
  EXPECT_EQ(log_, (std::vector<std::string>{"camera", "push", "quad", "pop"}));
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), count - 1);
  EXPECT_EQ(quad_material_, kMaterial);
  EXPECT_EQ(quad_alpha_, kAlpha);
  EXPECT_EQ(quad_uv_, (std::vector<float>{kZero, kOne, kOne, kZero}));
  EXPECT_EQ(kind_, 5u);
  // u = h / |h| with h = (3, 4, 0).
  const float inv = kOne / 5.0f;
  // The expectation multiplies by the reciprocal, because 3 * (1 / 5) and 3 / 5 may round
  // differently in float and the comparison is exact.
  EXPECT_EQ(toward_, (V{3.0f * inv, 4.0f * inv, 0.0f * inv}));
  EXPECT_EQ(roll_angles_, std::vector<float>{kRollBase - kInitialRoll});
  // Target along h: the cosine 1 is at or above the bound: no turn.
  ASSERT_EQ(turn_angles_.size(), 1u);
  // A zero turn still reaches the rotation call; it is not skipped. The comparison accepts -0.0 as
  // well.
  EXPECT_EQ(turn_angles_[0], 0.0f);
  // A = 2 * (-0.5, 0, 0), B = 2 * (0, -0.25, 0); P = (1, 2, 3).
  EXPECT_EQ(quad_corners_, (std::vector<V>{{2.0f, 1.5f, 3.0f},
                                           {0.0f, 1.5f, 3.0f},
                                           {0.0f, 2.5f, 3.0f},
                                           {2.0f, 2.5f, 3.0f}}));
}

struct TurnCase {
  const char* name;
  V target;
  // Tells a rotation by zero from no rotation call at all: "along" turns by -0.0, while "straight
  // above" must leave the list empty.
  bool turns;
  float angle;  // passed to the second rotation
};

TEST_F(EffectsBehavioursFocusQuadTest, TurnsTowardTheTargetByTheCosineCases) {
  const float half_pi = static_cast<float>(std::acos(0.0));
  // The quad is at (1, 2, 3) and h = (3, 4, 0). For "right" the offset is (4, -3, 0): the dot
  // product is 12 - 12 = 0, giving a quarter turn, and the cross product is 3 * -3 - 4 * 4 = -25.
  // For "opposite" the cross product is 0, which takes the same sign as a negative one. "Straight
  // above" has no horizontal offset, so there is no angle to turn by.
  const TurnCase cases[] = {
      {"along", {4.0f, 6.0f, 3.0f}, true, -0.0f},
      {"opposite", {-2.0f, -2.0f, 3.0f}, true, -kFixedAngle},
      {"right", {5.0f, -1.0f, 3.0f}, true, -half_pi},  // cross < 0
      {"left", {-3.0f, 5.0f, 3.0f}, true, half_pi},    // cross > 0: the angle negated
      {"straight above", {1.0f, 2.0f, 9.0f}, false, 0.0f},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    turn_angles_.clear();
    target_ = c.target;
    const uint32_t object = AddressOf(SpawnQuad());
    bh::kDrawFocusQuad(object, kView);
    if (c.turns) {
      ASSERT_EQ(turn_angles_.size(), 1u);
      // The quarter turns go through an arc cosine, so a few units of rounding are allowed here,
      // unlike in the bound test.
      EXPECT_FLOAT_EQ(turn_angles_[0], c.angle);
    } else {
      EXPECT_TRUE(turn_angles_.empty());
    }
    // The direct draw does not end the quad. It is finished by hand and a frame is run, so that
    // the next case starts without it.
    bh::kFinishFocusQuad(object);
    RunFrame(0x82CC0800);  // a view without camera: drawn nothing, reaped
  }
}

// Cosines exactly at the two bounds: at the upper one no turn, at the lower one the fixed angle.
TEST_F(EffectsBehavioursFocusQuadTest, CosineExactlyAtABoundTakesTheBoundsAngle) {
  // With h / |h| = (0.6, 0.8, 0), an offset of one unit along x gives a cosine of exactly the
  // bound. If the bounds were exclusive, the angles would be about 0.93 and 2.21 instead of 0 and
  // 3.0.
  PlantFloat(0x8200FC5C, 0.6f);
  PlantFloat(0x8200FC58, -0.6f);
  const TurnCase cases[] = {
      {"at the upper bound", {2.0f, 2.0f, 3.0f}, true, -0.0f},    // c = 3 / 5
      {"at the lower bound", {0.0f, 2.0f, 3.0f}, true, kFixedAngle},  // c = -3 / 5, cross 4 > 0
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    turn_angles_.clear();
    target_ = c.target;
    const uint32_t object = AddressOf(SpawnQuad());
    bh::kDrawFocusQuad(object, kView);
    ASSERT_EQ(turn_angles_.size(), 1u);
    EXPECT_EQ(turn_angles_[0], c.angle);
    bh::kFinishFocusQuad(object);
    RunFrame(0x82CC0800);
  }
}

TEST_F(EffectsBehavioursFocusQuadTest, QuadBelowTheCameraSkipsTheTurnAndFocusReplacesTheTarget) {
  camera_ = {1.0f, 2.0f, 7.0f};  // h = (0, 0, 4)
  const uint32_t object = AddressOf(SpawnQuad());
  bh::kDrawFocusQuad(object, kView);
  EXPECT_TRUE(turn_angles_.empty());
  // Only the turn depends on a horizontal direction; the roll is applied even when the camera is
  // straight above.
  EXPECT_EQ(roll_angles_.size(), 1u);
  camera_ = {4.0f, 6.0f, 3.0f};
  has_focus_ = true;
  focus_ = {-2.0f, -2.0f, 3.0f};
  bh::kDrawFocusQuad(object, kView);
  // The focus position is written into the object's own target field, so the replacement outlasts
  // the draw. It lies opposite to h, which explains the fixed angle below.
  EXPECT_EQ(ReadVector(object + 32), focus_);
  ASSERT_EQ(turn_angles_.size(), 1u);
  EXPECT_EQ(turn_angles_[0], -kFixedAngle);
}

TEST_F(EffectsBehavioursFocusQuadTest, TriggerUpdateAndDestructor) {
  const uint32_t object = AddressOf(SpawnQuad());
  EXPECT_EQ(bh::kFinishFocusQuad(object), object);
  EXPECT_EQ(ReadU8(object + 28), 1u);
  // The flag is lowered so that the next check sees the update's own write and not what the finish
  // call left.
  PlantU8(object + 28, 0);
  bh::kUpdateFocusQuad(object);
  EXPECT_EQ(ReadU8(object + 28), 1u);
  // A re-start brings a finished quad back.
  const uint32_t scratch = 0x82CC0600;
  PlantU32(scratch, kVtable);
  bh::kInitFocusQuad(scratch, kPosition, kSecond, kMaterial, 1.0f);
  EXPECT_EQ(ReadU8(scratch + 28), 0u);
  EXPECT_EQ(bh::kDestroyFocusQuad(scratch), scratch);
  // Destruction puts the base table back in word 0. Constructing again on the same memory must
  // restore the derived table and the default roll.
  EXPECT_EQ(ReadU32(scratch), kBaseVtable);
  EXPECT_EQ(bh::kConstructFocusQuad(scratch), scratch);
  EXPECT_EQ(ReadU32(scratch), kVtable);
  EXPECT_EQ(ReadFloat(scratch + 44), kInitialRoll);
}

// A request without position or second vector (address 0) reads them as zero; a draw without a
// view draws nothing.
TEST_F(EffectsBehavioursFocusQuadTest, MissingVectorsReadAsZeroAndNoViewDrawsNothing) {
  const uint32_t scratch = 0x82CC0600;
  PlantU32(scratch, kVtable);
  // As a float, 0xFFFFFFFF is a NaN and equals nothing, so a vector field that the start leaves
  // unwritten fails the zero checks below.
  for (uint32_t at = 8; at < 0x64; at += 4) PlantU32(scratch + at, 0xFFFFFFFF);
  bh::kInitFocusQuad(scratch, 0, 0, kMaterial, 1.0f);
  EXPECT_EQ(ReadVector(scratch + 8), (V{0, 0, 0}));
  EXPECT_EQ(ReadVector(scratch + 32), (V{0, 0, 0}));
  EXPECT_EQ(ReadU32(scratch + 24), kMaterial);
  bh::kDrawFocusQuad(scratch, 0);
  // An empty log means that the draw stopped before asking for the camera, so no push is left
  // without its pop.
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::test
