// Shared set-up of the behaviour class tests: the real effect object heap (reset for every test and
// checked at the end; under TAVO_EFFECT_HEAP_MOVING=1 it moves every object on every allocation
// and free and poisons the space left, so an address kept across such a call reads poison), the
// rand() seed, the clock, every class's method table planted as the image holds it (the one copy
// in effects_behaviours_method_tables.h), and doubles that record every call of a routine outside
// the classes (renderer, sound, engine queries) with its registers.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/registry.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_method_tables.h"
#include "support/guest_test.h"

namespace tavo::test {

class EffectsBehavioursClassFixture : public GuestTest {
 protected:
  static constexpr uint32_t kBehaviourTable = 0x8288B4D8;  // 2048 handle words
  static constexpr uint32_t kBehaviourCount = 0x8288D5C0;
  static constexpr uint32_t kEffectClock = 0x8288B40C;
  static constexpr uint32_t kEffectFrameDelta = 0x8288B414;
  static constexpr uint32_t kEngineFrameCounter = 0x82C06284;
  static constexpr uint32_t kIsGamePaused = 0x82102528;
  static constexpr uint32_t kIsEngineHeld = 0x820FFBE0;
  static constexpr uint32_t kGetRenderAlpha = 0x821ECA50;
  static constexpr uint32_t kSetRenderAlpha = 0x821EC988;

  // One recorded call: the routine's address and the argument registers it saw.
  struct Call {
    uint32_t address;
    std::array<uint32_t, 8> r;  // r3..r10
    std::array<double, 8> f;    // f1..f8
    float F(int n) const { return static_cast<float>(f[n - 1]); }
    uint32_t R(int n) const { return r[n - 3]; }
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    effects::classes::kResetEffectHeap();
    vdk::crt::Srand(1);
    PlantFloat(kEffectClock, 10.0f);
    PlantFloat(kEffectFrameDelta, 1.0f / 30.0f);
    RegisterDouble<uint8_t()>(kIsGamePaused, [] { return uint8_t{0}; });
    RegisterDouble<uint8_t()>(kIsEngineHeld, [] { return uint8_t{0}; });
    RegisterDouble<float()>(kGetRenderAlpha, [this] { return render_alpha_; });
    RegisterDouble<void(double)>(kSetRenderAlpha,
                                 [this](double a) { render_alpha_ = static_cast<float>(a); });
    PlantClassMethodTables([this](uint32_t address, uint32_t word) { PlantU32(address, word); });
    BindRegisteredSlots();
  }

  void TearDown() override {
    EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
    GuestTest::TearDown();
  }

  // Plants a class's five method-table words (deleting destructor, Release, Trigger, Update, Draw)
  // over the planted ones (a test's own table), then binds the functions registered by table and
  // slot (only those: the doubles registered so far stay).
  void PlantMethodTable(uint32_t table, const std::array<uint32_t, 5>& methods) {
    for (uint32_t slot = 0; slot < 5; ++slot) PlantU32(table + 4 * slot, methods[slot]);
    BindRegisteredSlots();
  }

  // Records every call of the routine at address; it answers result in r3 and f1.
  void RecordCalls(uint32_t address, uint32_t result = 0, double float_result = 0.0) {
    RegisterRawDouble(address, [this, address, result, float_result](vdk::PPCContext& c,
                                                                     uint8_t*) {
      Call call{address, {}, {}};
      for (int i = 0; i < 8; ++i) {
        call.r[i] = c.Gpr(3 + i).u32;
        call.f[i] = c.Fpr(1 + i).f64;
      }
      calls_.push_back(call);
      c.r3.u64 = result;
      c.f1.f64 = float_result;
    });
  }
  void RecordCalls(std::initializer_list<uint32_t> addresses) {
    for (const uint32_t address : addresses) RecordCalls(address);
  }
  // The recorded calls of one routine, in order.
  std::vector<Call> CallsOf(uint32_t address) const {
    std::vector<Call> out;
    for (const Call& call : calls_) {
      if (call.address == address) out.push_back(call);
    }
    return out;
  }

  // The factory's spawn of behaviour id at position (the second vector, material word, scale and
  // value as the dispatcher passes them); the handle it stored, 0 when none.
  uint32_t Spawn(uint32_t id, uint32_t position, uint32_t second, uint32_t material, float scale,
                 float value = 0.0f, uint32_t vector_a = 0, uint32_t vector_b = 0,
                 uint32_t word = 0) {
    effects::behaviours::kCreateEffectBehaviour(id, position, second, material, 0, vector_a,
                                                vector_b, word, scale, value);
    return ReadU32(effects::behaviours::kLastEffectBehaviour.address());
  }
  // The object's address now (0 for a handle the heap does not know).
  static uint32_t AddressOf(uint32_t handle) {
    return effects::classes::kResolveEffectHandle(handle);
  }

  // One engine frame of the registry: update (the frame counter stepped so it runs), draw for
  // view, reap.
  void RunFrame(uint32_t view = 0) {
    PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
    effects::behaviours::kUpdateEffectBehaviours();
    effects::behaviours::kDrawEffectBehaviours(view);
    effects::behaviours::kReapFinishedEffectBehaviours();
  }
  // Advances the effect clock by the frame delta.
  void StepClock() {
    PlantFloat(kEffectClock, ReadFloat(kEffectClock) + ReadFloat(kEffectFrameDelta));
  }

  std::vector<Call> calls_;
  float render_alpha_ = 1.0f;
};

}  // namespace tavo::test
