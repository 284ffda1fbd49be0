// Shared set-up of dispatcher A's tests: a view motion record in slot 0 driving the owner around
// the followed object (the subject), both with rotation transforms, the image constants the steps
// read, and doubles for the level segment query, the projection's render routines, the ray-sphere
// test, the effect and the reticle quad (each logs its call).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "script_vectors_follow_fixture.h"

namespace tavo::test::script {

inline constexpr uint32_t kTraceSegmentAddress = 0x822592A8;
inline constexpr uint32_t kSnapshotAddress = 0x82122AF0;
inline constexpr uint32_t kIntersectRaySphereAddress = 0x82293540;
inline constexpr uint32_t kSpawnEffectAddress = 0x821949C0;
inline constexpr uint32_t kQuadAddress = 0x8218A520;
inline constexpr uint32_t kComputeGlobalAddress = 0x822F7370;
// The segment query's globals.
inline constexpr uint32_t kQueryHitMaterial = 0x82C7F878;
inline constexpr uint32_t kQueryHitObject = 0x82C7F87C;
inline constexpr uint32_t kQueryHitPoint = 0x82C7F890;
inline constexpr uint32_t kQueryDelta = 0x82C7F8A0;
inline constexpr uint32_t kQueryStart = 0x82C7F8B0;
inline constexpr uint32_t kQueryMode = 0x82839518;

class MotionATest : public FollowTest {
 protected:
  const uint32_t r_ = Record(0);
  static constexpr uint32_t kSubjectPosition = 0x82962200;
  static constexpr uint32_t kDrivenPosition = 0x82962300;

  // One segment query as the double saw it, and what it answers.
  struct Query {
    uint32_t ignored;
    float start[3];
    float delta[3];
    uint32_t mode;
  };
  struct Answer {
    uint32_t object = 0;
    float point[3] = {0.0f, 0.0f, 0.0f};
    uint32_t material = 0;
  };
  std::vector<Query> queries_;
  std::function<Answer(const Query&)> answer_ = [](const Query&) { return Answer{}; };

  void SetUp() override {
    FollowTest::SetUp();
    PlantBytes(r_, std::vector<uint8_t>(kMotionRecordSize, 0));
    PlantU32(kCurrentStateWord, kStateRecord);
    PlantU32(r_ + 100, kOwner);
    PlantU32(r_ + 104, kFollowed);
    PlantU32(r_ + 156, kStateRecord);
    PlantU32(r_ + 164, kSubjectPosition);
    PlantU32(r_ + 436, kDrivenPosition);
    PlantFloat(0x82005390, 0.0f);
    PlantVector(kReferenceAxisAddress, 0.0f, 0.0f, 1.0f);
    // The owner faces along -y (its second axis +y), the subject along +x (second axis -x).
    PlantRotation(kOwnerGlobal, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    PlantRotation(kFollowedGlobal, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 0});
    PlantVector(kSubjectPosition, 10.0f, 20.0f, 0.0f);
    PlantVector(kDrivenPosition, 0.0f, 0.0f, 0.0f);
    RegisterDouble<void(uint32_t)>(kTraceSegmentAddress, [this](uint32_t ignored) {
      Query q{ignored, {}, {}, ReadU32(kQueryMode)};
      for (uint32_t i = 0; i < 3; ++i) {
        q.start[i] = ReadFloat(kQueryStart + 4 * i);
        q.delta[i] = ReadFloat(kQueryDelta + 4 * i);
      }
      queries_.push_back(q);
      const Answer a = answer_(q);
      PlantU32(kQueryHitObject, a.object);
      PlantU32(kQueryHitMaterial, a.material);
      PlantVector(kQueryHitPoint, a.point[0], a.point[1], a.point[2]);
    });
    RegisterDouble<void(uint32_t)>(kSnapshotAddress, [this](uint32_t r) { Add("snapshot " + N(r)); });
    // The global transforms are planted as they stand.
    RegisterDouble<void(uint32_t)>(kComputeGlobalAddress, [](uint32_t) {});
  }

  struct V {
    float x, y, z;
  };
  // A rotation transform (kind 5): rows 0 to 2 and the translation.
  void PlantRotation(uint32_t t, V x, V y, V z, V p) {
    PlantU32(t, 5);
    const V rows[4] = {x, y, z, p};
    for (uint32_t i = 0; i < 4; ++i) {
      PlantVector(t + 4 + 16 * i, rows[i].x, rows[i].y, rows[i].z);
      PlantFloat(t + 4 + 16 * i + 12, i == 3 ? 1.0f : 0.0f);
    }
  }
  // The subject's current state id (its script slot's actor and kind descriptor).
  void PlantSubjectState(uint32_t id) {
    constexpr uint32_t kCell = 0x82961400;
    constexpr uint32_t kActor = 0x82961500;
    constexpr uint32_t kDescriptor = 0x82961600;
    PlantU32(kFollowedObject + 12, kCell);
    PlantU32(kCell, kActor);
    PlantU32(kActor + 4, kDescriptor);
    PlantU32(kDescriptor + 8, id);
  }
  // Flag words A (+112) and B (+114) of a block.
  uint16_t FlagA(uint32_t block) const { return ReadU16(block + 112); }
  uint16_t FlagB(uint32_t block) const { return ReadU16(block + 114); }
  // Float variable id of a block (573 at +24).
  float StateFloat(uint32_t block, uint32_t id) const { return ReadFloat(block + 24 + 4 * (id - 573)); }
};

}  // namespace tavo::test::script
