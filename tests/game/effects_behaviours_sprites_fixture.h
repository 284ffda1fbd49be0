// Shared set-up of the sprite behaviour class tests (ids 17, 18, 19, 20, 27, 31; their method
// tables are planted by the shared class fixture): the image constants and tables they read, and
// recorders of the drawing and material calls that keep the render alpha and the stack arguments
// of each call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects_behaviours_class_fixture.h"

namespace tavo::test {

class EffectsBehavioursSpritesFixture : public EffectsBehavioursClassFixture {
 protected:
  // Image constants.
  static constexpr uint32_t kOne = 0x82005388;
  static constexpr uint32_t kZero = 0x82005390;
  static constexpr uint32_t kHalf = 0x820056A8;
  static constexpr uint32_t kBandWidth = 0x82005D9C;
  static constexpr uint32_t kFull = 0x82005DB8;
  static constexpr uint32_t kFrameHeight = 0x8200F85C;
  static constexpr uint32_t kHeightFactor = 0x8200FBD0;
  static constexpr uint32_t kFrameIds = 0x8200F860;      // 12 words
  static constexpr uint32_t kFrameOrigins = 0x8200F7F8;  // 12 x (u, v)
  // Method tables.
  static constexpr uint32_t kFadeInOutTable = 0x8200FAAC;
  static constexpr uint32_t kScalingTable = 0x8200FAC0;
  static constexpr uint32_t kScrollTable = 0x8200FAD4;
  static constexpr uint32_t kSegmentTable = 0x8200FAE8;
  static constexpr uint32_t kDelayedFadeTable = 0x8200FBBC;
  static constexpr uint32_t kFadingTable = 0x8200FC18;
  static constexpr uint32_t kBaseTable = 0x8200F9A4;
  // Routines outside the classes.
  static constexpr uint32_t kPlainBillboard = 0x821EC558;
  static constexpr uint32_t kAxisQuad = 0x821E9DE0;
  static constexpr uint32_t kTexRectBillboard = 0x821E9618;
  static constexpr uint32_t kStreak = 0x821EB990;
  static constexpr uint32_t kAnimateMaterial = 0x821D38B0;
  static constexpr uint32_t kSetUvMotion = 0x821CA840;
  static constexpr uint32_t kGetUvMotion = 0x821CA880;
  // Globals.
  static constexpr uint32_t kPreviousStart = 0x8288D540;
  static constexpr uint32_t kOverrideFlag = 0x8288B3E4;
  static constexpr uint32_t kOverrideScale = 0x82C1D56C;
  static constexpr uint32_t kReuseFlag = 0x8288D5B8;
  static constexpr uint32_t kReuseHandle = 0x8288D5BC;
  // Test data outside the effect heap.
  static constexpr uint32_t kPosition = 0x82420000;
  static constexpr uint32_t kSecond = 0x82420010;
  static constexpr uint32_t kMaterial = 0x82420100;
  static constexpr uint32_t kView = 0x82420200;
  static constexpr uint32_t kScratch = 0x82420400;  // an object built by hand

  static constexpr float kDelta = 0.25f;

  // A recorded drawing call: the registers, the render alpha at the call and, for the texture
  // rectangle billboard, the two stack argument words of slots 9 and 10.
  struct Drawn {
    Call call;
    float alpha;
    std::array<uint32_t, 2> stack;
  };

  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kHalf, 0.5f);
    PlantFloat(kBandWidth, 4.0f);
    PlantFloat(kFull, 255.0f);
    PlantFloat(kFrameHeight, 0.125f);
    PlantFloat(kHeightFactor, 1.5f);
    for (uint32_t i = 0; i < 12; ++i) {
      PlantU32(kFrameIds + 4 * i, i == 5 ? 6u : 3u * i);  // word 5 repeats word 2's 6
      PlantFloat(kFrameOrigins + 8 * i, 0.25f * static_cast<float>(i % 4));
      PlantFloat(kFrameOrigins + 8 * i + 4, 0.125f * static_cast<float>(i / 4));
    }
    PlantFloat(kEffectFrameDelta, kDelta);
    for (const uint32_t address :
         {kPlainBillboard, kAxisQuad, kTexRectBillboard, kStreak, kSetUvMotion}) {
      RecordDraws(address);
    }
    RecordCalls(kAnimateMaterial);
  }

  void RecordDraws(uint32_t address) {
    RegisterRawDouble(address, [this, address](vdk::PPCContext& c, uint8_t*) {
      Drawn d{Call{address, {}, {}}, render_alpha_, {}};
      for (int i = 0; i < 8; ++i) {
        d.call.r[i] = c.Gpr(3 + i).u32;
        d.call.f[i] = c.Fpr(1 + i).f64;
      }
      if (address == kTexRectBillboard) {  // the only one with stack arguments
        const uint32_t sp = c.r1.u32;
        d.stack = {ReadU32(sp + 84), ReadU32(sp + 92)};
      }
      drawn_.push_back(d);
      c.r3.u64 = 0;
    });
  }
  std::vector<Drawn> DrawnBy(uint32_t address) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.call.address == address) out.push_back(d);
    }
    return out;
  }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }
  // Runs frames until the behaviour of handle is gone (at most limit); answers how many ran.
  int RunUntilGone(uint32_t handle, int limit = 40) {
    for (int n = 1; n <= limit; ++n) {
      RunFrame(kView);
      if (AddressOf(handle) == 0) return n;
    }
    return -1;
  }

  std::vector<Drawn> drawn_;
};

}  // namespace tavo::test
