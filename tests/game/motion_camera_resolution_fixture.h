// The fixture of the contact resolution tests: a full motion record, a contact array of 76
// records with planted contacts, the image's constants, and doubles for the near-zero test and for
// the routines of the other parts that the resolution routines call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/resolution/resolution_records.h"
#include "motion_camera_fixture.h"

namespace tavo::test {

constexpr uint32_t kRecord = 0x82A00000;    // 808-byte motion record
constexpr uint32_t kContacts = 0x82A01000;  // 76 contact records of 104 bytes
constexpr uint32_t kVector = 0x82A03000;
constexpr uint32_t kVectorB = 0x82A03010;
constexpr uint32_t kByte = 0x82A03100;
constexpr uint32_t kNode = 0x82A03200;
constexpr uint32_t kElements = 0x82A03400;   // element 0: no material, 1: plain, 2: flag 0x4000
constexpr uint32_t kMaterials = 0x82A03600;  // material 1: flags 0, material 2: flags 0x4000
constexpr uint32_t kPushOut = 0x82A03700;    // what the push-out double writes
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kZero = 0x82005390;
constexpr uint32_t kNearZero = 0x82005DA0;
constexpr uint32_t kContactBufferWord = 0x82837EF8;
constexpr uint32_t kRedirectGuard = 0x82837EFC;
constexpr uint32_t kContactCountWord = 0x8283D634;
constexpr uint32_t kSummary = 0x82C3BB60;
constexpr uint32_t kPassCounter = 0x829A3E28;
constexpr uint32_t kCeilingHeight = 0x829A3E38;
constexpr uint32_t kWarmup = 0x829A3E3C;

constexpr float kFloorLimit = 0.7f;
constexpr float kEps = 1e-4f;
// The tuning values are this port's own (not data of the image).
constexpr float kStepTolerance = motion::camera::kStepTolerance;
constexpr float kCeilingMargin = motion::camera::kCeilingMargin;

constexpr uint32_t kPlainElement = kElements + 16;
constexpr uint32_t kTransparentElement = kElements + 32;
constexpr uint32_t kBareElement = kElements;
constexpr uint32_t kZeroMaterialElement = kElements + 48;  // its material word is 0

using V3 = TestVec;

// One contact as a test writes it.
struct Contact {
  float fraction = 0.5f;
  V3 normal{0.0f, 0.0f, 1.0f};
  V3 point{};
  uint16_t kind = 0;
  uint32_t flags = 0;
  uint32_t owner = 0;
  uint32_t element_a = kPlainElement;
  uint32_t element_b = kPlainElement;
  V3 push{};
  V3 edge{};
  V3 second{};
  float slide_limit = 100.0f;
};

inline uint32_t ContactAddress(int index) {
  return kContacts + 104u * static_cast<uint32_t>(index);
}

class ResolutionTest : public CameraTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kNearZero, kEps);
    PlantU32(kContactBufferWord, kContacts);
    PlantU32(kElements + 4, 0xFFFFFFFF);
    PlantU32(kElements + 16 + 4, kMaterials + 16);
    PlantU32(kElements + 32 + 4, kMaterials + 32);
    PlantU32(kZeroMaterialElement + 4, 0);
    PlantU16(kMaterials + 16 + 2, 0);
    PlantU16(kMaterials + 32 + 2, 0x4000);
    PlantU32(kRecord + 12, 0x4);
    PlantFloat(kRecord + 24, kFloorLimit);
    PlantIdentity(kRecord + 120);
    PlantIdentity(kRecord + 204);
    PlantIdentity(kRecord + 640);
    RegisterNearZeroTest();
  }

  // The near-zero test of the vector routines (the contact tests are the real ones).
  void RegisterNearZeroTest() {
    RegisterDouble<uint32_t(uint32_t)>(0x821AE4F8, [this](uint32_t v) {
      for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(ReadFloat(v + 4 * k)) < kEps)) return 0u;
      }
      return 1u;
    });
  }

  V3 StartT() const { return ReadVector(kRecord + 172); }
  V3 CurrentT() const { return ReadVector(kRecord + 256); }
  void SetStart(V3 v) {
    PlantU32(kRecord + 120, 2);
    PlantVector(kRecord + 172, v);
  }
  void SetCurrent(V3 v) {
    PlantU32(kRecord + 204, 2);
    PlantVector(kRecord + 256, v);
  }

  void PlantContact(int index, const Contact& c) {
    const uint32_t a = ContactAddress(index);
    PlantFloat(a, c.fraction);
    PlantVector(a + 4, c.normal);
    PlantVector(a + 16, c.point);
    PlantU32(a + 28, c.element_a);
    PlantU32(a + 32, c.element_b);
    PlantU32(a + 36, c.owner);
    PlantU32(a + 40, c.flags);
    PlantU16(a + 44, 0);
    PlantU16(a + 46, c.kind);
    PlantVector(a + 48, c.push);
    PlantVector(a + 60, c.edge);
    PlantVector(a + 72, c.second);
    PlantFloat(a + 84, c.slide_limit);
  }
  void PlantContacts(const std::vector<Contact>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      PlantContact(static_cast<int>(i), list[i]);
  }
  uint16_t KindOf(int index) const { return ReadU16(ContactAddress(index) + 46); }

  // Doubles of the other parts' routines that the pass and the mode call; each records its call.
  void RegisterMoveDoubles() {
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821BC068, [this](uint32_t count_word, uint32_t, uint32_t, uint32_t, uint32_t start,
                           uint32_t end, uint32_t flag) {
          trace_.push_back("query " + std::to_string(start == end) + " " + std::to_string(flag));
          const int32_t n = queries_.empty() ? 0 : queries_.front()();
          if (!queries_.empty()) queries_.erase(queries_.begin());
          PlantU32(count_word, static_cast<uint32_t>(n));
          return n > 0 ? 1u : 0u;
        });
    RegisterDouble<void(int32_t, uint32_t, uint32_t)>(
        0x821B2D80, [this](int32_t, uint32_t, uint32_t) { trace_.push_back("prune"); });
    RegisterDouble<void(int32_t, uint32_t)>(
        0x821B3228, [this](int32_t, uint32_t) { trace_.push_back("discard zero push"); });
    RegisterDouble<uint32_t(uint32_t, uint32_t, int32_t, uint32_t, int32_t)>(
        0x821BB528, [this](uint32_t out, uint32_t, int32_t, uint32_t, int32_t index) {
          trace_.push_back("push out " + std::to_string(index));
          PlantVector(out, ReadVector(kPushOut));
          return 1u;
        });
    RegisterDouble<void(uint32_t, uint32_t, int32_t, uint32_t, int32_t)>(
        0x821BB050, [this](uint32_t, uint32_t, int32_t, uint32_t, int32_t first) {
          trace_.push_back("events " + std::to_string(first));
        });
    RegisterDouble<void(uint32_t, float)>(
        0x821B25A0, [this](uint32_t, float) { trace_.push_back("velocity"); });
    RegisterDouble<void(uint32_t, uint32_t, float)>(
        0x821B84B8, [this](uint32_t, uint32_t, float) { trace_.push_back("move and slide"); });
    RegisterDouble<void(uint32_t, uint32_t, float)>(
        0x821B67F8, [this](uint32_t, uint32_t, float) { trace_.push_back("probe"); });
    // The slide factor as its text gives it: +28 when the contact is set and +8 has 0x80.
    RegisterDouble<float(uint32_t, uint32_t)>(0x821B19E8, [this](uint32_t r, uint32_t c) {
      return c != 0 && (ReadU32(r + 8) & 0x80) != 0 ? ReadFloat(r + 28) : 0.0f;
    });
    RegisterDouble<uint8_t(uint32_t)>(0x82122690, [this](uint32_t) { return state_byte_; });
  }

  std::vector<std::string> trace_;
  // Each query of the double runs the next of these (it plants the contacts) and answers the count.
  std::vector<std::function<int32_t()>> queries_;
  uint8_t state_byte_ = 1;
};

}  // namespace tavo::test
