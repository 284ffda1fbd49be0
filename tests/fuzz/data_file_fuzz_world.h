// What the targets that load the game's data files share: guest memory whose checking heap
// reaches past the data files' places (40 MB), a temporary folder as the game's data drive, the
// load lock as a counter that must come back to 0, the alternate-channel mode and the engine's
// data-root path of the target's choice, and the data kinds' name builders with the image's
// texts as the level loader's tests choose them: kind 0 the fixed name "GDT", kind 1 and the
// sector kinds "<name>.snp", kind 2 "<name>\<name>.lvl", kind 3 "<name>_<name>.bin", the suffix
// "_Alt". The span of the places is kept for them alone, as the start-up keeps it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_files.h"
#include "resource/level/data_files_internal.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_api.h"
#include "resource/level/placement_api.h"

namespace tavo::fuzz {

class DataFileFuzzWorld : public CheckedGuestWorld {
 public:
  static constexpr uint32_t kRootPath = 0x82651000;

  explicit DataFileFuzzWorld(const char* prefix) : CheckedGuestWorld(40), top_(prefix) {
    namespace game = engine::game;
    namespace level = resource::level;
    FuzzCheck(resource::level::placement::ReserveSpan(*vdk::heap::ProcessHeap()),
              "the places' span");
    uint8_t* const base = guest_.base();
    Bind<&EnterLock>(base, game::kEnterLoadLock.kAddress);
    Bind<&LeaveLock>(base, game::kLeaveLoadLock.kAddress);
    Bind<&AltChannelMode>(base, game::kGetAltChannelMode.kAddress);
    Bind<&RootPath>(base, level::kGetDataPathBuffer.kAddress);
    Bind<&level::BuildFixedDataName>(base, kBuilderCode[0]);
    Bind<&level::BuildSingleFormatName>(base, kBuilderCode[1]);
    Bind<&level::BuildNameInOwnFolder>(base, kBuilderCode[2]);
    Bind<&level::BuildDoubleFormatName>(base, kBuilderCode[3]);
    const uint8_t fixed[] = {'G', 'D', 'T', 0};
    std::memcpy(vdk::guest::HostOf(level::kFixedDataName), fixed, sizeof(fixed));
    vdk::guest::WriteString(0x82010240, "%s\\%s.lvl", 16);
    vdk::guest::WriteString(0x82016438, "%s.snp", 16);
    vdk::guest::WriteString(0x82016458, "%s_%s.bin", 16);
    vdk::guest::WriteString(level::kDataFileSuffix, "_Alt", 8);
    for (uint32_t kind = 0; kind < 4; ++kind)
      level::kDataNameBuilders[static_cast<int32_t>(kind)] = kBuilderCode[kind];
    for (uint32_t kind = 102; kind < 202; ++kind)
      level::kDataNameBuilders[static_cast<int32_t>(kind)] = kBuilderCode[1];
    std::filesystem::create_directories(top_.path() / "game" / "data");
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    roots.user_data = top_.path() / "user";
    roots.cache = top_.path() / "cache";
    vdk::files::FileSystem::Get().Configure(roots);
  }
  ~DataFileFuzzWorld() { vdk::files::FileSystem::Get().Configure({}); }
  DataFileFuzzWorld(const DataFileFuzzWorld&) = delete;
  DataFileFuzzWorld& operator=(const DataFileFuzzWorld&) = delete;

  static void SetMode(uint32_t mode) { Mode() = mode; }
  static void SetRootPath(const std::string& text) {
    vdk::guest::WriteString(kRootPath, text, 0x100);
  }
  // The load lock is left as often as it was taken.
  static bool LockBalanced() { return Locks() == 0; }
  // The game's drive (game:\) on the host.
  std::filesystem::path GameFolder() const { return top_.path() / "game"; }
  // Writes the file at game:\<relative> (its folders made), or removes it for no bytes given.
  void Write(const std::filesystem::path& relative, const std::string* bytes) const {
    const std::filesystem::path path = GameFolder() / relative;
    std::error_code error;
    if (bytes == nullptr) {
      std::filesystem::remove(path, error);
      return;
    }
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << *bytes;
  }

 private:
  static constexpr uint32_t kBuilderCode[4] = {0x8270F000, 0x8270F010, 0x8270F020, 0x8270F030};

  static int& Locks() {
    static int locks = 0;
    return locks;
  }
  static uint32_t& Mode() {
    static uint32_t mode = 1;
    return mode;
  }
  static void EnterLock() { ++Locks(); }
  static void LeaveLock() { --Locks(); }
  static uint32_t AltChannelMode() { return Mode(); }
  static uint32_t RootPath() { return kRootPath; }

  TempFolder top_;
};

}  // namespace tavo::fuzz
