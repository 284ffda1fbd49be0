// The level render settings reader on any file, by name and as a stream whose version the
// caller read: it ends, keeps its name list within its bound and sorted without regard to case,
// finds every name it stored, writes nothing next to its globals and the screen object, closes
// what it opened and frees every name, with the guest heap in checking mode (fuzz_heap_checks.h).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/transform/lighting/lighting_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_quiet.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace lighting = tavo::engine::transform::lighting;

// The reader's globals and what it writes: the renderer's three floats (0x82B7D000), the screen
// object's cell (0x82B7D100) and the name list (0x82B7E040, 8 bytes); the screen object in a
// region of its own. Guard bytes fill the spans around them.
constexpr uint32_t kScreen = 0x38001000;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kPath = kScratch;
constexpr uint32_t kMode = kScratch + 0x40;
constexpr uint32_t kFormat = kScratch + 0x50;
constexpr uint32_t kVersion = kScratch + 0x60;
struct Guard {
  uint32_t first, end;
};
constexpr Guard kGuards[] = {
    {0x82B7CF00, 0x82B7D000},      {0x82B7D00C, 0x82B7D100}, {0x82B7D104, 0x82B7D200},
    {0x82B7DF00, 0x82B7E040},      {0x82B7E048, 0x82B7E100}, {kScreen - 0x40, kScreen},
    {kScreen + 8, kScreen + 0x80},
};
constexpr uint8_t kGuardByte = 0xA5;

class SettingsWorld {
 public:
  SettingsWorld() {
    FuzzCheck(guest_.memory().Commit(kScratch, 0x2000), "the paths' and screen object's region");
    uint8_t* const base = guest_.base();
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        vdk::mem::Store8(base, a, kGuardByte);
    }
    vdk::mem::Store32(base, 0x82B7D100, kScreen);
    vdk::guest::WriteString(kPath, "game:\\level.txt", 0x40);
    vdk::guest::WriteString(kMode, "r", 0x10);
    vdk::guest::WriteString(kFormat, "%d", 0x10);
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    std::filesystem::create_directories(roots.game_data);
    vdk::files::FileSystem::Get().Configure(roots);
  }
  ~SettingsWorld() { vdk::files::FileSystem::Get().Configure({}); }
  SettingsWorld(const SettingsWorld&) = delete;
  SettingsWorld& operator=(const SettingsWorld&) = delete;

  void Read(const uint8_t* data, size_t size) {
    std::ofstream(top_.path() / "game/level.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (size > 0 && (data[0] & 1) != 0) {
      // As the level loader does: it opens the file and reads the version first.
      const uint32_t stream = vdk::files::Fopen(kPath, kMode);
      FuzzCheck(stream != 0, "the file opens");
      vdk::files::Fscanf(stream, kFormat, {kVersion});
      lighting::LoadLevelRenderSettings(0, stream);
      FuzzCheck(vdk::files::Fclose(stream) == 0, "a stream passed in is left open");
    } else {
      lighting::LoadLevelRenderSettings(kPath, 0);
    }
    CheckList();
    lighting::FreeLevelTextureNames();
    CheckAfterRun();
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  static uint32_t Word(uint32_t address) { return vdk::mem::Load32(vdk::guest::Base(), address); }

  // The list: within its bound, each name a string shorter than a line, sorted, and found.
  void CheckList() {
    const auto count = static_cast<int32_t>(Word(lighting::kLevelTextureNames.address()));
    const uint32_t names = Word(lighting::kLevelTextureNames.address() + 4);
    FuzzCheck(count >= 0 && count <= lighting::kMaxLevelTextureNames, "the count is bounded");
    FuzzCheck(count == 0 || names != 0, "a list with names has its array");
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t entry = names + 4 * static_cast<uint32_t>(i);
      const uint32_t name = Word(entry);
      FuzzCheck(vdk::crt::Strnlen(name, 257) < 256, "a name is shorter than a line");
      if (i > 0) {
        FuzzCheck(lighting::CompareNameEntriesNoCase(entry - 4, entry) <= 0, "sorted");
      }
      if (i < 64) {
        FuzzCheck(lighting::IsLevelTextureNameListed(name) == 1, "every name is found");
      }
    }
  }

  void CheckAfterRun() {
    uint8_t* const base = guest_.base();
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        FuzzCheck(vdk::mem::Load8(base, a) == kGuardByte, "no write next to the reader's globals");
    }
    FuzzCheck(Word(lighting::kLevelTextureNames.address()) == 0 &&
                  Word(lighting::kLevelTextureNames.address() + 4) == 0,
              "the list is empty after it is freed");
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every name and FILE record freed");
  }

  tavo::fuzz::TempFolder top_{"tavo_fuzz_level_settings_"};
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SettingsWorld world;
  world.Read(data, size);
  return 0;
}
