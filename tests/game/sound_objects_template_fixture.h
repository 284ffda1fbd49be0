// Fixture of the emitter template and data template tests: the value tests' planted stream, typed
// values, id registry and counting sound allocator, plus the two classes' method tables and
// records as the image has them, the default distance curve, and doubles for the emitter, the
// parameter registry and the route set that record what they are given.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "fuzz/fuzz_sound_float_tables.h"
#include "sound/objects/objects_api.h"
#include "sound_objects_template_bytes.h"
#include "sound_values_fixture.h"

namespace tavo::sound::objects::test {

using streams::test::Bytes;
using streams::test::kStream;

// The image's method tables and class records of the two classes.
inline constexpr uint32_t kEmitterTable = 0x8200C918;
inline constexpr uint32_t kEmitterRecord = 0x82887F10;
inline constexpr uint32_t kDataTable = 0x8200CB20;
inline constexpr uint32_t kDataRecord = 0x82887F40;
inline constexpr uint32_t kStringObjectRecord = 0x8288B0AC;
inline constexpr uint32_t kDefaultCurve = 0x82887C50;
inline constexpr uint32_t kCreationListener = 0x8288B0A8;
inline constexpr uint32_t kInstanceTable = 0x8200E398;
// What the doubles answer.
inline constexpr uint32_t kParameterRegistry = 0x82C0F000;
inline constexpr uint32_t kDescriptor1004 = 0x82C0F100;
// Child objects the tests plant: a data object whose slot 7 makes an instance.
inline constexpr uint32_t kChildTable = 0x82C0F200;
inline constexpr uint32_t kChildCreateInstance = 0x82832100;
inline constexpr uint32_t kValueDelete = 0x82832104;

struct Route {
  uint32_t route_set, receiver, a, b, c, owner;
  bool operator==(const Route&) const = default;
};

class SoundTemplatesTest : public values::test::SoundValuesTest {
 protected:
  void SetUp() override {
    SoundValuesTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    PlantU32(kCreationListener, 0);
    PlantTemplateClassTables();
    PlantU32(kDefaultCurve, 0x41200000);      // far distance 10.0
    PlantU32(kDefaultCurve + 4, 0x3F800000);  // near distance 1.0
    PlantU32(kDefaultCurve + 8, 0x3F000000);  // far value 0.5
    // The float kind's tables in the image.
    tavo::fuzz::PlantSoundFloatTables();
    RegisterDouble<uint32_t()>(0x8215DF40, []() { return kParameterRegistry; });
    RegisterDouble<uint32_t()>(0x821580F0, []() { return kDescriptor1004; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8215BD68,
                                                 [this](uint32_t memory, uint32_t owner) {
                                                   emitters_.push_back(owner);
                                                   PlantBytes(memory, Bytes(252, 0));
                                                   PlantU32(memory + 172, kRouteSetTable);
                                                   return memory;
                                                 });
    PlantU32(kRouteSetTable, kRouteSetAdd);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kRouteSetAdd, [this](uint32_t set, uint32_t receiver, uint32_t a, uint32_t b, uint32_t c,
                             uint32_t owner) {
          routes_.push_back({set, receiver, a, b, c, owner});
        });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82170E20, [this](uint32_t set, uint32_t receiver) {
      owned_.push_back({set, receiver});
    });
    PlantU32(kChildTable + 28, kChildCreateInstance);
    RegisterDouble<uint32_t(uint32_t)>(kChildCreateInstance, [](uint32_t child) {
      return child + 0x100;  // the instance a planted child makes
    });
  }

  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    SoundValuesTest::TearDown();
  }

  // Every sound allocation of exactly `size` bytes is refused from now on.
  void RefuseAllocationsOfSize(uint32_t size) {
    RegisterDouble(framework::kSoundAlloc, [this, size](uint32_t asked) -> uint32_t {
      ++allocations_;
      if (asked == size) return 0;
      const uint32_t block = vdk::crt::Malloc(asked);
      if (block != 0) ++live_blocks_;
      return block;
    });
  }

  // From now on every sound allocation counts, and the largest size asked is kept.
  void WatchAllocationSizes() {
    largest_asked_ = 0;
    RegisterDouble(framework::kSoundAlloc, [this](uint32_t asked) -> uint32_t {
      ++allocations_;
      if (asked > largest_asked_) largest_asked_ = asked;
      const uint32_t block = vdk::crt::Malloc(asked);
      if (block != 0) ++live_blocks_;
      return block;
    });
  }

  // A template of either class from its create function (the test deletes it).
  static uint32_t NewEmitterTemplate() { return kSoundEmitterTemplateCreate(); }
  static uint32_t NewDataTemplate() { return kSoundDataTemplateCreate(); }
  static void DeleteObject(uint32_t object) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
  }

  // The id registry's reference count of the id.
  int32_t RefCount(uint64_t id) {
    PlantU64(values::test::kScratch, id);
    return framework::SoundIdRegistryGetRefCount(
        framework::kGetSoundIdRegistry(),
        vdk::GuestPtr<framework::SoundId>{values::test::kScratch});
  }
  // An id at a scratch cell the calls take (one per slot).
  uint32_t IdCell(uint64_t id, uint32_t slot = 1) {
    const uint32_t cell = values::test::kScratch + 8 * slot;
    PlantU64(cell, id);
    return cell;
  }
  // A planted data object (a child template) registered under the id: its table, the id.
  uint32_t PlantChild(uint32_t index, uint64_t id) {
    const uint32_t object = kChildObjects + 0x200 * index;
    PlantU32(object, kChildTable);
    PlantU64(object + 4, id);
    framework::kSoundIdRegistryAttach(framework::kGetSoundIdRegistry(), object);
    return object;
  }
  void ForgetChild(uint32_t object) {
    framework::kSoundIdRegistryDetach(framework::kGetSoundIdRegistry(), object);
  }

  // Reads the bytes with the class's read entry; the stream's failure mark afterwards.
  template <auto kRead>
  bool ReadFrom(uint32_t object, const Bytes& bytes, uint32_t cut = 0xFFFFFFFF) {
    SetStreamBytes(bytes, cut);
    kRead(object, kStream);
    const bool failed = streams::StreamFailed(kStream);
    streams::ClearStreamFailure(kStream);
    return !failed;
  }

  static constexpr uint32_t kRouteSetTable = 0x82C0F300;
  static constexpr uint32_t kRouteSetAdd = 0x82832108;
  static constexpr uint32_t kChildObjects = 0x82C0F400;

  uint32_t exit_routines_ = 0;
  uint32_t largest_asked_ = 0;
  std::vector<uint32_t> emitters_;
  std::vector<Route> routes_;
  std::vector<std::pair<uint32_t, uint32_t>> owned_;
};

}  // namespace tavo::sound::objects::test
