// Set-up shared by the ring and shell class tests (the classes' method tables are planted by the
// shared class fixture): the image constants planted with simple values, the sine table, a double
// of PerpendicularVector that writes fixed axes, and recorders of the draw routines that keep the
// point their first argument names (a stack local of the caller, gone after the call).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects_behaviours_class_fixture.h"

namespace tavo::test {

class EffectsBehavioursRingsFixture : public EffectsBehavioursClassFixture {
 protected:
  static constexpr uint32_t kPosition = 0x82400000;
  static constexpr uint32_t kDirection = 0x82400010;
  static constexpr uint32_t kParams = 0x82400020;
  static constexpr uint32_t kMaterial = 0x82500000;
  static constexpr uint32_t kView = 0x82500100;
  static constexpr uint32_t kSineTable = 0x82410000;
  static constexpr uint32_t kSineTablePointer = 0x82837E90;
  static constexpr uint32_t kPerpendicular = 0x8218AC50;
  static constexpr uint32_t kAddMaterialBillboard = 0x821E9618;
  static constexpr uint32_t kRotatedQuad = 0x821E6D18;
  static constexpr uint32_t kOrientedQuad = 0x821E9DE0;
  static constexpr uint32_t kFadedStrip = 0x821EA740;

  struct Vec {
    float x, y, z;
  };
  // A draw call with the point its r3 named.
  struct Drawn {
    Call call;
    Vec point;
  };

  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantU32(kSineTablePointer, kSineTable);
    for (uint32_t k = 0; k < 512; ++k)
      PlantFloat(kSineTable + 4 * k, static_cast<float>(std::sin(k * (2.0 * M_PI / 512.0))));
    PlantVec(kPosition, {1.0f, 2.0f, 3.0f});
    // The double writes a = (1, 0, 0) and b = (0, 1, 0) and keeps the vector it was given.
    RegisterRawDouble(kPerpendicular, [this](vdk::PPCContext& c, uint8_t*) {
      perpendicular_.push_back(ReadVec(c.r3.u32));
      PlantVec(c.r4.u32, {1.0f, 0.0f, 0.0f});
      PlantVec(c.r5.u32, {0.0f, 1.0f, 0.0f});
    });
    for (const uint32_t address :
         {kAddMaterialBillboard, kRotatedQuad, kOrientedQuad, kFadedStrip}) {
      RegisterRawDouble(address, [this, address](vdk::PPCContext& c, uint8_t*) {
        Drawn d{{address, {}, {}}, ReadVec(c.r3.u32)};
        for (int i = 0; i < 8; ++i) {
          d.call.r[i] = c.Gpr(3 + i).u32;
          d.call.f[i] = c.Fpr(1 + i).f64;
        }
        drawn_.push_back(d);
        c.r3.u64 = 0;
      });
    }
    RegisterDouble<void(double)>(kSetRenderAlpha, [this](double a) {
      render_alpha_ = static_cast<float>(a);
      alphas_.push_back(render_alpha_);
    });
  }

  void PlantVec(uint32_t address, Vec v) {
    PlantFloat(address, v.x);
    PlantFloat(address + 4, v.y);
    PlantFloat(address + 8, v.z);
  }
  Vec ReadVec(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
  float Sine(uint32_t k) const { return ReadFloat(kSineTable + 4 * (k & 511)); }
  std::vector<Drawn> DrawnBy(uint32_t address) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.call.address == address) out.push_back(d);
    }
    return out;
  }
  void ClearRecords() {
    drawn_.clear();
    alphas_.clear();
    perpendicular_.clear();
  }

  std::vector<Drawn> drawn_;
  std::vector<float> alphas_;
  std::vector<Vec> perpendicular_;
};

}  // namespace tavo::test
