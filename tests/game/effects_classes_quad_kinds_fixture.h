// The fixture of the billboard and quad kinds' tests (sprite lines, ring bursts, shell bursts,
// spike stars): an instance table in guest memory, the effect clock and view word, and doubles of
// the renderer calls those kinds make, recorded in call order.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/guest_test.h"

namespace tavo::test {

struct KindV3 {
  float x, y, z;
  bool operator==(const KindV3&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KindV3& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// One renderer call: 'a' SetRenderAlpha (floats[0]); 'b' billboard (points[0] the centre; floats
// width, height, tu0, tv0, tu1, tv1; words material, ninth, tenth); 'q' plain quad (points a, b,
// c, d; words view, material); 't' textured quad (points c0..c3; floats u0, v0, u1, v1; words
// view, material).
struct KindCall {
  char what;
  std::vector<KindV3> points;
  std::vector<float> floats;
  std::vector<uint32_t> words;
};

class EffectsClassesQuadKindsFixture : public GuestTest {
 protected:
  static constexpr uint32_t kInstances = 0x82C08FC0;
  static constexpr uint32_t kInstanceSize = 208;
  static constexpr uint32_t kInstanceCount = 0x8288D6B0;
  static constexpr uint32_t kCurrentView = 0x82C08FA0;
  static constexpr uint32_t kClock = 0x8288B40C;
  static constexpr uint32_t kTimeStep = 0x8288B414;
  static constexpr uint32_t kView = 0x82510000;
  static constexpr uint32_t kMaterial = 0x82500040;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kCurrentView, kView);
    PlantU32(kInstanceCount, 0);
    PlantFloat(kClock, 0.0f);
    PlantFloat(kTimeStep, 0.0f);
    RegisterDouble<void(double)>(0x821EC988, [this](double alpha) {
      calls_.push_back({'a', {}, {static_cast<float>(alpha)}, {}});
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, uint32_t,
                            uint32_t)>(
        0x821E9618, [this](uint32_t centre, uint32_t material, float w, float h, float u0, float v0,
                           float u1, float v1, uint32_t ninth, uint32_t tenth) {
          calls_.push_back({'b', {Vec(centre)}, {w, h, u0, v0, u1, v1}, {material, ninth, tenth}});
          return 0u;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821E85C0,
        [this](uint32_t view, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t material) {
          calls_.push_back({'q', {Vec(a), Vec(b), Vec(c), Vec(d)}, {}, {view, material}});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float,
                        float, uint32_t)>(0x821EA0C8, [this](uint32_t view, uint32_t a, uint32_t b,
                                                             uint32_t c, uint32_t d, float u0,
                                                             float v0, float u1, float v1,
                                                             uint32_t material) {
      calls_.push_back({'t', {Vec(a), Vec(b), Vec(c), Vec(d)}, {u0, v0, u1, v1}, {view, material}});
    });
  }

  static uint32_t Instance(uint32_t index) { return kInstances + index * kInstanceSize; }

  KindV3 Vec(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
  void PlantVec(uint32_t address, KindV3 v) {
    PlantFloat(address, v.x);
    PlantFloat(address + 4, v.y);
    PlantFloat(address + 8, v.z);
  }

  std::vector<KindCall> Calls(char what) const {
    std::vector<KindCall> out;
    for (const KindCall& call : calls_)
      if (call.what == what) out.push_back(call);
    return out;
  }
  std::vector<float> Alphas() const {
    std::vector<float> out;
    for (const KindCall& call : Calls('a'))
      out.push_back(call.floats[0]);
    return out;
  }
  std::string Order() const {
    std::string out;
    for (const KindCall& call : calls_)
      out.push_back(call.what);
    return out;
  }

  std::vector<KindCall> calls_;
};

}  // namespace tavo::test
