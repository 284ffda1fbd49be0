// The save package's loader on a file of any bytes: the package is found and opened (or taken as
// opened), its header checked and its payload read. It loads exactly when the file holds the
// magic, a stored size within the capacity and that many bytes after the header; then the buffer
// holds them. A refused load leaves the buffer as it was; nothing is written past the buffer;
// the package is closed and every block freed; with the guest heap in checking mode
// (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/system/content.h>

#include "engine/game/game_api.h"
#include "frontend/menus/storage_records.h"
#include "frontend/services/save_content_api.h"
#include "script/input/controls_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace services = tavo::frontend::services;

constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kName = kScratch;
constexpr uint32_t kPath = kScratch + 0x200;
constexpr uint32_t kRecord = kScratch + 0x400;
constexpr uint32_t kGuardBefore = kScratch + 0x1000;
constexpr uint32_t kBuffer = kGuardBefore + 64;
constexpr uint32_t kMaxCapacity = 0x2000;
constexpr uint32_t kGuardEnd = kBuffer + kMaxCapacity + 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kBufferByte = 0x3C;

// A refused load is reported as a save error: no input polled, the game taken as paused already.
void NoPoll(uint32_t) {}
uint8_t AlreadyPaused() { return 1; }

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

class SaveLoadWorld {
 public:
  SaveLoadWorld() {
    FuzzCheck(guest_.memory().Commit(kScratch, 0x4000), "the scratch region");
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::script::input::kPollInput.kAddress,
                                     vdk::guest::HostFunction<&NoPoll>());
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::engine::game::kIsGamePaused.kAddress,
                                     vdk::guest::HostFunction<&AlreadyPaused>());
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    roots.user_data = top_.path() / "user";
    std::filesystem::create_directories(roots.game_data);
    std::filesystem::create_directories(roots.user_data);
    vdk::files::FileSystem::Get().Configure(roots);
    folder_ = top_.path() / "user/content/saves/SAVE0";
    std::filesystem::create_directories(folder_);
    tavo::frontend::menus::kStorageState->device_id = vdk::system::kSaveDeviceId;
    vdk::guest::WriteString(kName, "SAVE0", 16);
    services::BuildSaveContentPath(kPath, kName);
  }
  ~SaveLoadWorld() {
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
  }
  SaveLoadWorld(const SaveLoadWorld&) = delete;
  SaveLoadWorld& operator=(const SaveLoadWorld&) = delete;

  // Input: a flags byte (bit 0 the content check), the capacity (two bytes, big-endian, at most
  // 0x2000), then the file.
  void Run(const uint8_t* data, size_t size) {
    if (size < 3) return;
    const uint32_t check = data[0] & 1;
    const uint32_t capacity = (uint32_t{data[1]} << 8 | data[2]) % (kMaxCapacity + 1);
    const uint8_t* file = data + 3;
    const size_t length = size - 3;
    std::ofstream(folder_ / "SAVE0", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(length));
    uint8_t* const base = guest_.base();
    std::memset(base + kGuardBefore, kGuardByte, kGuardEnd - kGuardBefore);
    std::memset(base + kBuffer, kBufferByte, capacity);

    // Without the content check the caller opens the package, as the front end does.
    if (check == 0) OpenPackage();
    const bool loaded = services::LoadSaveGameContent(kBuffer, capacity, kPath, check);
    if (check == 0) {
      vdk::system::XamContentClose(services::kContentRootName,
                                   vdk::GuestPtr<vdk::files::XOverlapped>{0});
    }

    const uint32_t stored = length >= 8 ? BigEndian32(file + 4) : 0;
    const bool whole = length >= 8 && BigEndian32(file) == services::kSaveFileMagic &&
                       stored <= capacity && length - 8 >= stored;
    FuzzCheck(loaded == whole, "loaded exactly when the header and the payload are whole");
    const uint32_t errors = tavo::frontend::menus::kStorageState->save_error_bits;
    FuzzCheck(errors == (loaded ? 0u : uint32_t{tavo::frontend::menus::kSaveErrorReadFailed}),
              "a refused load is reported as a failed read, a load reports nothing");
    tavo::frontend::menus::kStorageState->save_error_bits = 0;
    if (loaded) {
      FuzzCheck(std::memcmp(base + kBuffer, file + 8, stored) == 0, "the payload is read");
      for (uint32_t i = stored; i < capacity; ++i)
        FuzzCheck(base[kBuffer + i] == kBufferByte, "nothing past the payload is written");
    } else {
      for (uint32_t i = 0; i < capacity; ++i)
        FuzzCheck(base[kBuffer + i] == kBufferByte, "a refused load leaves the buffer");
    }
    for (uint32_t a = kGuardBefore; a < kBuffer; ++a)
      FuzzCheck(base[a] == kGuardByte, "nothing written before the buffer");
    for (uint32_t a = kBuffer + capacity; a < kGuardEnd; ++a)
      FuzzCheck(base[a] == kGuardByte, "nothing written past the capacity");
    FuzzCheck(vdk::system::MountedContentRoots().empty(), "the package is closed");
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static void OpenPackage() {
    uint8_t* const record = vdk::guest::HostOf(kRecord);
    std::memset(record, 0, sizeof(vdk::system::XContentData));
    const vdk::GuestPtr<vdk::system::XContentData> content{kRecord};
    content->device_id = vdk::system::kSaveDeviceId;
    content->content_type = vdk::system::kContentTypeSavedGame;
    vdk::guest::WriteString(kRecord + offsetof(vdk::system::XContentData, file_name), "SAVE0",
                            vdk::system::kContentFileNameBytes);
    FuzzCheck(
        vdk::system::XamContentCreateEx(0, services::kContentRootName, content,
                                        vdk::system::kContentOpenExisting, {}, {}, 0, 0, {}) == 0,
        "the package opens");
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder top_{"tavo_fuzz_save_content_load_"};
  std::filesystem::path folder_;
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SaveLoadWorld world;
  world.Run(data, size);
  return 0;
}
