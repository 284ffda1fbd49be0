// The database fixture with what banks need beside: the id registry's invalid id and null record
// planted (the registry torn down after each test), and the engine steps of a bank removal as
// counting doubles.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "game/sound_data_database_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/framework/framework_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"

namespace tavo::sound::data::test {

class SoundBankDatabaseTest : public SoundDatabaseTest {
 protected:
  // The invalid id and the shared null record of the id registry (image data), the registry's
  // guard (placed); the deferred-start queue's head and tail.
  static constexpr uint32_t kInvalidIdAddress = 0x828879A0;
  static constexpr uint32_t kNullRecordAddress = 0x8288AE68;
  static constexpr uint32_t kIdRegistryGuard = 0x82B5F000;
  static constexpr uint64_t kInvalidId = 0x00000000FFFFFFFFull;
  static constexpr uint32_t kQueueHead = 0x82887A7C;
  static constexpr uint32_t kQueueTail = 0x82887A84;

  void SetUp() override {
    SoundDatabaseTest::SetUp();
    PlantU64(kInvalidIdAddress, kInvalidId);
    PlantU32(kNullRecordAddress, 0);
    PlantU64(kNullRecordAddress + 4, kInvalidId);
    PlantU32(kNullRecordAddress + 12, 0);
    PlantU32(kQueueHead, 0);
    PlantU32(kQueueTail, 0);
    RegisterDouble(api::kSoundEngineLockAcquire, [this](uint8_t) -> uint32_t {
      ++locks_;
      return 1;
    });
    RegisterDouble(api::kUpdateSoundEngine, [this] { ++updates_; });
    RegisterDouble(playback::kGetSoundLimitGroupRegistry, [] { return 0x828879E8u; });
    RegisterDouble(playback::kSoundLimitGroupRegistryClear, [](uint32_t) {});
  }

  // Call after the objects registered in the id registry are gone.
  void DestroyIdRegistry() {
    if ((ReadU32(kIdRegistryGuard) & 1u) != 0)
      framework::SoundIdRegistryDestruct(framework::kGetSoundIdRegistry());
    PlantU32(kIdRegistryGuard, 0);
  }

  // The registries' exit routines (banks, instances, the global database) run first: destroying
  // banks deletes objects through the id registry.
  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    DestroyIdRegistry();
    SoundDatabaseTest::TearDown();
  }

  int locks_ = 0;
  int updates_ = 0;
};

}  // namespace tavo::sound::data::test
