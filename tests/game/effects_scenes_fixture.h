// The fixture of the joined effect scenes: every registered function of the effects core, the
// effect kinds and instances, the effect object heap, the behaviour framework and the behaviour
// classes real, the classes' method tables planted as the image holds them; stand-ins only for
// what lies outside them: the renderer's state and draw calls, the camera and transforms, the
// engine's pause and hold queries, the screen, text and surface services of the level reset, and
// sound. The stand-ins count their calls.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/classes/classes_api.h"
#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_records.h"
#include "effects_behaviours_method_tables.h"
#include "effects_scenes_addresses.h"
#include "support/guest_test.h"

namespace effects_scenes_test {

namespace classes = tavo::effects::classes;
namespace bh = tavo::effects::behaviours;
namespace fx = tavo::effects::particles;

inline constexpr uint32_t kView = 0x82510000;
inline constexpr uint32_t kVectors = 0x82520000;  // position, direction, four scratch vectors
inline constexpr uint32_t kPosition = kVectors;
inline constexpr uint32_t kDirection = kVectors + 0x10;
inline constexpr uint32_t kScratch = kVectors + 0x20;
inline constexpr uint32_t kMaterial = 0x82530000;
// The engine's time counter and frame counter, the clock scale and the frame step's ceiling.
inline constexpr uint32_t kTimeCounter = 0x82C0628C;
inline constexpr uint32_t kFrameCounter = 0x82C06284;
inline constexpr uint32_t kClockScale = 0x82005DA0;
inline constexpr uint32_t kDeltaCeiling = 0x8200F120;
inline constexpr uint32_t kDeltaCapped = 0x8200F514;
// The heap's registry count and next handle, the instance count, the behaviour table and count.
inline constexpr uint32_t kBlockCount = 0x829A3E18;
inline constexpr uint32_t kNextHandle = 0x82837EE0;
inline constexpr uint32_t kInstanceCount = 0x8288D6B0;
inline constexpr uint32_t kBehaviourTable = 0x8288B4D8;
inline constexpr uint32_t kBehaviourCount = 0x8288D5C0;
// The sine table the classes read through the image's pointer word (512 entries, a free stretch
// of the image's data).
inline constexpr uint32_t kSineTablePointer = 0x82837E90;
inline constexpr uint32_t kSineTable = 0x82540000;

// What the stand-ins saw.
struct SceneLog {
  std::array<uint32_t, std::size(kOutsideRoutines)> outside{};
  uint32_t class_outside = 0;  // calls of the routines outside that only the classes reach
};
inline SceneLog g_log;

// The handle of the registered block whose data starts at address (0: none).
inline uint32_t HandleAt(uint32_t address) {
  const uint32_t count = classes::kEffectBlockCount[0];
  for (uint32_t i = 0; i < count && i < classes::kEffectBlockCapacity; ++i) {
    const classes::EffectBlockEntry& entry = classes::kEffectBlockEntries[i];
    if (entry.handle != 0 && entry.block + classes::kEffectBlockHeaderSize == address)
      return entry.handle;
  }
  return 0;
}

// True when word is one of the classes' method tables.
inline bool IsClassTable(uint32_t word) {
  return tavo::test::FindClassMethodTable(word) != nullptr;
}

// True when address is the data of a registered block whose table word is a class table.
inline bool IsLiveObject(uint32_t address) {
  return HandleAt(address) != 0 && IsClassTable(vdk::guest::At<vdk::be_u32>(address));
}

template <size_t I>
void OutsideRoutine(vdk::PPCContext& c, uint8_t*) {
  ++g_log.outside[I];
  c.r3.u64 = 0;
  c.f1.f64 = 0.0;
}
template <size_t... I>
constexpr std::array<vdk::GuestFunction, sizeof...(I)> OutsideTable(std::index_sequence<I...>) {
  return {&OutsideRoutine<I>...};
}
inline constexpr auto kOutsideStandIns =
    OutsideTable(std::make_index_sequence<std::size(kOutsideRoutines)>{});

inline void ClassOutsideRoutine(vdk::PPCContext& c, uint8_t*) {
  ++g_log.class_outside;
  c.r3.u64 = 0;
  c.f1.f64 = 0.0;
}

class EffectsScenesFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_log = SceneLog{};
    InstallRegisteredFunctions();
    for (size_t i = 0; i < std::size(kOutsideRoutines); ++i)
      RegisterRaw(kOutsideRoutines[i], kOutsideStandIns[i]);
    for (const uint32_t a : kClassOutsideRoutines)
      RegisterRaw(a, &ClassOutsideRoutine);
    tavo::test::PlantClassMethodTables(
        [this](uint32_t address, uint32_t word) { PlantU32(address, word); });
    BindRegisteredSlots();
    // The image's constants the kinds and the pass read most.
    PlantFloat(0x82005388, 1.0f);             // 1.0
    PlantFloat(0x82005390, 0.0f);             // 0.0
    PlantFloat(0x820056A8, 0.5f);             // 0.5
    PlantFloat(0x82005DB8, 255.0f);           // the colour byte scale
    PlantFloat(0x82005DC0, 300.0f);           // the instances' fade rate (alpha per second)
    PlantFloat(0x82009F18, 1.0f / 32768.0f);  // the random scale
    PlantFloat(kClockScale, 1.0f / 60.0f);
    PlantFloat(kDeltaCeiling, 0.1f);
    PlantFloat(kDeltaCapped, 0.1f);
    PlantVec(kPosition, 1.0f, 2.0f, 3.0f);
    PlantVec(kDirection, 0.0f, 1.0f, 0.0f, 0.0f);
    for (uint32_t k = 0; k < 4; ++k)
      PlantVec(kScratch + 16 * k, 0.5f, 0.25f, 1.0f);
    for (uint32_t k = 0; k < 512; ++k)
      PlantFloat(kSineTable + 4 * k, static_cast<float>(std::sin(6.283185307179586 * k / 512.0)));
    PlantU32(kSineTablePointer, kSineTable);
    PlantU32(kTimeCounter, 600);
    PlantU32(kFrameCounter, 1);
    classes::kRegisterEffectKinds();
    classes::kInitEffectSystem();
    bh::kClearEffectBehaviourTable();
    PlantU32(kBehaviourCount, 0);
  }
  void PlantVec(uint32_t at, float x, float y, float z, float w = 1.0f) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
    PlantFloat(at + 12, w);
  }

  // One frame: the engine's counters stepped (two ticks of the clock: 1/30), the per-frame pass
  // for the view, then the invariants.
  void RunFrame() {
    ++frame_;
    PlantU32(kTimeCounter, ReadU32(kTimeCounter) + 2);
    PlantU32(kFrameCounter, ReadU32(kFrameCounter) + 1);
    bh::kRunEffectsFrame(kView);
    CheckInvariants("frame " + std::to_string(frame_));
  }
  // The heap's invariant and the instance and behaviour counts in range.
  void CheckInvariants(const std::string& where) {
    const std::string fault = classes::CheckEffectHeap();
    EXPECT_EQ(fault, "") << where;
    EXPECT_LE(InstanceCount(), 300u) << where;
    EXPECT_LE(BehaviourCount(), 2048u) << where;
    EXPECT_EQ(BehaviourCount(), LiveBehaviourSlots()) << where;
  }

  uint32_t CreateInstance(uint32_t kind, uint32_t count, float f1 = 1.0f, float f2 = 0.5f,
                          float f3 = 2.0f, float f4 = 0.25f, uint32_t word24 = 0) {
    return classes::kCreateEffectInstance(kind, kPosition, kDirection, kScratch, kScratch + 16,
                                          kScratch + 32, kScratch + 48, kMaterial, 0, f1, f2, f3,
                                          f4, word24, count);
  }
  uint32_t BlockCount() const { return ReadU32(kBlockCount); }
  uint32_t InstanceCount() const { return ReadU32(kInstanceCount); }
  uint32_t BehaviourCount() const { return ReadU32(kBehaviourCount); }
  uint32_t LiveBehaviourSlots() const {
    uint32_t live = 0;
    for (uint32_t slot = 0; slot < 2048; ++slot)
      live += ReadU32(kBehaviourTable + 4 * slot) != 0;
    return live;
  }
  uint32_t OutsideCalls(uint32_t address) const {
    for (size_t i = 0; i < std::size(kOutsideRoutines); ++i) {
      if (kOutsideRoutines[i] == address) return g_log.outside[i];
    }
    return 0;
  }

  uint32_t frame_ = 0;
};

}  // namespace effects_scenes_test
