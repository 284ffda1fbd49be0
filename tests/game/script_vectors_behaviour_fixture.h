// An object motion context with its state record, four state blocks and two source nodes at fixed
// addresses, the image constants and tuning values the behaviour routines read, and a double of
// the axis rotation (Rodrigues' formula on the host).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/guest_test.h"

namespace tavo::test::script {

struct V3 {
  float x, y, z;
};

class BehaviourTest : public GuestTest {
 protected:
  static constexpr uint32_t kCtx = 0x82900000;
  static constexpr uint32_t kRecord = 0x82900100;
  // The four state blocks are 0x80 bytes apart, so a field offset of 0x80 or more would land in
  // the next block.
  static constexpr uint32_t kCurrent = 0x82900400;
  static constexpr uint32_t kInitial = 0x82900480;
  static constexpr uint32_t kSaved = 0x82900500;
  static constexpr uint32_t kDefault = 0x82900580;
  static constexpr uint32_t kNodeA = 0x82900600;
  static constexpr uint32_t kTransformA = 0x82900700;
  static constexpr uint32_t kObjectA = 0x82900780;
  static constexpr uint32_t kNodeB = 0x82900800;
  static constexpr uint32_t kTransformB = 0x82900900;
  static constexpr uint32_t kObjectB = 0x82900980;
  static constexpr uint32_t kModelA = 0x82900A00;  // 200 bytes
  // Only one whole entry fits before kMotion, 0x100 bytes further on; a second would end at +280
  // and overlap it.
  static constexpr uint32_t kParts = 0x82900B00;   // 140-byte entries
  static constexpr uint32_t kMotion = 0x82900C00;  // the context's +0 record (316 bytes)
  static constexpr uint32_t kScratch = 0x82901000;

  // Unlike the records above, these are the addresses of globals the routines read or write, so
  // they cannot be moved freely.
  static constexpr uint32_t kTuning = 0x82BD6CE0;
  static constexpr uint32_t kHoldFlag = 0x82C7F300;
  static constexpr uint32_t kConeFlag = 0x82C7F301;
  static constexpr uint32_t kGeometryFlag = 0x8283C43C;
  static constexpr uint32_t kResetFlag = 0x82C06095;
  static constexpr uint32_t kRecheckFlag = 0x82B3CB34;
  static constexpr uint32_t kFrameTime = 0x82C062D4;
  static constexpr uint32_t kTickLength = 0x82C062DC;

  static constexpr float kPi = 3.14159265f;

  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005DC4, kPi);
    PlantFloat(0x82005DC8, kPi / 2);
    PlantFloat(0x8200938C, 2 * kPi);
    PlantFloat(0x82009450, 0.001f);
    PlantFloat(0x820092EC, 0.1f);
    PlantFloat(0x82005DA8, 1.0f);
    PlantFloat(0x8200FED4, 0.5f);
    PlantFloat(0x82009BD0, 0.25f);
    InstallRegisteredFunctions();
    // The record holds the angle in radians at +0 and the axis at +4. The axis is not normalised
    // here, so it must have unit length. A quarter turn of (1, 0, 0) about (0, 0, 1) gives a cross
    // product of (0, 1, 0) and so the result (0, 1, 0).
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821BC668, [this](uint32_t record, uint32_t v, uint32_t out) {
          ++rotations_;
          const double angle = ReadFloat(record);
          const V3 k = Vec(record + 4);
          // The vector is copied before anything is written, so out may be the same address as v.
          const V3 p = Vec(v);
          const double c = std::cos(angle), s = std::sin(angle);
          const double dot = double{k.x} * p.x + double{k.y} * p.y + double{k.z} * p.z;
          const double cx = double{k.y} * p.z - double{k.z} * p.y;
          const double cy = double{k.z} * p.x - double{k.x} * p.z;
          const double cz = double{k.x} * p.y - double{k.y} * p.x;
          PlantVec(out, {static_cast<float>(p.x * c + cx * s + k.x * dot * (1 - c)),
                         static_cast<float>(p.y * c + cy * s + k.y * dot * (1 - c)),
                         static_cast<float>(p.z * c + cz * s + k.z * dot * (1 - c))});
        });
    // The context as the builder leaves it for an object with its records.
    PlantU32(kCtx + 0, kMotion);
    // Context and state record name the same four blocks in different orders: the saved block is
    // at +12 in both, but the current one is at +16 here and at +4 in the record.
    PlantU32(kCtx + 8, kRecord);
    PlantU32(kCtx + 12, kSaved);
    PlantU32(kCtx + 16, kCurrent);
    PlantU32(kCtx + 20, kDefault);
    PlantU32(kCtx + 24, kInitial);
    PlantU32(kRecord + 0, kDefault);
    PlantU32(kRecord + 4, kCurrent);
    PlantU32(kRecord + 8, kInitial);
    PlantU32(kRecord + 12, kSaved);
    for (uint32_t block : {kCurrent, kInitial, kSaved, kDefault})
      PlantU8(block + 120, 0xFF);
    // The nodes lie 10 units from the origin on different axes, so a result shows which source it
    // came from.
    MakeNode(kNodeA, kTransformA, kObjectA, {10, 0, 0});
    MakeNode(kNodeB, kTransformB, kObjectB, {0, 10, 0});
  }

  // A game object's node with a translation-only global transform.
  void MakeNode(uint32_t node, uint32_t transform, uint32_t object, V3 at) {
    // The object and its transform both carry type word 2. Only the words set here are written, so
    // the rest of the transform keeps what the memory held.
    PlantU32(node + 0, 2);
    PlantU32(node + 4, object);
    PlantU32(node + 36, transform);
    PlantU32(transform, 2);
    PlantVec(transform + 52, at);
  }

  V3 Vec(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
  void PlantVec(uint32_t address, V3 v) {
    PlantFloat(address, v.x);
    PlantFloat(address + 4, v.y);
    PlantFloat(address + 8, v.z);
  }
  // The tolerance is absolute. From 128 upwards neighbouring floats are more than 1e-5 apart, so
  // the default then accepts only an exact match.
  void ExpectVec(uint32_t address, V3 want, float tolerance = 1e-5f) const {
    const V3 got = Vec(address);
    EXPECT_NEAR(got.x, want.x, tolerance) << std::hex << address;
    EXPECT_NEAR(got.y, want.y, tolerance) << std::hex << address;
    EXPECT_NEAR(got.z, want.z, tolerance) << std::hex << address;
  }
  static bool Finite(V3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  }

  // Counts calls of the rotation double. It starts at 0 in each test because googletest builds a
  // new fixture object for each.
  int rotations_ = 0;
};

}  // namespace tavo::test::script
