// The data files by kind on any name and any file: the name (a level list's, a save's or the
// launch string's, up to 300 bytes) built into the kind's path by its builder (the fixed name,
// "<name>.snp", "<name>\<name>.lvl", "<name>_<name>.bin", the sector kinds' one-name format, or
// none), lower-cased, the suffix under the launch option, the data folder (the default root or the
// engine's data-root path of the input's choice), then the file loaded whole into the kind's slot
// (LoadDataFileOfKind, LoadFileToBlockSlot). The file is written where the built path names it in
// the game's data folder. Checked: the path fits its 256-byte buffer and nothing around the path
// buffers changes; a refused name loads nothing; a file that fits its slot's place loads there,
// whole, with the slot's base and end; kind 0 records its path; the load lock is left as it was
// taken; after the slot's release every block is back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "data_file_fuzz_world.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_api.h"
#include "resource/level/placement_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace game = tavo::engine::game;
namespace helpers = tavo::engine::helpers;
namespace level = tavo::resource::level;
namespace placement = tavo::resource::level::placement;

constexpr uint32_t kMaxName = 300;
constexpr uint32_t kMaxFile = 0x10000;
constexpr uint32_t kGuard = 32;
// Kinds by the input's choice: the four with builders, two without, sectors (one past their
// table), the last kind and two past the table.
constexpr uint32_t kKinds[] = {0, 1, 2, 3, 4, 101, 102, 150, 201, 202, 249, 250, 255};
// The engine's data-root path texts of the input's choice.
const std::string kRoots[] = {"game:", "update:", "", "game:\\sub", std::string(250, 'r')};
// The buffers the names are built in, with the bytes beside them.
constexpr uint32_t kBuffers[] = {level::kSharedPathBuffer, level::kDataFolderBuffer,
                                 level::kGameDataPath};

class DataFileWorld : public tavo::fuzz::DataFileFuzzWorld {
 public:
  DataFileWorld() : DataFileFuzzWorld("tavo_fuzz_data_files_") {}

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint64_t live = heap.Stats().live_blocks;
    tavo::fuzz::FuzzInput in(data, std::min<size_t>(size, 3));
    const uint32_t kind = kKinds[in.Byte() % std::size(kKinds)];
    const uint8_t flags = in.Byte();
    const uint32_t name_length =
        std::min<uint32_t>(in.Byte() + ((flags & 0x80) != 0 ? 256 : 0), kMaxName);
    const size_t header = std::min<size_t>(size, 3);
    const size_t name_bytes = std::min<size_t>(name_length, size - header);
    const std::string name(reinterpret_cast<const char*>(data) + header, name_bytes);
    const size_t file_at = header + name_bytes;
    const std::string file(reinterpret_cast<const char*>(data) + file_at,
                           std::min<size_t>(size - file_at, kMaxFile));
    *game::kLaunchOptionWord = (flags & 1) != 0 ? 2 : 1;
    *level::kUseDataRootPath = (flags & 2) != 0 ? 1 : 0;
    SetRootPath(kRoots[(flags >> 2) % std::size(kRoots)]);
    SetMode((flags >> 5) & 3);

    // The name as a block of exactly its bytes and terminator.
    const uint32_t text = heap.Allocate(static_cast<uint32_t>(name.size()) + 1);
    FuzzCheck(text != 0, "the name's block");
    vdk::guest::WriteString(text, name, name.size() + 1);
    PlantGuards();

    // Where the built path puts the file, written there for the load.
    const uint32_t built = level::BuildDataFileName(kind, text);
    CheckGuards();
    std::optional<std::filesystem::path> host;
    std::string path;
    if (built != 0) {
      FuzzCheck(built == level::kSharedPathBuffer, "the path is in the shared buffer");
      path = vdk::guest::ReadString(built, level::kPathBufferSize + 1);
      FuzzCheck(path.size() < level::kPathBufferSize, "the path fits its buffer");
      host = HostPath(path);
      if (host) {
        std::error_code error;
        std::filesystem::create_directories(host->parent_path(), error);
        std::ofstream(*host, std::ios::binary | std::ios::trunc) << file;
        // A folder of an earlier run's path may stand where the file would go.
        if (!std::filesystem::is_regular_file(*host, error)) host.reset();
      }
    }

    const uint32_t slot = level::DataFileSlot(kind);
    const uint32_t loaded = level::LoadDataFileOfKind(kind, text);
    CheckGuards();
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(LockBalanced(), "the load lock is left as it was taken");
    if (built == 0) FuzzCheck(loaded == 0, "a refused name loads nothing");
    if (loaded != 0) {
      FuzzCheck(slot < helpers::kModuleSlots, "a load is into a slot");
      const placement::Place place = placement::SlotPlace(slot);
      if (place.capacity != 0) FuzzCheck(loaded == place.base, "a file loads at its place");
      FuzzCheck(helpers::kModuleBaseTable[static_cast<int32_t>(slot)] == loaded, "the base");
      if (host) {
        FuzzCheck(helpers::kModuleEndTable[static_cast<int32_t>(slot)] ==
                      loaded + static_cast<uint32_t>(file.size()),
                  "the end");
        FuzzCheck(std::memcmp(vdk::guest::HostOf(loaded), file.data(), file.size()) == 0,
                  "the file loads whole");
      }
    } else if (host && !file.empty() && slot < placement::kDataKindSlots &&
               file.size() <= placement::MaxBytes(placement::SlotPlace(slot))) {
      FuzzCheck(false, "a file that fits its place loads");
    }
    if (built != 0 && kind == level::kGameDataKind)
      FuzzCheck(vdk::guest::ReadString(level::kGameDataPath, 300) == path, "kind 0's path");
    if (slot < helpers::kModuleSlots) helpers::ReleaseBlockSlot(slot);
    if (host) std::filesystem::remove(*host);

    // The same name as a path of its own, into a slot of the input's choice.
    const uint32_t any_slot = flags;
    const uint32_t direct = helpers::LoadFileToBlockSlot(text, any_slot);
    FuzzCheck(LockBalanced(), "the load lock is left as it was taken");
    if (any_slot >= helpers::kModuleSlots) FuzzCheck(direct == 0, "no slot past the table");
    if (any_slot < helpers::kModuleSlots) helpers::ReleaseBlockSlot(any_slot);

    FuzzCheck(heap.Free(text), "the name's block is live");
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(heap.Stats().live_blocks == live, "every block of the run is back");
    checks_.AfterRun(heap);
  }

 private:
  static void PlantGuards() {
    for (const uint32_t buffer : kBuffers) {
      for (uint32_t i = 0; i < kGuard; ++i) {
        vdk::guest::At<vdk::be_u8>(buffer - kGuard + i) = static_cast<uint8_t>(0x40 + i);
        vdk::guest::At<vdk::be_u8>(buffer + level::kPathBufferSize + 1 + i) =
            static_cast<uint8_t>(0x80 + i);
      }
    }
  }
  static void CheckGuards() {
    for (const uint32_t buffer : kBuffers) {
      for (uint32_t i = 0; i < kGuard; ++i) {
        FuzzCheck(
            vdk::guest::At<vdk::be_u8>(buffer - kGuard + i) == 0x40 + i &&
                vdk::guest::At<vdk::be_u8>(buffer + level::kPathBufferSize + 1 + i) == 0x80 + i,
            "nothing beside a path buffer changes");
      }
    }
  }

  // The host file a "game:\..." path names, for a path of plain components only.
  std::optional<std::filesystem::path> HostPath(const std::string& path) const {
    constexpr std::string_view kPrefix = "game:\\";
    if (path.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    std::filesystem::path host = GameFolder();
    size_t at = kPrefix.size();
    while (at <= path.size()) {
      const size_t end = std::min(path.find('\\', at), path.size());
      const std::string part = path.substr(at, end - at);
      if (part.empty() || part == "." || part == ".." ||
          part.find_first_of("/:*?\"<>|") != std::string::npos) {
        return std::nullopt;
      }
      // Written in lower case: the file system finds a name in any letter case.
      std::string lower = part;
      for (char& c : lower) {
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      host /= lower;
      at = end + 1;
    }
    return host;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<DataFileWorld>(data, size);
}
