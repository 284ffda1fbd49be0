// Dispatcher A's aim ray and reticle: what the ray hits (nothing, a game object, the second
// object, level geometry with the candidate spheres), the locked target, the aim point and
// direction, the reticle's smoothing in the free mode, effect 50 and the quad.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_motion_a_fixture.h"

namespace tavo::test::script {
namespace {

namespace view_control = ::tavo::script::view_control;

constexpr uint32_t kProjectAddress = 0x8227AC50;
constexpr uint32_t kTargetCell = 0x82962010;
constexpr uint32_t kDirectionCell = 0x82962020;
constexpr uint32_t kView = 0x82962500;
// Objects the ray may meet: scene nodes (first word 2) with their global transforms.
constexpr uint32_t kHitNode = 0x82963000;
constexpr uint32_t kCandidateA = 0x82963100;
constexpr uint32_t kCandidateB = 0x82963200;
constexpr uint32_t kCandidateC = 0x82963300;
constexpr uint32_t kCandidateOwner = 0x82963400;

class AimRayTest : public MotionATest {
 protected:
  struct Sphere {
    float centre[3];
    float radius;
  };
  std::vector<Sphere> spheres_;

  void SetUp() override {
    MotionATest::SetUp();
    PlantFloat(0x8200913C, 100.0f);  // ray length
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);    // sphere radius
    PlantFloat(0x82009398, 0.5f);    // snap distance
    PlantFloat(0x820056A8, 0.01f);   // shortest smoothing step
    PlantDouble(0x82009278, 0.25);   // smoothing factor
    PlantFloat(0x82005DB8, 12.0f);   // quad size
    PlantU32(kParams + 40, 0x51);    // sprite without a lock
    PlantU32(kParams + 44, 0x52);    // with a lock
    PlantU32(r_ + 44, kTargetCell);
    PlantU32(r_ + 80, kDirectionCell);
    PlantU32(r_ + 152, kView);
    PlantU32(r_ + 632, 7);
    PlantU32(r_ + 636, 1);
    PlantFloat(r_ + 676, 0.125f);
    PlantFloat(r_ + 680, 0.25f);
    PlantVector(r_ + 412, 0.0f, 1.0f, 0.0f);  // look direction +y
    PlantU32(kTargetCell, 0xDEAD);
    for (uint32_t node : {kHitNode, kCandidateA, kCandidateB, kCandidateC, kCandidateOwner}) {
      PlantU32(node, 2);
      PlantU32(node + 36, node + 0x40);
    }
    PlantRotation(kHitNode + 0x40, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {30, 40, 5});
    PlantRotation(kCandidateOwner + 0x40, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {30, 40, 5});
    PlantRotation(kCandidateA + 0x40, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 50, 0});
    PlantRotation(kCandidateB + 0x40, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 30, 0});
    PlantRotation(kCandidateC + 0x40, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 100, 0});
    // The projection: x and y divided by 100, depth 0.5.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kProjectAddress, [this](uint32_t out, uint32_t point, uint32_t view) {
          Add("project " + N(view));
          PlantVector(out, ReadFloat(point) / 100.0f, ReadFloat(point + 4) / 100.0f, 0.5f);
          return out;
        });
    // The ray meets a sphere centred on it (x = 10) 2 before its centre.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t,
                            uint32_t)>(
        kIntersectRaySphereAddress, [this](uint32_t, uint32_t direction, uint32_t centre,
                                           float radius, uint32_t, uint32_t, uint32_t point,
                                           uint32_t) {
          Add("sphere " + F(ReadFloat(centre + 4)) + " r " + F(radius) + " d " +
              F(ReadFloat(direction + 4)));
          if (ReadFloat(centre) != 10.0f) return 0u;
          PlantVector(point, 10.0f, ReadFloat(centre + 4) - 2.0f, ReadFloat(centre + 8));
          return 1u;
        });
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        kSpawnEffectAddress, [this](int32_t id, uint32_t a, uint32_t b, int32_t word, float s) {
          Add("effect " + N(id) + " " + N(a) + " " + N(b) + " " + N(word) + " " + F(s));
        });
    RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, float, int32_t)>(
        kQuadAddress,
        [this](int32_t view, int32_t slot, uint32_t a, uint32_t b, float size, int32_t sprite) {
          Add("quad " + N(view) + " " + N(slot) + " " + F(ReadFloat(a)) + " " +
              F(ReadFloat(a + 4)) + " " + F(ReadFloat(a + 8)) + " " + F(ReadFloat(b)) + " " +
              F(ReadFloat(b + 4)) + " " + F(ReadFloat(b + 8)) + " " + F(size) + " " + N(sprite));
        });
  }
  // Candidate k: its scene node (+116) and the hit record that stands for it (+132).
  struct Candidate {
    uint32_t node;
    uint32_t hit;
  };
  void PlantCandidates(std::vector<Candidate> candidates) {
    PlantU16(r_ + 148, static_cast<uint16_t>(candidates.size()));
    for (uint32_t k = 0; k < candidates.size(); ++k) {
      PlantU32(r_ + 116 + 4 * k, candidates[k].node);
      PlantU32(r_ + 132 + 4 * k, candidates[k].hit);
    }
  }
  // The list the scans below use: spheres A (at y 50) and B (y 30) lie on the ray, the hit
  // object's does not, C (y 100) lies beyond the geometry hit at y 80.
  void PlantFourCandidates() {
    PlantCandidates({{kCandidateA, 0x100}, {kHitNode, kHitNode}, {kCandidateB, 0x101},
                     {kCandidateC, 0x102}});
  }
  static std::string Quad(float ax, float ay, float bx, float by, uint32_t sprite) {
    return "quad 1 7 " + F(ax) + " " + F(ay) + " " + F(0.5f) + " " + F(bx) + " " + F(by) + " " +
           F(0.5f) + " " + F(12.0f) + " " + N(sprite);
  }
  void ExpectAim(float x, float y, float z) {
    EXPECT_EQ(ReadFloat(r_ + 184), x);
    EXPECT_EQ(ReadFloat(r_ + 188), y);
    EXPECT_EQ(ReadFloat(r_ + 192), z);
  }
};

const std::string kFreeEffect = "effect 50 " + N(0x82C6C410) + " " + N(0x82C6C41C) + " 81 0.0000";
const std::string kLockedEffect = "effect 50 " + N(0x82C6C428) + " " + N(0x82C6C434) + " 81 0.0000";

TEST_F(AimRayTest, FreeModeNothingHitAimsAtTheRaysFarEndWithoutALock) {
  PlantU32(r_ + 544, 1);
  PlantFourCandidates();
  PlantVector(r_ + 196, 0.1f, 1.2f, 0.5f);
  view_control::UpdateReticleFreeMode(r_);
  ASSERT_EQ(queries_.size(), 1u);
  const Query& q = queries_[0];
  EXPECT_EQ(q.ignored, kOwner);
  EXPECT_EQ(q.mode, 0u);
  EXPECT_EQ(q.start[0], 10.0f);
  EXPECT_EQ(q.start[1], 20.0f);
  EXPECT_EQ(q.start[2], 1.0f);  // the subject raised by the reference axis
  EXPECT_EQ(q.delta[0], 0.0f);
  EXPECT_EQ(q.delta[1], 100.0f);
  EXPECT_EQ(q.delta[2], 0.0f);
  ExpectAim(10.0f, 120.0f, 1.0f);
  EXPECT_EQ(ReadU32(kTargetCell), 0u);
  EXPECT_EQ(ReadFloat(kDirectionCell + 4), 1.0f);
  // No scan without a geometry hit; the reticle already stands at the projection.
  EXPECT_EQ(log_, (CallLog{"project " + N(kView), kFreeEffect,
                           Quad(0.1f - 0.125f, 1.2f - 0.25f, 0.1f + 0.125f, 1.2f + 0.25f, 0x51)}));
}

TEST_F(AimRayTest, FreeModeHitsLockOnObjectsAndTheNearestCandidateSphere) {
  struct Case {
    const char* name;
    uint32_t object;
    uint32_t second;
    uint32_t no_scan;
    float aim[3];
    uint32_t target;
    bool locked;
    size_t spheres;
  };
  const Case cases[] = {
      {"an object that is a candidate", kHitNode, 0, 1, {30, 40, 6}, kHitNode, true, 0},
      {"an object that is none", kCandidateOwner, 0, 1, {30, 40, 6}, 0, true, 0},
      {"geometry: the nearest sphere", 1, 0, 0, {10, 28, 1}, kCandidateB, true, 4},
      {"the second object counts as geometry", kHitNode, kHitNode, 0, {10, 28, 1}, kCandidateB,
       true, 4},
      {"geometry without the scan", 1, 0, 1, {10, 80, 1}, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    queries_.clear();
    PlantU32(kTargetCell, 0xDEAD);
    PlantU32(r_ + 544, 1);
    PlantU32(r_ + 604, c.no_scan);
    PlantU32(r_ + 108, c.second);
    PlantFourCandidates();
    // The geometry's hit record (first word 0) or an object; geometry and the second object are
    // hit at (10, 80, 1), farther than spheres A and B, nearer than C.
    PlantU32(0x82963500, 0);
    const uint32_t hit = c.object == 1 ? 0x82963500 : c.object;
    answer_ = [&](const Query&) {
      Answer a;
      a.object = hit;
      a.point[0] = 10.0f;
      a.point[1] = 80.0f;
      a.point[2] = 1.0f;
      return a;
    };
    view_control::UpdateReticleFreeMode(r_);
    ASSERT_EQ(queries_.size(), 1u);
    EXPECT_EQ(queries_[0].mode, c.no_scan ? 2u : 0u);
    ExpectAim(c.aim[0], c.aim[1], c.aim[2]);
    EXPECT_EQ(ReadU32(kTargetCell), c.target);
    size_t spheres = 0;
    for (const std::string& line : log_)
      if (line.rfind("sphere", 0) == 0) {
        ++spheres;
        EXPECT_NE(line.find(" r 2.0000 d 100.00"), std::string::npos) << line;
      }
    EXPECT_EQ(spheres, c.spheres);
    EXPECT_NE(std::find(log_.begin(), log_.end(), c.locked ? kLockedEffect : kFreeEffect),
              log_.end());
    EXPECT_EQ(log_.back().substr(log_.back().size() - 2), c.locked ? "82" : "81");
  }
}

TEST_F(AimRayTest, ACandidateNodeOutsideGuestMemoryIsASphereAtTheReferenceAxis) {
  PlantU32(r_ + 544, 1);
  PlantCandidates({{0x40000000, 0x100}, {kCandidateB, 0x101}});
  PlantU32(0x82963500, 0);
  answer_ = [](const Query&) {
    Answer a;
    a.object = 0x82963500;
    a.point[0] = 10.0f;
    a.point[1] = 80.0f;
    a.point[2] = 1.0f;
    return a;
  };
  view_control::UpdateReticleFreeMode(r_);
  ExpectAim(10.0f, 28.0f, 1.0f);
  EXPECT_EQ(ReadU32(kTargetCell), kCandidateB);
  EXPECT_EQ(log_[0], "sphere " + F(0.0f) + " r " + F(2.0f) + " d " + F(100.0f));
}

TEST_F(AimRayTest, TheRaysHeightComesFromTheBasePitchAndInTheSubjectModeThePitch) {
  // Free mode: the flat look direction +y has no elevation, so the height is the base pitch 0.5;
  // subject mode: the facing +x with the base pitch 0.75 less the pitch 0.25. Either ray is
  // scaled to length 100.
  const float s = 100.0f / std::sqrt(std::fma(0.5f, 0.5f, 1.0f));
  struct Case {
    uint32_t free_mode;
    float delta[3];
  };
  for (const Case c : {Case{1, {0.0f, s, 0.5f * s}}, Case{0, {s, 0.0f, 0.5f * s}}}) {
    SCOPED_TRACE(c.free_mode);
    queries_.clear();
    PlantU32(r_ + 544, c.free_mode);
    PlantFloat(r_ + 444, c.free_mode ? 0.5f : 0.75f);
    PlantFloat(r_ + 460, 0.25f);
    if (c.free_mode) {
      view_control::UpdateReticleFreeMode(r_);
    } else {
      view_control::UpdateReticleSubjectMode(r_);
    }
    ASSERT_EQ(queries_.size(), 1u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(queries_[0].delta[i], c.delta[i]) << i;
  }
}

TEST_F(AimRayTest, AForgedCandidateCountScansTheFourCandidatesAtMost) {
  // Four candidates off the ray (x 30), and a node on it planted in the words after the list.
  // A count past four reads no further; a negative count scans nothing.
  PlantU32(r_ + 544, 1);
  PlantU32(0x82963500, 0);
  answer_ = [](const Query&) {
    Answer a;
    a.object = 0x82963500;
    a.point[0] = 10.0f;
    a.point[1] = 80.0f;
    a.point[2] = 1.0f;
    return a;
  };
  for (const uint16_t count : {uint16_t{5}, uint16_t{0x7FFF}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(count);
    log_.clear();
    PlantCandidates({{kHitNode, 0}, {kHitNode, 0}, {kHitNode, 0}, {kHitNode, 0}});
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(r_ + 132 + 4 * k, kCandidateB);
    PlantU16(r_ + 148, count);
    view_control::UpdateReticleFreeMode(r_);
    ExpectAim(10.0f, 80.0f, 1.0f);
    EXPECT_EQ(ReadU32(kTargetCell), 0u);
    size_t spheres = 0;
    for (const std::string& line : log_)
      spheres += line.rfind("sphere", 0) == 0 ? 1 : 0;
    EXPECT_EQ(spheres, count < 0x8000 ? 4u : 0u);
  }
}

TEST_F(AimRayTest, TheFreeReticleSnapsFromFarMovesByOneStepAndSnapsWhenTheStepIsShort) {
  // The projection of the far end (10, 120, 1) is (0.1, 1.2, 0.5).
  struct Case {
    float y;
    float expected;
  };
  const float near_step =
      1.0f + static_cast<float>(static_cast<double>(1.2f - 1.0f) * 0.25);
  for (const Case c : {Case{0.2f, 1.2f}, Case{1.0f, near_step}, Case{1.19f, 1.2f}}) {
    SCOPED_TRACE(c.y);
    log_.clear();
    PlantU32(r_ + 544, 1);
    PlantVector(r_ + 196, 0.1f, c.y, 0.5f);
    view_control::UpdateReticleFreeMode(r_);
    EXPECT_EQ(ReadFloat(r_ + 200), c.expected);
    EXPECT_EQ(ReadFloat(r_ + 196), 0.1f);
    // The quad's second corner follows the smoothed point, the first the projection.
    EXPECT_EQ(log_.back(),
              Quad(0.1f - 0.125f, 1.2f - 0.25f, 0.1f + 0.125f, c.expected + 0.25f, 0x51));
  }
}

TEST_F(AimRayTest, SubjectModeAimsAlongTheSubjectsFacingAndNeverSmooths) {
  PlantU32(r_ + 544, 0);
  PlantFloat(r_ + 444, 0.25f);
  PlantFloat(r_ + 460, 0.25f);
  PlantVector(r_ + 196, 9.0f, 9.0f, 9.0f);
  view_control::UpdateReticleSubjectMode(r_);
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0].mode, 2u);
  // The subject's second axis is -x: it faces +x.
  EXPECT_EQ(queries_[0].delta[0], 100.0f);
  EXPECT_EQ(queries_[0].delta[1], 0.0f);
  EXPECT_EQ(queries_[0].delta[2], 0.0f);
  ExpectAim(110.0f, 20.0f, 1.0f);
  EXPECT_EQ(ReadU32(kTargetCell), 0u);  // written after the hit handling
  EXPECT_EQ(ReadFloat(kDirectionCell), 1.0f);
  EXPECT_EQ(ReadFloat(r_ + 196), 9.0f);
  EXPECT_EQ(log_.back(), Quad(1.1f - 0.125f, 0.2f - 0.25f, 1.1f + 0.125f, 0.2f + 0.25f, 0x51));

  // An object hit locks on it; level geometry never scans the candidates.
  PlantFourCandidates();
  answer_ = [](const Query&) {
    Answer a;
    a.object = kHitNode;
    return a;
  };
  log_.clear();
  view_control::UpdateReticleSubjectMode(r_);
  ExpectAim(30.0f, 40.0f, 6.0f);
  EXPECT_EQ(ReadU32(kTargetCell), kHitNode);
  EXPECT_EQ(log_[1], kLockedEffect);
  PlantU32(0x82963500, 0);
  answer_ = [](const Query&) {
    Answer a;
    a.object = 0x82963500;
    a.point[0] = 50.0f;
    a.point[1] = 20.0f;
    a.point[2] = 1.0f;
    return a;
  };
  log_.clear();
  view_control::UpdateReticleSubjectMode(r_);
  ExpectAim(50.0f, 20.0f, 1.0f);
  EXPECT_EQ(ReadU32(kTargetCell), 0u);
  EXPECT_EQ(log_.size(), 3u);  // projection, effect and quad: no sphere
}

}  // namespace
}  // namespace tavo::test::script
