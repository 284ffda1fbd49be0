// The world of the level data fuzz targets: guest memory with a checking heap that reaches past
// the level data's places, a temporary folder as the game's data drive, and the level loader's
// neighbours as plain functions: no load lock, the alternate-channel mode and the data-root path
// of the input's choice, and the name builders of the data kinds (kind 1 and the sector kinds take
// the one-name format "%s").
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "resource/level/level_api.h"

namespace tavo::fuzz {

class LevelDataFuzzWorld {
 public:
  static constexpr uint32_t kStrings = 0x82650000;
  static constexpr uint32_t kRootPath = 0x82651000;
  static constexpr uint32_t kBuilder = 0x8270F010;

  explicit LevelDataFuzzWorld(const char* prefix) : guest_(40), folder_(prefix) {
    uint8_t* const base = guest_.base();
    namespace game = tavo::engine::game;
    vdk::runtime::WriteFunctionTable(base, game::kEnterLoadLock.kAddress,
                                     vdk::guest::HostFunction<&NoLock>());
    vdk::runtime::WriteFunctionTable(base, game::kLeaveLoadLock.kAddress,
                                     vdk::guest::HostFunction<&NoLock>());
    vdk::runtime::WriteFunctionTable(base, game::kGetAltChannelMode.kAddress,
                                     vdk::guest::HostFunction<&AltChannelMode>());
    vdk::runtime::WriteFunctionTable(base, game::kGetLoadingControlByte.kAddress,
                                     vdk::guest::HostFunction<&LoadingControlByte>());
    vdk::runtime::WriteFunctionTable(base, 0x82226B10, vdk::guest::HostFunction<&RootPath>());
    vdk::runtime::WriteFunctionTable(
        base, kBuilder, vdk::guest::HostFunction<&tavo::resource::level::BuildSingleFormatName>());
    vdk::guest::WriteString(0x82016438, "%s", 4);
    for (uint32_t kind = 0; kind < 250; ++kind)
      vdk::guest::At<vdk::be_u32>(0x8283DDA8 + 4 * kind) = kBuilder;
    std::filesystem::create_directories(folder_.path() / "game" / "data");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path() / "game";
    roots.user_data = folder_.path() / "user";
    roots.cache = folder_.path() / "cache";
    vdk::files::FileSystem::Get().Configure(roots);
  }

  // Writes a file of the data folder (game:\data\<name>).
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(folder_.path() / "game" / "data" / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  uint32_t Text(uint32_t at, const std::string& text) {
    vdk::guest::WriteString(kStrings + at, text, 0x100);
    return kStrings + at;
  }
  void SetRootPath(const std::string& text) { vdk::guest::WriteString(kRootPath, text, 0x100); }

 private:
  static void NoLock() {}
  static uint32_t AltChannelMode() { return 1; }
  static uint8_t LoadingControlByte() { return 0; }
  static uint32_t RootPath() { return kRootPath; }

  GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  TempFolder folder_;
};

}  // namespace tavo::fuzz
