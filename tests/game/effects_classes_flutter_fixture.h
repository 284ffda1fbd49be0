// The fixture of the tests of effect kinds 7, 8 and 9: the registered functions installed, the
// image constants the kinds read planted with simple values, the effect heap emptied (handles from
// 1; a test may swap in a recording double that refuses every allocation), a double of the
// instance search, and the C runtime's generator modelled on the test's side.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "support/guest_test.h"

namespace flutter_kinds_test {

namespace classes = tavo::effects::classes;

inline constexpr uint32_t kInstance = 0x82C08FC0;  // first record of the instance table
inline constexpr uint32_t kPosition = 0x82C20000;  // four floats
inline constexpr uint32_t kDirection = 0x82C20010;  // four floats
inline constexpr uint32_t kFrameDelta = 0x8288B414;
inline constexpr uint32_t kCurrentView = 0x82C08FA0;
inline constexpr uint32_t kRandomScaleAt = 0x82009F18;
inline constexpr float kRandomScale = 1.0f / 32768.0f;

// Instance fields the kinds use.
inline constexpr uint32_t kFlags = 0x00;
inline constexpr uint32_t kMaterial = 0x0C;
inline constexpr uint32_t kWord9 = 0x10;
inline constexpr uint32_t kField5C = 0x5C;
inline constexpr uint32_t kWidth = 0x60;
inline constexpr uint32_t kHeight = 0x64;
inline constexpr uint32_t kField68 = 0x68;
inline constexpr uint32_t kFloor = 0x6C;
inline constexpr uint32_t kHandle = 0x70;
inline constexpr uint32_t kCount = 0x74;

// The C runtime's generator on a seed the test steps itself, and the draw forms on it.
struct Rng {
  uint32_t seed;
  float scale = kRandomScale;
  float Next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<float>((seed >> 16) & 0x7FFF);
  }
  float Draw(float range, float base) {
    return static_cast<float>(vdk::ppc::MultiplyAddSingle(Next() * range, scale, base));
  }
  float Draw(float base) {
    return static_cast<float>(vdk::ppc::MultiplyAddSingle(Next(), scale, base));
  }
  float Spread(float h) { return Draw(h - (-h), -h); }
};

// Rows of the oversized-count tables: the count and why it is refused or taken.
struct CountCase {
  uint32_t count;
  bool allocates;
};

class EffectsClassesFlutterKindsFixture : public GuestTest {
 protected:
  static constexpr uint32_t kSeed = 777;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    const std::pair<uint32_t, float> constants[] = {
        {0x82005388, 1.0f},    {0x8200538C, 2.0f},   {0x82005390, 0.0f},  {0x8200539C, 4.0f},
        {0x820056A4, 1.0f},    {0x820056A8, 0.5f},   {0x82005D9C, 0.25f}, {0x82005DB8, 255.0f},
        {0x82005DBC, -1.0f},   {0x82005DC0, 0.125f}, {0x82005DCC, 3.0f},  {0x820091A0, 0.75f},
        {0x820091D4, 2.0f},    {0x820092EC, 0.5f},   {0x82009388, 0.5f},  {0x82009390, 3.0f},
        {0x82009398, 100.0f},  {0x820093C0, 1.25f},  {0x820093C4, 6.0f},  {0x8200940C, 1.5f},
        {0x82009450, 0.25f},   {0x82009990, 0.5f},   {0x820099DC, 5.0f},  {0x820099EC, 7.0f},
        {0x82009A20, 9.0f},    {0x82009A80, 1.75f},  {0x82009BE4, 3.0f},  {0x82009C1C, 8.0f},
        {0x82009C2C, 10.0f},   {0x82009D68, 0.0625f}, {0x82009E50, 200.0f}, {0x8200F400, 1.5f},
        {0x8200F424, -10.0f},  {0x8200F42C, 0.375f}, {0x8200F480, 12.0f}, {0x8200FE90, 0.1f},
        {0x8200FE98, 1.0f},    {0x8200FE9C, 3.0f},   {kRandomScaleAt, kRandomScale},
    };
    for (const auto& [address, value] : constants) PlantFloat(address, value);
    tavo::effects::classes::kResetEffectHeap();
    RegisterDouble(tavo::effects::classes::kFindEffectInstance, [this](uint32_t kind) {
      finds.push_back(kind);
      return found;
    });
    vdk::crt::Srand(kSeed);
  }

  // Replaces the allocation by a double that records each request and refuses it.
  void RefuseAllocations() {
    RegisterDouble(tavo::effects::classes::kAllocEffectObject, [this](uint32_t size) {
      requests.push_back(size);
      return 0u;
    });
  }
  // With the allocation refused, every row's count is set up: a count whose array of
  // element_size-byte elements fits the heap is asked of it as one request of its byte size, a
  // larger one is refused before the heap is asked; either way the set-up refuses and ends the
  // instance with no array and no elements.
  template <size_t N, typename Setup>
  void ExpectArraysRefused(const CountCase (&cases)[N], uint32_t element_size, Setup setup) {
    RefuseAllocations();
    for (const CountCase& c : cases) {
      SCOPED_TRACE(c.count);
      requests.clear();
      PlantU32(kInstance + kFlags, 0);
      EXPECT_EQ(setup(c.count), 0u);
      EXPECT_EQ(requests.size(), c.allocates ? 1u : 0u);
      if (c.allocates) {
        EXPECT_EQ(requests[0], element_size * c.count);
      }
      EXPECT_EQ(Word(kFlags) & 1u, 1u);
      EXPECT_EQ(Word(kCount), 0u);
      EXPECT_EQ(Word(kHandle), 0u);
    }
  }
  // Data of the object handle names, resolved afresh (heap objects move).
  static uint32_t DataOf(uint32_t handle) {
    return tavo::effects::classes::kResolveEffectHandle(handle);
  }
  // The data size of the object handle names (0 when none).
  static uint32_t SizeOf(uint32_t handle) {
    return tavo::effects::classes::EffectObjectDataSize(handle);
  }
  // Element i of the instance's array of element_size-byte elements, resolved afresh.
  uint32_t ArrayElement(uint32_t element_size, uint32_t i) const {
    return DataOf(Word(kHandle)) + element_size * i;
  }
  // Frees the object, leaving the handle stale.
  static void Forget(uint32_t handle) { tavo::effects::classes::kFreeEffectObject(handle); }
  // The handle the next allocation will give.
  uint32_t NextHandle() const { return ReadU32(0x82837EE0); }

  // With the array's handle stale the update leaves the instance as it was; with no handle it
  // ends the instance with no elements.
  template <typename Update>
  void ExpectAStaleHandleIsLeftAndNoHandleEnds(Update update) {
    Forget(Word(kHandle));
    const auto before = ReadBytes(kInstance, 208);
    update();
    EXPECT_EQ(ReadBytes(kInstance, 208), before);
    PlantU32(kInstance + kHandle, 0);
    update();
    EXPECT_EQ(Word(kCount), 0u);
    EXPECT_EQ(Word(kFlags) & 1u, 1u);
  }

  // Runs set-up and four frames with the heap's moving mode off, then on, each time with objects
  // allocated and freed around the steps (so that, with the mode on, every block moves between
  // them), and expects the same instance and element array both times.
  template <typename Setup, typename Frame>
  void ExpectTheSameOnAMovingHeap(uint32_t array_bytes, Setup setup, Frame frame) {
    namespace classes = tavo::effects::classes;
    std::vector<uint8_t> arrays[2];
    std::vector<uint8_t> records[2];
    for (int moving = 0; moving < 2; ++moving) {
      SCOPED_TRACE(moving);
      const classes::ScopedEffectHeapMoving mode(moving == 1);
      classes::kResetEffectHeap();
      for (uint32_t at = kInstance; at < kInstance + 208; at += 4) PlantU32(at, 0);
      vdk::crt::Srand(kSeed);
      const uint32_t first = classes::kAllocEffectObject(48);
      ASSERT_EQ(setup(), 1u);
      for (uint32_t n = 0; n < 4; ++n) {
        const uint32_t extra = classes::kAllocEffectObject(32 + 16 * n);
        frame();
        Forget(n == 0 ? first : extra);
      }
      arrays[moving] = ReadBytes(DataOf(Word(kHandle)), array_bytes);
      records[moving] = ReadBytes(kInstance, 208);
      EXPECT_EQ(classes::CheckEffectHeap(), "");
    }
    EXPECT_EQ(arrays[0], arrays[1]);
    EXPECT_EQ(records[0], records[1]);
  }

  // rand() calls since the generator stood at seed (bounded search).
  int RandCallsSince(uint32_t seed) const {
    const uint32_t now = vdk::crt::RandSeed();
    for (int n = 0; n < 1000000; ++n) {
      if (seed == now) return n;
      seed = seed * 214013u + 2531011u;
    }
    return -1;
  }

  void PlantVector(uint32_t at, float x, float y, float z, float w = 0.0f) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
    PlantFloat(at + 12, w);
  }
  std::vector<float> ReadVector(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
  float Field(uint32_t offset) const { return ReadFloat(kInstance + offset); }
  uint32_t Word(uint32_t offset) const { return ReadU32(kInstance + offset); }

  // A setup call in the kinds' register form.
  template <typename Entry>
  uint32_t CallSetup(Entry entry, uint32_t kind, uint32_t count) {
    return entry(kind, kInstance, kPosition, kDirection, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 1.0f,
                 2.0f, 3.0f, 4.0f, 0x77, count);
  }

  std::vector<uint32_t> requests;
  std::vector<uint32_t> finds;
  uint32_t found = 0;
};

}  // namespace flutter_kinds_test
