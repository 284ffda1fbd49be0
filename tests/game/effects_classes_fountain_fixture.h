// The shared set-up of the spark burst and fountain kind tests: the image constants the kinds
// read (planted with values that keep the hand arithmetic short), a seeded rand() with its model,
// a test heap behind the heap entries that keeps the heap's registry (which the kinds read for
// the size of an object) and can move every block on every allocation (or the heap itself, for
// fixtures that ask for it), the instance search and
// the renderer's particle routines as doubles that record their calls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects_particles_rand_model.h"
#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace tavo::test {

namespace classes = tavo::effects::classes;

// Guest addresses the tests use.
inline constexpr uint32_t kInstance = 0x82C08FC0;  // record 0 of the instance table
inline constexpr uint32_t kPosition = 0x82C30000;  // caller vectors (image region scratch)
inline constexpr uint32_t kDirection = 0x82C30010;
inline constexpr uint32_t kEmitterPosition = 0x82C18390;
inline constexpr uint32_t kEmitterDirection = 0x82C18380;
inline constexpr uint32_t kFrameDelta = 0x8288B414;
inline constexpr uint32_t kView = 0x82C08FA0;
inline constexpr uint32_t kHeapStart = 0x828A3E18;
inline constexpr uint32_t kRegistry = 0x82890598;
inline constexpr uint32_t kRegistryCount = 0x829A3E18;
inline constexpr uint32_t kPoison = 0xDEADBEEF;

// A renderer call of one of the particle array routines.
struct DrawCall {
  uint32_t routine;  // its guest address
  uint32_t view, array, count, material;
  float width, height;
};

class EffectsClassesFountainFixture : public GuestTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468;

  struct Constant {
    uint32_t address;
    float value;
  };
  static constexpr Constant kConstants[] = {
      {0x82005388, 1.0f},
      {0x82005390, 0.0f},
      {0x8200539C, 0.25f},
      {0x820056A4, 2.0f},
      {0x820056A8, 0.5f},
      {0x82005D9C, 2.0f},
      {0x82005DB8, 255.0f},
      {0x82005DC0, 10.0f},
      {0x82005DCC, 3.0f},
      {0x820091A0, 0.75f},
      {0x820091D0, 2.25f},
      {0x820091D4, 6.0f},
      {0x82009388, 0.25f},
      {0x82009398, 1.75f},
      {0x820093C0, 1.25f},
      {0x8200940C, 7.0f},
      {0x820099DC, 1.5f},
      {0x82009A20, 8.0f},
      {0x82009A2C, 0.375f},
      {0x82009A48, 5.0f},
      {0x82009A80, 3.0f},
      {0x82009BD0, 5.0f},
      {0x82009BE4, 4.0f},
      {0x82009C1C, 3.5f},
      {0x82009C2C, 2.5f},
      {0x82009C60, 0.5f},
      {0x82009DB8, 200.0f},
      {0x82009E50, 128.0f},
      {0x82009F18, RandModel::kScale},
      {0x8200F424, 9.0f},
      {0x8200F42C, 4.0f},
      {0x8200F470, 0.125f},
      {0x8200FE88, 9.5f},
      {0x8200FE8C, 1.5f},
      {0x8200FE90, 0.1f},
      {0x8200FE94, 4.5f},
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    for (const Constant& c : kConstants)
      PlantFloat(c.address, c.value);
    vdk::crt::Srand(kSeed);
    rand_ = RandModel{kSeed};
    PlantU32(kRegistryCount, 0);
    PlantU32(kView, 0x82A00000);
    if (real_heap_) {
      classes::kResetEffectHeap();
    } else {
      RegisterDouble(classes::kAllocEffectObject, [this](uint32_t size) { return Alloc(size); });
      RegisterDouble(classes::kResolveEffectHandle,
                     [this](uint32_t handle) { return Resolve(handle); });
    }
    RegisterDouble(classes::kFindEffectInstance, [this](uint32_t kind) {
      finds_.push_back(kind);
      return found_instance_;
    });
    RegisterDraw(render::geometry::kDrawFacingParticleSprites.kAddress);
    RegisterDraw(render::geometry::kDrawAxialParticleSprites.kAddress);
    RegisterDraw(render::geometry::kDrawOrientedParticleSprites.kAddress);
  }

  // ---- The test heap: blocks packed from the region start (or 0x40 above it), the registry
  // entries {handle, size, block} kept as the heap keeps them.
  uint32_t Alloc(uint32_t size) {
    alloc_sizes_.push_back(size);
    if (refuse_allocations_ || size > 0xFFFF0) return 0;
    const uint32_t need = (size + 31) & ~15u;
    const uint32_t count = ReadU32(kRegistryCount);
    uint32_t top = kHeapStart + shift_;
    for (uint32_t i = 0; i < count; ++i)
      top = std::max(top, BlockOf(i) + SizeOf(i));
    const uint32_t handle = next_handle_++;
    PlantU32(kRegistry + 16 * count, handle);
    PlantU32(kRegistry + 16 * count + 4, need);
    PlantU32(kRegistry + 16 * count + 8, top);
    PlantBytes(top, std::vector<uint8_t>(need, 0));
    PlantU32(top, handle);
    PlantU32(top + 4, need);
    PlantU32(kRegistryCount, count + 1);
    if (moving_) MoveEveryBlock();
    return handle;
  }
  uint32_t Resolve(uint32_t handle) const {
    const uint32_t count = ReadU32(kRegistryCount);
    for (uint32_t i = 0; i < count; ++i)
      if (ReadU32(kRegistry + 16 * i) == handle) return BlockOf(i) + 16;
    return 0;
  }
  uint32_t BlockOf(uint32_t i) const { return ReadU32(kRegistry + 16 * i + 8); }
  uint32_t SizeOf(uint32_t i) const { return ReadU32(kRegistry + 16 * i + 4); }

  // Every block moves 0x40 up or back down, and the bytes left behind read as poison: an address
  // kept across an allocation reads poison or another object's bytes.
  void MoveEveryBlock() {
    const uint32_t count = ReadU32(kRegistryCount);
    std::vector<std::vector<uint8_t>> contents;
    uint32_t end = kHeapStart;
    for (uint32_t i = 0; i < count; ++i) {
      contents.push_back(ReadBytes(BlockOf(i), SizeOf(i)));
      end = std::max(end, BlockOf(i) + SizeOf(i));
    }
    for (uint32_t a = kHeapStart; a < end + 0x40; a += 4)
      PlantU32(a, kPoison);
    shift_ = shift_ == 0 ? 0x40 : 0;
    uint32_t at = kHeapStart + shift_;
    for (uint32_t i = 0; i < count; ++i) {
      PlantBytes(at, contents[i]);
      PlantU32(kRegistry + 16 * i + 8, at);
      at += SizeOf(i);
    }
  }

  void RegisterDraw(uint32_t routine) {
    RegisterDouble<render::geometry::ParticleSpriteDrawer>(
        routine, [this, routine](uint32_t view, uint32_t array, uint32_t count, uint32_t material,
                                 float width, float height) {
          draws_.push_back({routine, view, array, count, material, width, height});
        });
  }

  // The instance record: zero, then the kind and the material.
  void ClearInstance(uint32_t kind, uint32_t material = 0x82B00000) {
    PlantBytes(kInstance, std::vector<uint8_t>(208, 0));
    PlantU32(kInstance + 0x04, kind);
    PlantU32(kInstance + 0x0C, material);
  }
  void PlantVector(uint32_t address, float x, float y, float z, float w = 1.0f) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
    PlantFloat(address + 12, w);
  }
  float Field(uint32_t offset) const { return ReadFloat(kInstance + offset); }
  uint32_t Word(uint32_t offset) const { return ReadU32(kInstance + offset); }
  bool Ended() const { return (Word(0) & 1) != 0; }
  // The data address of the instance's object as the heap has it now.
  uint32_t Data() const { return Resolve(Word(0x70)); }

  // A kind's set-up through its entry with the creation's register form: the element count last.
  template <typename SetupEntry>
  uint32_t Setup(SetupEntry entry, uint32_t kind, uint32_t count, uint32_t record = kInstance) {
    return entry(kind, record, kPosition, kDirection, 0, 0, 0, 0, ReadU32(record + 0x0C), 0, 0.0f,
                 0.0f, 0.0f, 0.0f, 0, count);
  }

  RandModel rand_{kSeed};
  std::vector<uint32_t> alloc_sizes_;
  std::vector<uint32_t> finds_;
  std::vector<DrawCall> draws_;
  uint32_t found_instance_ = 0;
  uint32_t next_handle_ = 1;
  uint32_t shift_ = 0;
  bool refuse_allocations_ = false;
  bool moving_ = false;
  // Set by a derived fixture's constructor: the heap's own routines, not the test heap.
  bool real_heap_ = false;
};

}  // namespace tavo::test
