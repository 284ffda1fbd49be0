// The fixture of the joined effect scenes: every registered function of the effects core, the
// effect kinds and instances, the effect object heap and the behaviour framework real; stand-ins
// only for what lies outside them: the renderer's state and draw calls, the engine's pause and
// hold queries, the screen, text and surface services of the level reset, sound, and the
// behaviour classes that are not built yet (their start functions, constructors and element
// routines, and a method table planted at every class table address). The stand-ins count their
// calls and check that every method is called on a live object at its current address.
#pragma once

#include <array>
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

// The table the stand-in constructors store (a free stretch of the image's data).
inline constexpr uint32_t kSceneTable = 0x82540000;
// The scene's five methods.
inline constexpr uint32_t kSceneMethods = 0x82700000;

// What the stand-ins saw.
struct SceneLog {
  std::array<uint32_t, std::size(kOutsideRoutines)> outside{};
  std::vector<std::pair<uint32_t, uint32_t>> starts;  // (start function, object)
  uint32_t constructed = 0;
  uint32_t releases = 0;
  uint32_t updates = 0;
  uint32_t draws = 0;
  uint32_t triggers = 0;
  uint32_t stale_calls = 0;  // a method or start function on something that is no live object
  bool finish_in_update = false;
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

inline bool IsSceneTable(uint32_t word) {
  if (word == kSceneTable) return true;
  for (const uint32_t t : kClassTables) {
    if (word == t) return true;
  }
  return false;
}

// True when address is the data of a registered block whose table word is one of the scene's.
inline bool IsLiveObject(uint32_t address) {
  return HandleAt(address) != 0 && IsSceneTable(vdk::guest::At<vdk::be_u32>(address));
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

template <size_t I>
void ClassStart(vdk::PPCContext& c, uint8_t*) {
  const uint32_t object = c.r3.u32;
  g_log.starts.emplace_back(kClassStarts[I], object);
  if (!IsLiveObject(object)) ++g_log.stale_calls;
}
template <size_t... I>
constexpr std::array<vdk::GuestFunction, sizeof...(I)> StartTable(std::index_sequence<I...>) {
  return {&ClassStart<I>...};
}
inline constexpr auto kStartStandIns =
    StartTable(std::make_index_sequence<std::size(kClassStarts)>{});
inline void ClassConstructor(vdk::PPCContext& c, uint8_t*) {
  ++g_log.constructed;
  if (HandleAt(c.r3.u32) == 0) ++g_log.stale_calls;
  vdk::guest::At<vdk::be_u32>(c.r3.u32) = kSceneTable;
}
inline void ElementRoutine(vdk::PPCContext&, uint8_t*) {}

inline void CheckMethodObject(uint32_t object) {
  if (!IsLiveObject(object)) ++g_log.stale_calls;
}
inline void MethodDelete(vdk::PPCContext& c, uint8_t*) {
  ++g_log.stale_calls;  // never called through the table
  (void)c;
}
inline void MethodRelease(vdk::PPCContext& c, uint8_t*) {
  CheckMethodObject(c.r3.u32);
  ++g_log.releases;
}
inline void MethodTrigger(vdk::PPCContext& c, uint8_t*) {
  CheckMethodObject(c.r3.u32);
  ++g_log.triggers;
  c.r3.u64 = 1;
}
inline void MethodUpdate(vdk::PPCContext& c, uint8_t*) {
  CheckMethodObject(c.r3.u32);
  ++g_log.updates;
  if (g_log.finish_in_update) vdk::guest::At<bh::EffectBehaviour>(c.r3.u32).finished = 1;
}
inline void MethodDraw(vdk::PPCContext& c, uint8_t*) {
  CheckMethodObject(c.r3.u32);
  if (c.r4.u32 != kView) ++g_log.stale_calls;
  ++g_log.draws;
}

class EffectsScenesFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_log = SceneLog{};
    InstallRegisteredFunctions();
    for (size_t i = 0; i < std::size(kOutsideRoutines); ++i)
      RegisterRaw(kOutsideRoutines[i], kOutsideStandIns[i]);
    for (size_t i = 0; i < std::size(kClassStarts); ++i)
      RegisterRaw(kClassStarts[i], kStartStandIns[i]);
    for (const uint32_t a : kClassConstructors)
      RegisterRaw(a, &ClassConstructor);
    for (const uint32_t a : kElementRoutines)
      RegisterRaw(a, &ElementRoutine);
    RegisterRaw(kSceneMethods, &MethodDelete);
    RegisterRaw(kSceneMethods + 4, &MethodRelease);
    RegisterRaw(kSceneMethods + 8, &MethodTrigger);
    RegisterRaw(kSceneMethods + 12, &MethodUpdate);
    RegisterRaw(kSceneMethods + 16, &MethodDraw);
    for (const uint32_t table : kClassTables)
      PlantTable(table);
    PlantTable(kSceneTable);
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
    PlantU32(kTimeCounter, 600);
    PlantU32(kFrameCounter, 1);
    classes::kRegisterEffectKinds();
    classes::kInitEffectSystem();
    bh::kClearEffectBehaviourTable();
    PlantU32(kBehaviourCount, 0);
  }
  void TearDown() override {
    EXPECT_EQ(g_log.stale_calls, 0u) << "a call on something that was no live object";
    GuestTest::TearDown();
  }

  void PlantTable(uint32_t table) {
    for (uint32_t slot = 0; slot < 5; ++slot)
      PlantU32(table + 4 * slot, kSceneMethods + 4 * slot);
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
