// The front end's saved-games list and save-slot ring over save contents whose names and files
// are any bytes: every content is listed or refused, the saved-games page shows at most three of
// at most 100 entries, an entry's two words are the body's first two words or both -1, its texts
// are terminated within their fields, the slot ring keeps at most 100 entries and its steps stay
// inside it; every content is closed and every engine block freed, with the guest heap in
// checking mode (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/system/content.h>

#include "engine/game/game_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/services/save_content_records.h"
#include "script/input/controls_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fs = std::filesystem;
namespace menus = tavo::frontend::menus;

constexpr size_t kMaxContents = 24;
constexpr uint32_t kOut = 0x82CC0000;
constexpr uint32_t kSaveListSlot = 12;
constexpr uint32_t kSaveSlotsSlot = 22;

uint32_t NoSelection(uint32_t) { return 0; }
// A failed read is reported as a save error: no input polled, the game taken as paused already.
void NoPoll(uint32_t) {}
uint8_t AlreadyPaused() { return 1; }

bool Terminated(uint32_t address, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) {
    if (*vdk::guest::HostOf(address + i) == 0) return true;
  }
  return false;
}

class SavedGameListWorld {
 public:
  SavedGameListWorld() {
    vdk::files::FileSystem::Get();
    // The image's content root name and content path format.
    vdk::guest::WriteString(tavo::frontend::services::kContentRootName, "save", 16);
    vdk::guest::WriteString(tavo::frontend::services::kSavePathFormat, "%s:\\%s", 16);
    tavo::fuzz::BindEngineAllocator(guest_.base());
    vdk::runtime::WriteFunctionTable(guest_.base(), menus::kStartStorageDeviceSelection.kAddress,
                                     vdk::guest::HostFunction<&NoSelection>());
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::script::input::kPollInput.kAddress,
                                     vdk::guest::HostFunction<&NoPoll>());
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::engine::game::kIsGamePaused.kAddress,
                                     vdk::guest::HostFunction<&AlreadyPaused>());
  }
  ~SavedGameListWorld() {
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
  }
  SavedGameListWorld(const SavedGameListWorld&) = delete;
  SavedGameListWorld& operator=(const SavedGameListWorld&) = delete;

  // Input: entries of a name (a length byte, then that many bytes, at most 15) and a file (a
  // two-byte big-endian length, then those bytes, at most 4,200).
  void Run(const uint8_t* data, size_t size) {
    tavo::fuzz::TempFolder top{"tavo_fuzz_saved_game_list_"};
    const fs::path saves = top.path() / "user/content/saves";
    fs::create_directories(saves);
    std::map<std::string, std::string> files;
    size_t at = 0;
    while (files.size() < kMaxContents && at < size) {
      const size_t name_length = std::min<size_t>(data[at] % 16, size - at - 1);
      std::string name(reinterpret_cast<const char*>(data + at + 1), name_length);
      at += 1 + name_length;
      size_t file_length = 0;
      if (at + 2 <= size) {
        file_length = std::min<size_t>((size_t{data[at]} << 8 | data[at + 1]) % 4201,
                                       size - at - 2);
        at += 2;
      }
      std::string file(reinterpret_cast<const char*>(data + at), file_length);
      at += file_length;
      if (!tavo::fuzz::IsContentFileName(name) || files.count(name) != 0) continue;
      fs::create_directories(saves / name);
      std::ofstream(saves / name / name, std::ios::binary) << file;
      files[name] = file;
    }
    vdk::files::DataRoots roots;
    roots.game_data = top.path() / "game";
    roots.user_data = top.path() / "user";
    fs::create_directories(roots.game_data);
    vdk::files::FileSystem::Get().Configure(roots);
    vdk::system::ResetContentForTesting();
    menus::kStorageState->device_id = vdk::system::kSaveDeviceId;
    *menus::kSaveListSlot = kSaveListSlot;
    *menus::kSaveSlotsSlot = kSaveSlotsSlot;

    menus::RefreshSaveList();
    const vdk::GuestPtr<menus::FrontEndPage> list = menus::kFrontEndPages + kSaveListSlot;
    const uint32_t count = list->itemCount;
    FuzzCheck(count <= files.size() && count <= menus::kSaveListCapacity, "entries listed");
    FuzzCheck(list->visibleRows == std::min<uint32_t>(count, 3), "at most three rows shown");
    for (uint32_t i = 0; i < count; ++i) {
      const vdk::GuestPtr<menus::SaveListEntry> entry = menus::kSaveList + i;
      const uint32_t name_at = entry.Field(&menus::SaveListEntry::name).address();
      FuzzCheck(Terminated(name_at, 8), "the name is terminated in its field");
      FuzzCheck(Terminated(entry.Field(&menus::SaveListEntry::date_text).address(), 28),
                "the date is terminated in its field");
      const std::string name = vdk::guest::ReadString(name_at, 8);
      FuzzCheck(files.count(name) == 1 && name.size() < 6 && name[0] != ' ',
                "only short names not beginning with a space are listed");
      // A whole file is the magic, the body size (at most 4,096) and that many bytes; its first
      // two body words (0 past the body) are listed, -1 for both otherwise.
      const std::string& file = files[name];
      const auto byte = [&](size_t k) { return static_cast<uint8_t>(file[k]); };
      const auto be32 = [&](size_t k) {
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) v = v << 8 | (k + j < file.size() ? byte(k + j) : 0);
        return v;
      };
      const uint32_t stored = file.size() >= 8 ? be32(4) : 0;
      const bool whole = file.size() >= 8 && file.compare(0, 4, "AAAA") == 0 &&
                         stored <= 4096 && file.size() - 8 >= stored;
      const auto body_word = [&](size_t k) {
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) {
          v = v << 8 | (k + j < stored ? byte(8 + k + j) : 0);
        }
        return static_cast<int32_t>(v);
      };
      const int32_t expected_score = whole ? body_word(4) : -1;
      const int32_t expected_word = whole ? body_word(0) : -1;
      FuzzCheck(entry->score == expected_score && entry->progress_word == expected_word,
                "the words of the body, or -1 for a body that does not read");
    }

    menus::BuildSaveSlotList();
    const int32_t slots = menus::kSaveSlotList->count;
    FuzzCheck(slots >= 0 && slots <= static_cast<int32_t>(menus::kSaveSlotCapacity),
              "the ring keeps at most 100");
    int32_t shown = menus::StepSaveSlotBack(-1, kOut);
    for (int step = 0; step < 4; ++step) {
      FuzzCheck(shown == -1 || (shown >= 0 && shown < slots), "a step stays inside the ring");
      shown = step % 2 == 0 ? menus::StepSaveSlotForward(shown, kOut)
                            : menus::StepSaveSlotBack(shown, kOut);
    }
    const int32_t number = menus::GetSaveSlotNumber();
    FuzzCheck(slots == 0 || (number >= 0 && number < 100), "the slot number shown");
    menus::FreeSaveSlotList();
    FuzzCheck(vdk::system::MountedContentRoots().empty(), "every content is closed");
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every engine block is freed");
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SavedGameListWorld world;
  world.Run(data, size);
  return 0;
}
