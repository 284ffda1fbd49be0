// The fixture of the level data tests: the process heaps in checking mode over the level data's
// places, a temporary data tree as the game's drives, the load lock, the alternate-channel mode
// and the data-root path as doubles, and the image's name texts and name-builder table planted.
#pragma once

#include <cstdint>
#include <string>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "platform/files_temp_tree.h"
#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "resource/level/level_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

class LevelDataTest : public GuestTest {
 protected:
  static constexpr uint32_t kNames = 0x82640000;      // test strings
  static constexpr uint32_t kRootPath = 0x82641000;   // the data-root path text
  static constexpr uint32_t kBuilders = 0x8283DDA8;
  static constexpr uint32_t kSharedPath = 0x82CA0740;
  static constexpr uint32_t kBases = 0x82C5FE80;
  static constexpr uint32_t kEnds = 0x82C60280;
  // Where the tests' builders are registered (one per kind 0 to 3).
  static constexpr uint32_t kBuilderCode[4] = {0x8270F000, 0x8270F010, 0x8270F020, 0x8270F030};

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // 40 MB: the arena reaches past the last place of the placement table.
    StartCheckingHeaps(40);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    RegisterDouble<void()>(0x821037A8, [this] { ++locks_; });
    RegisterDouble<void()>(0x821037B8, [this] { --locks_; });
    RegisterDouble<uint32_t()>(0x82103860, [this] { return mode_; });
    RegisterDouble<uint8_t()>(0x821034E8, [] { return uint8_t{0}; });
    RegisterDouble<uint32_t()>(0x82226B10, [] { return kRootPath; });
    PlantString(kRootPath, "game:");
    // The image's texts as the tests choose them.
    PlantBytes(0x82016434, std::vector<uint8_t>{'G', 'D', 'T', 0});
    PlantString(0x82010240, "%s\\%s.lvl");
    PlantString(0x82016438, "%s.snp");
    PlantString(0x82016458, "%s_%s.bin");
    PlantString(0x82016480, "_Alt");
    PlantString(0x8200922C, "%d");
    namespace level = tavo::resource::level;
    RegisterTyped<&level::BuildFixedDataName>(kBuilderCode[0]);
    RegisterTyped<&level::BuildSingleFormatName>(kBuilderCode[1]);
    RegisterTyped<&level::BuildNameInOwnFolder>(kBuilderCode[2]);
    RegisterTyped<&level::BuildDoubleFormatName>(kBuilderCode[3]);
    for (uint32_t kind = 0; kind < 4; ++kind)
      PlantU32(kBuilders + 4 * kind, kBuilderCode[kind]);
    // Sector files (kinds 102 on) take the one-name format.
    for (uint32_t kind = 102; kind < 202; ++kind)
      PlantU32(kBuilders + 4 * kind, kBuilderCode[1]);
  }
  void TearDown() override {
    EXPECT_EQ(locks_, 0);
    for (uint32_t slot = 0; slot < 250; ++slot)
      tavo::engine::helpers::ReleaseBlockSlot(slot);
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // The engine's memory as the start-up sets it up (channels 0 and 1 of channel_bytes each, a
  // small channel 8), its error reports only counted in error_reports_.
  void StartEngineMemory(uint32_t channel_bytes) {
    namespace errors = tavo::script::errors;
    RegisterDouble(errors::kRaiseError,
                   [this](uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                          uint32_t) { ++error_reports_; });
    RegisterDouble(errors::kClearError, [](uint32_t) {});
    RegisterDouble(errors::kDebugOutputString, [](uint32_t) {});
    namespace memory = tavo::engine::memory;
    *memory::kHeapModule = errors::kUnregisteredModule;
    *memory::kEngineModule = errors::kUnregisteredModule;
    *memory::kHeapModule = errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    memory::kInitEngineMemory();
    memory::kSetupChannel0(channel_bytes);
    memory::kSelectChannelPair0();
    memory::kSetupChannel1(channel_bytes);
    memory::kSetupChannel8(0x1000);
  }

  uint32_t Name(const std::string& text, uint32_t at = 0) {
    PlantString(kNames + at, text);
    return kNames + at;
  }

  tavo::test::TempTree tree_;
  int locks_ = 0;
  uint32_t mode_ = 1;
  int error_reports_ = 0;
};
