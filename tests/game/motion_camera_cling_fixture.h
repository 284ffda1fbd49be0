// Fixture of the clinging, slide and contact-filter tests: a motion record with a status, a
// contact buffer of 75 records with elements and materials, the image constants the routines read
// and doubles for the subsystem's other routines (the contact tests, the near-zero test, the
// collision step that fills the buffer, classification, combination and the velocity).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/cling/cling_api.h"
#include "motion_camera_fixture.h"

namespace tavo::test {

namespace camera = motion::camera;

inline constexpr uint32_t kRecord = 0x82400000;     // 808 bytes
inline constexpr uint32_t kStatus = 0x82401000;     // 364 bytes
inline constexpr uint32_t kBuffer = 0x82402000;     // 75 contact records (and a few past them)
inline constexpr uint32_t kElements = 0x82405000;   // 16 bytes each
inline constexpr uint32_t kMaterials = 0x82406000;  // 16 bytes each
inline constexpr uint32_t kVectors = 0x82407000;    // vectors the tests pass
inline constexpr uint32_t kOut = 0x82407100;
inline constexpr uint32_t kNesting = 0x829A3E28;
inline constexpr uint32_t kSlideCount = 0x829A3E30;
inline constexpr uint32_t kFirstMotion = 0x82C3BE00;
inline constexpr uint32_t kBufferPointer = 0x82837EF8;
inline constexpr uint32_t kCurrent = kRecord + 204;
inline constexpr uint32_t kPrevious = kRecord + 120;
inline constexpr uint32_t kStride = 104;

// The image's constants as these tests plant them.
inline constexpr float kEps = 0.001f;            // 0x82005DA0
inline constexpr float kLmin = 0.1f;             // 0x820093B0
inline constexpr float kLfix = 0.25f;            // 0x82005DD0
inline constexpr float kPivot = 0.5f;            // 0x820056A0
inline constexpr float kCornerAgree = 0.9f;      // 0x8200F404
inline constexpr float kCornerHeight = 0.05f;    // 0x820056A4
inline constexpr float kFacingOther = 0.5f;      // 0x8200FFA4
inline constexpr float kFacingCling = 0.8f;      // 0x8200FEF0
inline constexpr float kObstacleHeight = 0.05f;  // 0x8200FFC0
inline constexpr float kHeadOn = 0.5f;           // 0x8200FFBC
inline constexpr float kSlowdown = 2.0f;         // 0x8200FFB8
inline constexpr float kBehind = 0.01f;          // 0x8200FFB0
inline constexpr float kLift = 0.01f;            // 0x820092EC
inline constexpr float kFloorLimit = 0.7f;       // record +24

using Vec = TestVec;

struct CollideCall {
  uint32_t start, end;
  Vec start_translation, end_translation;
  uint32_t start_kind;
  Vec start_y;  // row 1 of the start transform
  int32_t nesting;
};
struct ClassifyCall {
  int32_t count;
  uint32_t first;
  int32_t limit;
};

class ClingTest : public CameraTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DA0, kEps);
    PlantFloat(0x820093B0, kLmin);
    PlantFloat(0x82005DD0, kLfix);
    PlantFloat(0x820056A0, kPivot);
    PlantFloat(0x8200F404, kCornerAgree);
    PlantFloat(0x820056A4, kCornerHeight);
    PlantFloat(0x8200FFA4, kFacingOther);
    PlantFloat(0x8200FEF0, kFacingCling);
    PlantFloat(0x8200FFC0, kObstacleHeight);
    PlantFloat(0x8200FFBC, kHeadOn);
    PlantFloat(0x8200FFB8, kSlowdown);
    PlantFloat(0x8200FFB0, kBehind);
    PlantFloat(0x820092EC, kLift);
    PlantFloat(0x82009450, 1e-4f);            // the transform library's tolerance
    PlantDouble(0x8200FFC8, std::atan(0.5));  // the probe reaches half the motion's length
    PlantU32(kBufferPointer, kBuffer);
    PlantU32(kNesting, 0);
    // An 808-byte record with a status, identity transforms and unit scale.
    PlantU32(kRecord + 12, 0x4 | 0x4000);
    PlantFloat(kRecord + 20, 0.5f);
    PlantFloat(kRecord + 24, kFloorLimit);
    PlantVector(kRecord + 72, {1, 1, 1});
    PlantU32(kRecord + 328, kStatus);
    PlantIdentity(kPrevious);
    PlantIdentity(kCurrent);

    RegisterDouble(camera::kIsNearZeroVector, [this](uint32_t v) -> uint32_t {
      const Vec a = ReadVector(v);
      return std::fabs(a.x) < kEps && std::fabs(a.y) < kEps && std::fabs(a.z) < kEps;
    });
    RegisterDouble(
        camera::kCollideMovingObject,
        [this](uint32_t count_word, uint32_t buffer, uint32_t, uint32_t, uint32_t start,
               uint32_t end, uint32_t flag) -> uint32_t {
          EXPECT_EQ(buffer, kBuffer);
          EXPECT_EQ(flag, 1u);
          collides_.push_back({start, end, ReadVector(start + 52), ReadVector(end + 52),
                               ReadU32(start), ReadVector(start + 20),
                               static_cast<int32_t>(ReadU32(kNesting))});
          const size_t call = collides_.size() - 1;
          if (call < sweeps_.size()) sweeps_[call]();
          PlantU32(count_word, static_cast<uint32_t>(count_));
          return call < results_.size() ? results_[call] : 0u;
        });
    RegisterDouble(camera::kClassifyContacts,
                   [this](uint32_t, uint32_t, int32_t count, uint32_t first, int32_t limit) {
                     classified_.push_back({count, first, limit});
                   });
    RegisterDouble(camera::kCombineContactMotion,
                   [this](uint32_t out, uint32_t, int32_t, uint32_t, int32_t limit) -> uint32_t {
                     combine_limits_.push_back(limit);
                     PlantVector(out, combined_);
                     return 1;
                   });
    RegisterDouble(camera::kComputeVelocityFromDisplacement,
                   [this](uint32_t, float) { ++velocities_; });
    RegisterDouble(camera::kSetTransformTranslationSum, [this](uint32_t t, uint32_t a, uint32_t b) {
      const Vec x = ReadVector(a), y = ReadVector(b);
      if (ReadU32(t) == 1) PlantU32(t, 2);
      PlantVector(t + 52, {x.x + y.x, x.y + y.y, x.z + y.z});
      PlantFloat(t + 64, 1.0f);
    });
  }

  // A rotation (kind 5) with the rows X, Y, Z at the point.
  void PlantRotation(uint32_t t, Vec x, Vec y, Vec z, Vec p) {
    PlantIdentity(t);
    PlantU32(t, 5);
    PlantVector(t + 4, x);
    PlantVector(t + 20, y);
    PlantVector(t + 36, z);
    PlantVector(t + 52, p);
  }
  Vec Translation(uint32_t t) const { return ReadVector(t + 52); }

  // An element whose material has the flags (each call a new element).
  uint32_t Element(uint16_t flags) {
    const uint32_t element = kElements + 16 * elements_;
    const uint32_t material = kMaterials + 16 * elements_;
    ++elements_;
    PlantU32(element + 4, material);
    PlantU16(material + 2, flags);
    return element;
  }
  // An element without a material (word -1) or with a zero material word.
  uint32_t ElementWithMaterialWord(uint32_t word) {
    const uint32_t element = kElements + 16 * elements_++;
    PlantU32(element + 4, word);
    return element;
  }

  struct Contact {
    Vec normal;
    Vec point{0, 0, 0};
    uint16_t kind = 0;
    float fraction = 0.5f;
    Vec push_out{0, 0, 0};
    uint32_t element_b = 0;
    uint32_t element_a = 0;
    int32_t flags = 0;
    Vec edge{0, 0, 0};
    uint32_t owner = 0;
  };
  static uint32_t At(int k) { return kBuffer + kStride * static_cast<uint32_t>(k); }
  void PlantContact(int k, const Contact& c) {
    const uint32_t a = At(k);
    PlantFloat(a, c.fraction);
    PlantVector(a + 4, c.normal);
    PlantVector(a + 16, c.point);
    PlantU32(a + 28, c.element_a);
    PlantU32(a + 32, c.element_b);
    PlantU32(a + 36, c.owner);
    PlantU32(a + 40, static_cast<uint32_t>(c.flags));
    PlantU16(a + 46, c.kind);
    PlantVector(a + 48, c.push_out);
    PlantVector(a + 60, c.edge);
  }
  uint16_t Kind(int k) const { return ReadU16(At(k) + 46); }

  // Sweeps: the n-th call of the collision step plants its contacts and answers results_[n].
  std::vector<std::function<void()>> sweeps_;
  std::vector<uint32_t> results_;
  int32_t count_ = 0;
  std::vector<CollideCall> collides_;
  std::vector<ClassifyCall> classified_;
  std::vector<int32_t> combine_limits_;
  Vec combined_{0, 0, 0};
  int velocities_ = 0;
  uint32_t elements_ = 0;
};

}  // namespace tavo::test
