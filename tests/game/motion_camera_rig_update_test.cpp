// The camera rig's frame: eye and target motion with the orbit and the smoothing, the look-at
// frame with degenerate up vectors, the blocking contact search over material flags, the eye's
// collision move, and the callback, each reached at its address and under its other name.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/rig/rig_api.h"
#include "motion_camera_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr float kPi = 3.14159265f;
constexpr float kStandOff = 0.01f;  // the rig's arrival tolerance and stand-off

constexpr uint32_t kRecord = 0x82401000;  // 808 bytes
constexpr uint32_t kStatus = 0x82401400;  // 364 bytes
constexpr uint32_t kPose = 0x82401600;    // eye +0, orbit step +12, target +16
constexpr uint32_t kNode = 0x82401700;    // local +32, global +36
constexpr uint32_t kLocal = 0x82401800;
constexpr uint32_t kGlobal = 0x82401900;
constexpr uint32_t kEye = 0x82401A00;
constexpr uint32_t kTarget = 0x82401A10;
constexpr uint32_t kX = 0x82401A20;
constexpr uint32_t kY = 0x82401A30;
constexpr uint32_t kUp = 0x82401A40;
constexpr uint32_t kV = 0x82401A50;
constexpr uint32_t kR = 0x82401A60;
constexpr uint32_t kOut = 0x82401B00;    // a contact record
constexpr uint32_t kStart = 0x82401C00;  // a transform
constexpr uint32_t kEnd = 0x82401C80;    // a transform
constexpr uint32_t kWanted = 0x82401D00;
constexpr uint32_t kReached = 0x82401D10;
constexpr uint32_t kBuffer = 0x82410000;  // the contact buffer, 80 records
constexpr uint32_t kBufferWord = 0x82837EF8;
constexpr uint32_t kMaterials = 0x82420000;  // surface records +0, materials +0x100
constexpr uint32_t kContactQuery = 0x827CAFC8;

// Motion record fields (rig) and status fields.
constexpr uint32_t kTargetGoal = 516, kEyeOffset = 528, kTargetSpeed = 540, kTargetRamp = 544,
                   kTargetSlowDown = 548, kEyeSpeed = 568, kEyeRamp = 572, kEyeSlowDown = 576,
                   kOrbitSpeed = 584, kOrbitRamp = 588, kOrbitSlowDown = 592, kOptions = 598,
                   kFocus = 600, kEyeDivisor = 612, kUpVector = 616, kTargetDivisor = 628;
constexpr uint32_t kEyeStep = 248, kTargetStep = 304, kContactState = 4, kLastNormal = 12,
                   kMoveBits = 360;

struct V {
  float x, y, z;
};

void ExpectNear(V got, V want, float within = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, within);
  EXPECT_NEAR(got.y, want.y, within);
  EXPECT_NEAR(got.z, want.z, within);
}

class RigUpdateTest : public CameraTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DA0, 0.001f);
    PlantFloat(0x820092E8, 0.0001f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005DC4, kPi);
    PlantFloat(0x82005DC8, kPi / 2);
    PlantFloat(0x820056A4, 0.001f);  // shortest vector the smoothing turns
    PlantFloat(0x82005D9C, 0.01f);   // look-at threshold
    PlantFloat(0x8200FF90, 0.0f);    // V.N limit of a blocking contact
    PlantU32(kRecord + 12, 0x4 | 0x4000);
    PlantU32(kRecord + 328, kStatus);
    PlantU32(kNode, 2);
    PlantU32(kNode + 32, kLocal);
    PlantU32(kNode + 36, kGlobal);
    PlantIdentity(kLocal);
    PlantIdentity(kGlobal);
    PlantFloat(kRecord + kEyeDivisor, 1.0f);
    PlantFloat(kRecord + kTargetDivisor, 1.0f);
    Plant(kRecord + kUpVector, {0, 0, 1});
    PlantU32(kBufferWord, kBuffer);
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kContactQuery, [this](uint32_t buffer, uint32_t node, uint32_t start, uint32_t end) {
          ++queries_;
          EXPECT_EQ(buffer, kBuffer);
          EXPECT_EQ(node, kNode);
          return query_ ? query_(Read(start + 52), Read(end + 52)) : 0;
        });
  }
  void PlantTranslation(uint32_t t, V p) {
    PlantU32(t, 2);
    Plant(t + 52, p);
  }
  void Plant(uint32_t at, V v) {
    PlantFloat(at, v.x);
    PlantFloat(at + 4, v.y);
    PlantFloat(at + 8, v.z);
  }
  V Read(uint32_t at) { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
  void Options(uint16_t options) { PlantU16(kRecord + kOptions, options); }

  // Contact i of the buffer.
  void PlantContact(int i, float fraction, V normal, V point, uint32_t surface = 0,
                    V second = {0, 0, 0}, V push_out = {0, 0, 0}) {
    const uint32_t c = kBuffer + 104u * static_cast<uint32_t>(i);
    PlantFloat(c, fraction);
    Plant(c + 4, normal);
    Plant(c + 16, point);
    PlantU32(c + 32, surface);
    Plant(c + 48, push_out);
    Plant(c + 60, second);
    PlantU32(c + 84, 0x1000 + static_cast<uint32_t>(i));  // tells the records apart
  }
  // A surface record whose material has the flags (material word 0 and -1 planted as given).
  uint32_t Surface(int i, uint32_t material_word, uint16_t flags = 0) {
    const uint32_t surface = kMaterials + 16u * static_cast<uint32_t>(i);
    const uint32_t material = kMaterials + 0x100 + 32u * static_cast<uint32_t>(i);
    PlantU32(surface + 4, material_word == 1 ? material : material_word);
    PlantU16(material + 2, flags);
    return surface;
  }

  int queries_ = 0;
  std::function<int32_t(V from, V to)> query_;
};

// ---- Eye and target

TEST_F(RigUpdateTest, AZeroTimeStepLeavesTheEyeAtTheNodeAndTheTargetWhereItWas) {
  PlantTranslation(kGlobal, {0, 0, 0});
  Plant(kRecord + kEyeOffset, {5, 0, 0});
  PlantFloat(kRecord + kEyeSpeed, 1.0f);
  PlantFloat(kRecord + kEyeRamp, 4.0f);
  PlantFloat(kRecord + kEyeSlowDown, 2.0f);
  Plant(kRecord + kFocus, {0, 10, 0});
  PlantFloat(kRecord + kOrbitSpeed, 1.0f);
  Plant(kRecord + kTargetGoal, {0, 20, 0});
  PlantFloat(kRecord + kTargetSpeed, 1.0f);
  Plant(kPose + 16, {0, 10, 0});
  Plant(kStatus + kTargetStep, {1, 1, 1});
  EXPECT_EQ(camera::kUpdateCameraEyeAndTarget(kRecord, kNode, kPose, 0, 0.0f), kRecord);
  ExpectNear(Read(kPose), {0, 0, 0});
  ExpectNear(Read(kPose + 16), {0, 10, 0});
  ExpectNear(Read(kStatus + kTargetStep), {0, 0, 0});
  EXPECT_EQ(ReadFloat(kPose + 12), 0.0f);
}

TEST_F(RigUpdateTest, TheEyeStepIsLimitedBySpeed) {
  PlantTranslation(kGlobal, {0, 0, 0});
  Options(0x2 | 0x4);  // no ramp, no orbit
  Plant(kRecord + kEyeOffset, {3, 4, 0});
  PlantFloat(kRecord + kEyeSpeed, 0.5f);
  camera::kComputeFollowGoal(kRecord, kNode, kPose, 0, 2.0f);
  ExpectNear(Read(kPose), {0.6f, 0.8f, 0});
}

TEST_F(RigUpdateTest, TheOrbitTurnsTheEyeAboutTheFocusByTheLimitedAngle) {
  PlantTranslation(kGlobal, {10, 0, 0});
  Options(0x1 | 0x8);                         // the eye unlimited, the orbit without ramp
  Plant(kRecord + kEyeOffset, {-10, 10, 0});  // the eye wants to be at (0, 10, 0)
  Plant(kRecord + kFocus, {0, 0, 0});
  PlantFloat(kRecord + kOrbitSpeed, 0.25f);
  camera::kUpdateCameraEyeAndTarget(kRecord, kNode, kPose, 0, 2.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kPose + 12), 0.5f);
  // At the wanted distance 10 from the focus, turned 0.5 from the node's direction.
  ExpectNear(Read(kPose), {10 * std::cos(0.5f), 10 * std::sin(0.5f), 0}, 1e-4f);
}

TEST_F(RigUpdateTest, AZeroOrbitStepPutsTheEyeOnTheLineFromTheFocusThroughTheNode) {
  PlantTranslation(kGlobal, {10, 0, 0});
  Options(0x1 | 0x8);
  Plant(kRecord + kEyeOffset, {-10, 6, 0});  // wanted (0, 6, 0): distance 6 from the focus
  Plant(kRecord + kFocus, {0, 0, 0});
  PlantFloat(kRecord + kOrbitSpeed, 0.0f);
  PlantFloat(kPose + 12, 0.7f);
  camera::kUpdateCameraEyeAndTarget(kRecord, kNode, kPose, 0, 1.0f);
  EXPECT_EQ(ReadFloat(kPose + 12), 0.0f);
  ExpectNear(Read(kPose), {6, 0, 0});
}

TEST_F(RigUpdateTest, TheTargetStepIsLimitedAndKeptAsTheStatusDisplacement) {
  PlantTranslation(kGlobal, {0, 0, 0});
  Options(0x1 | 0x4 | 0x20);  // target without ramp
  Plant(kPose + 16, {0, 0, 0});
  Plant(kRecord + kTargetGoal, {10, 0, 0});
  PlantFloat(kRecord + kTargetSpeed, 2.0f);
  camera::kUpdateCameraEyeAndTarget(kRecord, kNode, kPose, 0, 1.0f);
  ExpectNear(Read(kPose + 16), {2, 0, 0});
  ExpectNear(Read(kStatus + kTargetStep), {2, 0, 0});
}

TEST_F(RigUpdateTest, KeepingTheDirectionAimsOneUnitAlongMinusY) {
  PlantTranslation(kGlobal, {1, 2, 3});
  Options(0x1 | 0x4 | 0x80);
  Plant(kStatus + kTargetStep, {5, 5, 5});
  camera::kUpdateCameraEyeAndTarget(kRecord, kNode, kPose, 0, 1.0f);
  ExpectNear(Read(kPose + 16), {1, 1, 3});
  ExpectNear(Read(kStatus + kTargetStep), {0, 0, 0});
}

TEST_F(RigUpdateTest, WithoutAStatusTheRigMovesAndWritesNoStatus) {
  PlantU32(kRecord + 12, 0x4);  // no status bit: the pointer is not used
  PlantTranslation(kGlobal, {0, 0, 0});
  Options(0x1 | 0x4 | 0x10);
  Plant(kRecord + kEyeOffset, {1, 2, 3});
  Plant(kRecord + kTargetGoal, {4, 5, 6});
  Plant(kStatus + kTargetStep, {7, 7, 7});
  camera::kUpdateCameraEyeAndTarget(kRecord, kNode, kPose, 0, 1.0f);
  ExpectNear(Read(kPose), {1, 2, 3});
  ExpectNear(Read(kPose + 16), {4, 5, 6});
  ExpectNear(Read(kStatus + kTargetStep), {7, 7, 7});
}

TEST_F(RigUpdateTest, ARecordWithoutTheFullPartIsLeftAlone) {
  PlantU32(kRecord + 12, 0x2 | 0x4000);
  Plant(kPose, {9, 9, 9});
  PlantIdentity(kLocal);
  EXPECT_EQ(camera::kUpdateCameraRig(kRecord, kNode, kPose, 0, 1.0f), kRecord);
  ExpectNear(Read(kPose), {9, 9, 9});
  EXPECT_EQ(ReadU32(kLocal), 1u);
  EXPECT_EQ(queries_, 0);
}

TEST_F(RigUpdateTest, PullingADirectionTowardsItsReference) {
  struct Case {
    V v;
    float divisor;
    V expected;
  };
  const float h = 2 * std::sqrt(0.5f);
  const std::vector<Case> cases = {
      {{0, 2, 0}, 2.0f, {h, h, 0}},   // half way: 45 degrees from the reference
      {{0, 2, 0}, 0.5f, {-2, 0, 0}},  // twice the angle
      {{0, 2, 0}, 1.0f, {0, 2, 0}},   // 1: untouched
      {{0, 2, 0}, 0.0f, {0, 2, 0}},   // 0 or below: untouched
      {{0, 2, 0}, -3.0f, {0, 2, 0}}, {{0, 0.0005f, 0}, 2.0f, {0, 0.0005f, 0}},  // too short
  };
  Plant(kR, {1, 0, 0});
  for (const Case& c : cases) {
    Plant(kV, c.v);
    camera::kPullDirectionTowards(kV, kR, c.divisor);
    ExpectNear(Read(kV), c.expected, 1e-5f);
  }
}

// ---- The look-at frame

struct LookCase {
  const char* name;
  V eye, target, up;
  V x, y, z;
};

TEST_F(RigUpdateTest, LookAtAxesUnderEveryName) {
  const std::vector<LookCase> cases = {
      {"level", {0, -10, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {"zero up: the node's Z",
       {0, -10, 0},
       {0, 0, 0},
       {0, 0, 0},
       {-1, 0, 0},
       {0, -1, 0},
       {0, 0, 1}},
      {"slanted up", {0, -10, 0}, {0, 0, 0}, {0, 3, 3}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
  };
  using Build =
      std::function<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>;
  const std::vector<Build> names = {
      [](auto... a) { camera::kMovePlacedObject(a...); },
      [](auto... a) { camera::kBuildLookAtAxes(a...); },
      [](auto... a) { camera::kComputeLookAxes(a...); },
  };
  for (const LookCase& c : cases) {
    for (const Build& build : names) {
      Plant(kEye, c.eye);
      Plant(kTarget, c.target);
      Plant(kUp, c.up);
      build(kRecord, kNode, kEye, kTarget, kX, kY, kUp);
      ExpectNear(Read(kX), c.x);
      ExpectNear(Read(kY), c.y);
      ExpectNear(Read(kUp), c.z);
    }
  }
}

TEST_F(RigUpdateTest, AnUpVectorAlongTheLineOfSightGivesWayToTheNodesZAxis) {
  // The node turned -90 degrees about X: its Z axis is (0, 1, 0).
  PlantU32(kGlobal, 5);
  const float rows[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      PlantFloat(kGlobal + 4 + 16 * r + 4 * c, rows[3 * r + c]);
  Plant(kEye, {0, 0, 10});
  Plant(kTarget, {0, 0, 0});
  Plant(kUp, {0, 0, 1});
  camera::kBuildLookAtAxes(kRecord, kNode, kEye, kTarget, kX, kY, kUp);
  ExpectNear(Read(kY), {0, 0, 1});
  ExpectNear(Read(kX), {-1, 0, 0});
  ExpectNear(Read(kUp), {0, 1, 0});
}

TEST_F(RigUpdateTest, AnEyeOnItsTargetKeepsTheNodesAxes) {
  Plant(kEye, {3, 3, 3});
  Plant(kTarget, {3, 3, 3});
  Plant(kUp, {0, 0, 1});
  camera::kBuildLookAtAxes(kRecord, kNode, kEye, kTarget, kX, kY, kUp);
  ExpectNear(Read(kX), {1, 0, 0});
  ExpectNear(Read(kY), {0, 1, 0});
  ExpectNear(Read(kUp), {0, 0, 1});
}

TEST_F(RigUpdateTest, TheNodeTransformLooksFromTheEyeAtTheTarget) {
  Plant(kEye, {1, -8, 3});
  Plant(kTarget, {1, 2, 3});
  EXPECT_EQ(camera::kWriteCameraNodeTransform(kRecord, kPose, kNode, 0, kEye, kTarget), kRecord);
  EXPECT_EQ(ReadU32(kLocal), 5u);
  ExpectNear(Read(kLocal + 4), {-1, 0, 0});
  ExpectNear(Read(kLocal + 20), {0, -1, 0});
  ExpectNear(Read(kLocal + 36), {0, 0, 1});
  ExpectNear(Read(kLocal + 52), {1, -8, 3});
  EXPECT_EQ(ReadFloat(kLocal + 64), 1.0f);
  EXPECT_EQ(ReadBytes(kGlobal, 84), ReadBytes(kLocal, 84));
}

TEST_F(RigUpdateTest, KeepingTheDirectionOnlyMovesTheNode) {
  Options(0x80);
  Plant(kEye, {1, -8, 3});
  Plant(kTarget, {1, 2, 3});
  camera::kApplyMotionToNode(kRecord, kPose, kNode, 0, kEye, kTarget);
  EXPECT_EQ(ReadU32(kLocal), 2u);
  ExpectNear(Read(kLocal + 4), {1, 0, 0});
  ExpectNear(Read(kLocal + 20), {0, 1, 0});
  ExpectNear(Read(kLocal + 52), {1, -8, 3});
  EXPECT_EQ(ReadBytes(kGlobal, 84), ReadBytes(kLocal, 84));
}

// ---- The blocking contact search

class BlockingContactTest : public RigUpdateTest {
 protected:
  void SetUp() override {
    RigUpdateTest::SetUp();
    PlantTranslation(kStart, {0, 0, 0});
    PlantTranslation(kEnd, {0, 0, -5});
    PlantU32(kOut + 84, 0xDEAD);
  }
  // Runs the search with the query giving count records; the chosen record's tag, or 0.
  uint32_t Search(int32_t count) {
    query_ = [count](V, V) { return count; };
    if (camera::kFindBlockingContact(kOut, kNode, kStart, kEnd) == 0) return 0;
    const uint32_t tag = ReadU32(kOut + 84);
    EXPECT_EQ(camera::kFindSupportContact(kOut, kNode, kStart, kEnd), 1u);
    EXPECT_EQ(ReadU32(kOut + 84), tag);
    return tag;
  }
  static constexpr V kUpNormal{0, 0, 1};
  static constexpr V kBelow{0, 0, -1};
};

TEST_F(BlockingContactTest, NoContactsLeaveTheDestinationUntouched) {
  EXPECT_EQ(Search(0), 0u);
  EXPECT_EQ(Search(-3), 0u);
  EXPECT_EQ(ReadU32(kOut + 84), 0xDEADu);
  EXPECT_EQ(queries_, 2);
}

TEST_F(BlockingContactTest, TheFirstFacingContactInFrontOfTheStartBlocks) {
  PlantContact(0, 0.5f, kUpNormal, {0, 0, 1});             // the start lies behind it
  PlantContact(1, 0.5f, kUpNormal, kBelow, 0, {0, 0, 1});  // V.N above the limit
  PlantContact(2, 0.5f, kUpNormal, {0, 0, 0});             // the start on its plane
  PlantContact(3, 0.2f, kUpNormal, kBelow);
  EXPECT_EQ(Search(4), 0x1002u);
  EXPECT_EQ(ReadFloat(kOut), 0.5f);
}

TEST_F(BlockingContactTest, PenetratingContactsWinOnlyWhenNothingElseBlocks) {
  PlantContact(0, -0.1f, kUpNormal, kBelow);
  PlantContact(1, -0.2f, kUpNormal, kBelow);
  PlantContact(2, 0.5f, kUpNormal, {0, 0, 1});  // behind
  EXPECT_EQ(Search(3), 0x1001u);                // the last penetrating one
  PlantContact(2, 0.7f, kUpNormal, kBelow);
  EXPECT_EQ(Search(3), 0x1002u);
}

TEST_F(BlockingContactTest, MaterialFlagsDecideWhetherAContactMayBlock) {
  struct Case {
    const char* name;
    uint32_t material_word;  // 1: a real material
    uint16_t flags;
    bool blocks;
  };
  const std::vector<Case> cases = {
      {"flag 0x4000", 1, 0x4000, false},
      {"flag 0x8000", 1, 0x8000, false},
      {"both", 1, 0xC001, false},
      {"other flags", 1, 0x3FFF, true},
      {"no material", 0xFFFFFFFF, 0, true},
      {"a zero material word", 0, 0, true},  // not read through: no material
  };
  for (const Case& c : cases) {
    PlantContact(0, 0.5f, kUpNormal, kBelow, Surface(0, c.material_word, c.flags));
    EXPECT_EQ(Search(1), c.blocks ? 0x1000u : 0u) << c.name;
  }
  PlantContact(0, 0.5f, kUpNormal, kBelow, 0xCDCDCDCD);  // a never-set surface: no material
  EXPECT_EQ(Search(1), 0x1000u);
}

TEST_F(BlockingContactTest, TheWalkStopsAtTheBufferSize) {
  for (int i = 0; i < 75; ++i)
    PlantContact(i, 0.5f, kUpNormal, {0, 0, 1});  // all behind
  PlantContact(75, 0.5f, kUpNormal, kBelow);      // would block, past the 75 records
  EXPECT_EQ(Search(200), 0u);
  EXPECT_EQ(Search(76), 0u);
}

// ---- The eye's collision move

class EyeMoveTest : public RigUpdateTest {
 protected:
  uint32_t Move(V start, V goal) {
    PlantTranslation(kGlobal, start);
    Plant(kWanted, goal);
    const uint32_t result =
        camera::kPlaceCameraRigEye(kOut, kRecord, kPose, kNode, kWanted, kReached, 1.0f);
    EXPECT_EQ(result, kOut);
    ExpectNear(Read(kWanted), goal, 0.0f);  // never written
    return result;
  }
  // The query answers with one contact of the normal met at the fraction, its point one unit
  // beyond the impact point (the start point for a penetrating one) along -normal.
  void AnswerWith(std::vector<std::pair<V, float>> contacts, V push_out = {0, 0, 0}) {
    query_ = [this, contacts, push_out, next = size_t{0}](V from, V to) mutable -> int32_t {
      if (next >= contacts.size()) return 0;
      const auto [n, f] = contacts[next++];
      const float g = f < 0 ? 0.0f : f;
      const V impact{from.x + (to.x - from.x) * g, from.y + (to.y - from.y) * g,
                     from.z + (to.z - from.z) * g};
      PlantContact(0, f, n, {impact.x - n.x, impact.y - n.y, impact.z - n.z}, 0, {0, 0, 0},
                   push_out);
      return 1;
    };
  }
};

TEST_F(EyeMoveTest, WithNoContactTheEyeReachesItsPoint) {
  Plant(kRecord + kFocus, {0, 0, 0});
  Plant(kStatus + kEyeStep, {1, 1, 1});
  PlantU8(kStatus + kMoveBits, 0x3);
  Move({10, 0, 0}, {0, 10, 0});
  ExpectNear(Read(kReached), {0, 10, 0}, 0.0f);
  ExpectNear(Read(kStatus + kEyeStep), {-10, 10, 0});
  EXPECT_EQ(ReadU32(kStatus + kContactState), 0u);
  EXPECT_EQ(ReadU8(kStatus + kMoveBits), 0x2);         // touched cleared, the rest kept
  EXPECT_NEAR(ReadFloat(kPose + 12), kPi / 2, 1e-6f);  // the turn about the focus
  EXPECT_EQ(queries_, 1);
}

TEST_F(EyeMoveTest, IgnoringTheLevelGoesStraightToThePoint) {
  Options(0x40);
  AnswerWith({{{-1, 0, 0}, 0.5f}});
  Plant(kRecord + kFocus, {10, 0, 0});  // the focus on the start: no turn measured
  Move({10, 0, 0}, {0, 0, 0});
  ExpectNear(Read(kReached), {0, 0, 0}, 0.0f);
  EXPECT_EQ(ReadU32(kStatus + kContactState), 0u);
  EXPECT_EQ(ReadFloat(kPose + 12), 0.0f);
  EXPECT_EQ(queries_, 0);
}

TEST_F(EyeMoveTest, StayingPutWhenAlreadyThere) {
  Options(0x100);
  Move({1, 1, 1}, {1.004f, 1.0f, 0.997f});
  ExpectNear(Read(kReached), {1, 1, 1}, 0.0f);
  ExpectNear(Read(kStatus + kEyeStep), {0, 0, 0}, 0.0f);
  EXPECT_EQ(queries_, 0);
}

TEST_F(EyeMoveTest, APenetratingContactPushesOutFromTheGoalWithTheStandOff) {
  Plant(kRecord + kFocus, {20, 0, 0});
  AnswerWith({{{-1, 0, 0}, -0.5f}}, {-1, 0, 0});
  Move({0, 0, 0}, {10, 0, 0});
  ExpectNear(Read(kReached), {10 - 1 - kStandOff, 0, 0});
  EXPECT_EQ(ReadU32(kStatus + kContactState), 4u);
  ExpectNear(Read(kStatus + kLastNormal), {-1, 0, 0}, 0.0f);
  // Head-on into the surface, towards the focus point's side: blocked bit too.
  EXPECT_EQ(ReadU8(kStatus + kMoveBits), 0x3);
}

TEST_F(EyeMoveTest, AZeroPushOutLeavesTheEyeOnItsGoal) {
  AnswerWith({{{-1, 0, 0}, -0.5f}});
  Move({0, 0, 0}, {10, 0, 0});
  ExpectNear(Read(kReached), {10, 0, 0}, 0.0f);
}

TEST_F(EyeMoveTest, AZeroLengthMoveKeepsTheBlockedBit) {
  for (uint8_t before : {uint8_t{0x2}, uint8_t{0x0}}) {
    PlantU8(kStatus + kMoveBits, before);
    AnswerWith({{{-1, 0, 0}, -0.5f}});
    Move({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(ReadU8(kStatus + kMoveBits), before | 0x1);
  }
}

TEST_F(EyeMoveTest, ASixthDistinctNormalRefusesTheWholeMove) {
  std::vector<std::pair<V, float>> walls;
  for (int i = 1; i <= 6; ++i) {
    const float y = 0.1f * static_cast<float>(i);
    const float l = std::sqrt(1 + y * y);
    walls.push_back({{-1 / l, y / l, 0}, 0.5f});
  }
  AnswerWith(walls);
  Move({0, 0, 0}, {10, 0, 0});
  EXPECT_EQ(queries_, 6);
  ExpectNear(Read(kReached), {0, 0, 0}, 0.0f);
  ExpectNear(Read(kStatus + kEyeStep), {0, 0, 0}, 0.0f);
}

TEST_F(EyeMoveTest, TwoWallsLeaveTheEyeFollowingTheirCrease) {
  AnswerWith({{{-1, 0, 0}, 0.5f}, {{0, -1, 0}, 0.5f}, {{-1, 0, 0}, 0.5f}});
  Move({0, 0, 0}, {10, 10, 5});
  EXPECT_EQ(queries_, 4);
  // Short of both walls, and up the crease (z) to the goal's height.
  ExpectNear(Read(kReached), {4.99333f, 7.48772f, 5.0f}, 1e-3f);
  EXPECT_EQ(ReadU8(kStatus + kMoveBits), 0x1);
  ExpectNear(Read(kStatus + kLastNormal), {-1, 0, 0}, 0.0f);
}

// ---- The callback

TEST_F(RigUpdateTest, TheCallbackPlacesTheNodeAtTheEyeLookingAtTheTarget) {
  struct Call {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Call> calls = {
      {"kUpdateCameraRig",
       [] { EXPECT_EQ(camera::kUpdateCameraRig(kRecord, kNode, kPose, 0, 1.0f), kRecord); }},
      {"kFollowUpdate",
       [] { EXPECT_EQ(camera::kFollowUpdate(kRecord, kNode, kPose, 0, 1.0f), kRecord); }},
      {"the table's word 0",
       [] {
         vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, float)>(
             camera::kCameraKind0Step, kRecord, kNode, kPose, 0u, 1.0f);
       }},
  };
  for (const Call& call : calls) {
    PlantIdentity(kLocal);
    PlantIdentity(kGlobal);
    PlantTranslation(kGlobal, {0, 0, 0});
    Options(0x1 | 0x4 | 0x10);
    Plant(kRecord + kEyeOffset, {0, -10, 0});
    Plant(kRecord + kTargetGoal, {0, 0, 0});
    Plant(kPose + 16, {5, 5, 5});
    Plant(kRecord + kFocus, {0, 0, 0});
    call.run();
    ExpectNear(Read(kPose), {0, -10, 0});
    ExpectNear(Read(kPose + 16), {0, 0, 0});
    ExpectNear(Read(kStatus + kEyeStep), {0, -10, 0});
    EXPECT_EQ(ReadU32(kLocal), 5u) << call.name;
    ExpectNear(Read(kLocal + 4), {-1, 0, 0});
    ExpectNear(Read(kLocal + 20), {0, -1, 0});
    ExpectNear(Read(kLocal + 36), {0, 0, 1});
    ExpectNear(Read(kLocal + 52), {0, -10, 0});
    EXPECT_EQ(ReadBytes(kGlobal, 84), ReadBytes(kLocal, 84));
  }
}

TEST_F(RigUpdateTest, TheCallbackPutsTheNodeWhereTheLevelStopsTheEye) {
  PlantTranslation(kGlobal, {0, 0, 0});
  Options(0x1 | 0x4 | 0x10);
  Plant(kRecord + kEyeOffset, {0, -10, 0});
  query_ = [&](V from, V to) -> int32_t {
    // A wall at y = -4 facing +y; the start point lies in front of it.
    const float f = (from.y - -4.0f) / (from.y - to.y);
    PlantContact(0, f, {0, 1, 0}, {0, -5, 0});
    return 1;
  };
  camera::kUpdateCameraRig(kRecord, kNode, kPose, 0, 1.0f);
  // The eye stops short of the wall; the pose keeps the eye it wanted.
  EXPECT_NEAR(ReadFloat(kLocal + 56), -4.0f + kStandOff, 1e-4f);
  ExpectNear(Read(kPose), {0, -10, 0});
  EXPECT_EQ(ReadU32(kStatus + kContactState), 4u);
  EXPECT_EQ(ReadU8(kStatus + kMoveBits), 0x3);  // met, and blocked by the same wall again
}

}  // namespace
}  // namespace tavo::test

namespace tavo::test {
namespace {

TEST_F(RigUpdateTest, AZeroStatusPointerUnderTheStatusBitIsNotUsed) {
  PlantU32(kRecord + 328, 0);  // the status bit is set, the pointer is 0
  PlantTranslation(kGlobal, {0, 0, 0});
  Options(0x1 | 0x4 | 0x10);
  Plant(kRecord + kEyeOffset, {0, -10, 0});
  query_ = [&](V, V) -> int32_t {
    PlantContact(0, 0.5f, {0, 1, 0}, {0, -6, 0});
    return 1;
  };
  EXPECT_EQ(camera::kUpdateCameraRig(kRecord, kNode, kPose, 0, 1.0f), kRecord);
  EXPECT_NEAR(ReadFloat(kLocal + 56), -5.0f + kStandOff, 1e-4f);
}

TEST_F(RigUpdateTest, ANodeWithoutTransformsIsLeftAlone) {
  PlantU32(kNode + 32, 0);
  PlantU32(kNode + 36, 0);
  Plant(kPose, {9, 9, 9});
  Options(0x1 | 0x4 | 0x10);
  Plant(kRecord + kEyeOffset, {0, -10, 0});
  EXPECT_EQ(camera::kUpdateCameraRig(kRecord, kNode, kPose, 0, 1.0f), kRecord);
  ExpectNear(Read(kPose), {9, 9, 9});
  EXPECT_EQ(queries_, 0);
}

}  // namespace
}  // namespace tavo::test

namespace tavo::test {
namespace {

constexpr uint32_t kNowhere = 0x40000000;  // no guest memory there

TEST_F(BlockingContactTest, SurfaceAndMaterialWordsNamingNoMemoryAreNoMaterial) {
  struct Case {
    const char* name;
    uint32_t surface;
  };
  const std::vector<Case> cases = {
      {"a surface word naming nothing", kNowhere},
      {"a surface word at the end of memory", 0xFFFFFFFC},
      {"a material word naming nothing", Surface(1, kNowhere)},
      {"a material word of 0", Surface(2, 0)},
      {"a material word of -1", Surface(3, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    PlantContact(0, 0.5f, kUpNormal, kBelow, c.surface);
    EXPECT_EQ(Search(1), 0x1000u) << c.name;  // it may block
  }
}

TEST_F(BlockingContactTest, ABufferWordNamingNoMemoryGivesNoContact) {
  PlantU32(kBufferWord, kNowhere);
  query_ = [](V, V) { return 3; };
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kContactQuery, [](uint32_t buffer, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ(buffer, kNowhere);
        return 3;
      });
  EXPECT_EQ(camera::kFindBlockingContact(kOut, kNode, kStart, kEnd), 0u);
  EXPECT_EQ(ReadU32(kOut + 84), 0xDEADu);
}

// Forged records and words: the callback finishes, writes nothing outside the pose, the node's
// transforms and the status, and leaves what it cannot reach alone.
TEST_F(RigUpdateTest, ForgedRecordsAndWordsAreSurvived) {
  struct Case {
    const char* name;
    std::function<void()> forge;
    bool moves;  // the node's transform is written
  };
  const std::vector<Case> cases = {
      {"332-byte record", [this] { PlantU32(kRecord + 12, 0x1 | 0x4000); }, false},
      {"468-byte record", [this] { PlantU32(kRecord + 12, 0x2 | 0x4000); }, false},
      {"status naming nothing", [this] { PlantU32(kRecord + 328, kNowhere); },
       true},
      {"status crossing the end of memory",
       [this] { PlantU32(kRecord + 328, 0xFFFFFF00); }, true},
      {"global transform naming nothing",
       [this] { PlantU32(kNode + 36, kNowhere); }, false},
      {"local transform naming nothing", [this] { PlantU32(kNode + 32, kNowhere); },
       false},
      {"NaN goals and speeds",
       [this] {
         const float nan = std::nanf("");
         Plant(kRecord + kEyeOffset, {nan, 1, nan});
         Plant(kRecord + kTargetGoal, {nan, nan, nan});
         PlantFloat(kRecord + kEyeSpeed, nan);
         PlantFloat(kRecord + kOrbitSpeed, nan);
         Plant(kRecord + kUpVector, {nan, 0, 0});
       },
       true},
      {"infinite goals",
       [this] {
         const float inf = std::numeric_limits<float>::infinity();
         Plant(kRecord + kEyeOffset, {inf, -inf, 0});
         Plant(kRecord + kFocus, {inf, 0, 0});
       },
       true},
  };
  for (const Case& c : cases) {
    PlantU32(kRecord + 12, 0x4 | 0x4000);
    PlantU32(kRecord + 328, kStatus);
    PlantU32(kNode + 32, kLocal);
    PlantU32(kNode + 36, kGlobal);
    PlantIdentity(kLocal);
    PlantTranslation(kGlobal, {0, 0, 0});
    Options(0x10);
    Plant(kRecord + kEyeOffset, {0, -10, 0});
    Plant(kRecord + kTargetGoal, {0, 0, 0});
    Plant(kRecord + kFocus, {0, 5, 0});
    PlantFloat(kRecord + kEyeSpeed, 100.0f);
    PlantFloat(kRecord + kOrbitSpeed, 1.0f);
    Plant(kRecord + kUpVector, {0, 0, 1});
    // A wall in the way, its normal NaN on every second query.
    int n = 0;
    query_ = [&](V, V) -> int32_t {
      const float nan = std::nanf("");
      PlantContact(0, 0.5f, (n++ % 2) != 0 ? V{nan, nan, nan} : V{0, 1, 0}, {0, -6, 0});
      return 1;
    };
    c.forge();
    const auto untouched = ReadBytes(kLocal, 84);
    EXPECT_EQ(camera::kUpdateCameraRig(kRecord, kNode, kPose, 0, 1.0f), kRecord) << c.name;
    EXPECT_LE(n, 11) << c.name;  // the move's passes are bounded
    EXPECT_EQ(ReadBytes(kLocal, 84) != untouched, c.moves) << c.name;
    query_ = nullptr;
  }
}

TEST_F(EyeMoveTest, TheCollisionMoveAnswersAlikeUnderBothNames) {
  Plant(kRecord + kFocus, {20, 0, 0});
  AnswerWith({{{-1, 0, 0}, 0.5f}});
  Move({0, 0, 0}, {10, 3, 0});
  const V reached = Read(kReached);
  const uint32_t bits = ReadU8(kStatus + kMoveBits);
  const float turn = ReadFloat(kPose + 12);
  Plant(kStatus + kEyeStep, {0, 0, 0});
  PlantU8(kStatus + kMoveBits, 0);
  AnswerWith({{{-1, 0, 0}, 0.5f}});
  Plant(kReached, {7, 7, 7});
  EXPECT_EQ(camera::kMoveWithCollision(kOut, kRecord, kPose, kNode, kWanted, kReached, 1.0f), kOut);
  ExpectNear(Read(kReached), reached, 0.0f);
  EXPECT_EQ(ReadU8(kStatus + kMoveBits), bits);
  EXPECT_EQ(ReadFloat(kPose + 12), turn);
  // Stopped the stand-off short of the impact point (5, 1.5, 0), then slid along the wall to
  // the goal's y.
  ExpectNear(reached, {5 - kStandOff * 5 / std::sqrt(27.25f), 3, 0}, 1e-4f);
  EXPECT_EQ(bits, 0x3u);  // met, and head-on towards the focus point's side
}

}  // namespace
}  // namespace tavo::test

namespace tavo::test {
namespace {

// The up vector gives way to the node's Z axis only when the line of sight's part across it is
// shorter than the look-at threshold (0.01 here, ten times the near-zero tolerance).
TEST_F(RigUpdateTest, TheUpVectorGivesWayBelowTheLookAtThreshold) {
  PlantU32(kGlobal, 5);  // the node's Z axis is (0, 1, 0)
  const float rows[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      PlantFloat(kGlobal + 4 + 16 * r + 4 * c, rows[3 * r + c]);
  struct Case {
    float across;
    V x;
    V up;
  };
  const std::vector<Case> cases = {
      {0.005f, {-1, 0, 0.0005f}, {0, 1, 0}},  // below the threshold: the node's Z axis
      {0.02f, {0, -1, 0}, {-1, 0, 0.002f}},   // above it: the up vector kept
  };
  for (const Case& c : cases) {
    Plant(kEye, {c.across, 0, 10});
    Plant(kTarget, {0, 0, 0});
    Plant(kUp, {0, 0, 1});
    camera::kBuildLookAtAxes(kRecord, kNode, kEye, kTarget, kX, kY, kUp);
    ExpectNear(Read(kX), c.x, 1e-4f);
    ExpectNear(Read(kUp), c.up, 1e-4f);
  }
}

}  // namespace
}  // namespace tavo::test

namespace tavo::test {
namespace {

// Meeting the same crease a second time ends the move where it is, without the blocked bit.
TEST_F(EyeMoveTest, AKnownCreaseEndsTheMoveUnblocked) {
  AnswerWith({{{-1, 0, 0}, 0.5f}, {{0, -1, 0}, 0.5f}, {{-1, 0, 0}, 0.5f}, {{-1, 0, 0}, 0.5f}});
  Move({0, 0, 0}, {10, 10, 5});
  EXPECT_EQ(queries_, 4);
  EXPECT_EQ(ReadU8(kStatus + kMoveBits), 0x1);
  EXPECT_LT(ReadFloat(kReached + 8), 5.0f);  // not carried up the crease
  EXPECT_EQ(ReadU32(kStatus + kContactState), 4u);
}

}  // namespace
}  // namespace tavo::test
