// The loading screen's image sets on any files: a set number of any value and the set's picture,
// the background and the bar of any bytes (DDS or the game's image formats). A set past the five
// changes nothing; the loader writes nothing next to the loading screen's state; a missing picture
// reaches the fatal error screen and leaves the vertices alone; every texture and block is freed,
// with the guest heap in checking mode (fuzz_heap_checks.h).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "render/core/core_api.h"

namespace {

using tavo::fuzz::FuzzCheck;

// The loading screen's state (0x82B88050, 172 bytes) between guard spans.
constexpr uint32_t kState = 0x82B88050;
constexpr uint32_t kStateEnd = kState + 172;
constexpr uint32_t kImage = kState + 160;
constexpr uint8_t kGuardByte = 0xA5;
struct Guard {
  uint32_t first, end;
};
constexpr Guard kGuards[] = {{kState - 0x10, kState}, {kStateEnd, kStateEnd + 0x40}};

int g_fatal = 0;
uint32_t CopyDataRoot(uint32_t buffer) {
  vdk::guest::WriteString(buffer, "game:", 16);
  return buffer;
}
void Fatal(uint32_t) { ++g_fatal; }

class LoadingScreenWorld {
 public:
  LoadingScreenWorld() {
    uint8_t* const base = guest_.base();
    namespace rt = vdk::runtime;
    rt::WriteFunctionTable(base, tavo::frontend::movie::kCopyDataRootPath.kAddress,
                           vdk::guest::HostFunction<&CopyDataRoot>());
    rt::WriteFunctionTable(base, tavo::engine::game::kShowFatalFileError.kAddress,
                           vdk::guest::HostFunction<&Fatal>());
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    std::filesystem::create_directories(roots.game_data / "loading");
    vdk::files::FileSystem::Get().Configure(roots);
  }
  ~LoadingScreenWorld() { vdk::files::FileSystem::Get().Configure({}); }
  LoadingScreenWorld(const LoadingScreenWorld&) = delete;
  LoadingScreenWorld& operator=(const LoadingScreenWorld&) = delete;

  // Input: the set number, two lengths (the picture's and the background's, one byte each in
  // 16-byte steps), then the files: picture, background, bar (the rest).
  void Run(const uint8_t* data, size_t size) {
    if (size < 3) return;
    const uint32_t set = data[0] < 0xF0 ? data[0] % 6 : data[0];
    size_t at = 3;
    const size_t picture = Take(size, at, data[1] * 16u);
    const size_t background = Take(size, at, data[2] * 16u);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path folder = top_.path() / "game/loading";
    for (uint32_t n = 0; n < 5; ++n)
      Write(folder / ("image" + std::to_string(n) + ".dds"), bytes.substr(3, picture));
    Write(folder / "background.dds", bytes.substr(3 + picture, background));
    Write(folder / "bar.dds", bytes.substr(at));
    uint8_t* const base = guest_.base();
    for (uint32_t a = kState; a < kStateEnd; ++a)
      vdk::mem::Store8(base, a, 0);
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        vdk::mem::Store8(base, a, kGuardByte);
    }
    g_fatal = 0;

    tavo::render::core::LoadLoadingScreenImageSet(set);

    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        FuzzCheck(vdk::mem::Load8(base, a) == kGuardByte, "no write next to the loading state");
    }
    const uint32_t image = Word(kImage);
    if (set >= 5) {
      for (uint32_t a = kState; a < kStateEnd; ++a)
        FuzzCheck(vdk::mem::Load8(base, a) == 0, "a set past the five changes nothing");
    } else {
      FuzzCheck((image == 0) == (g_fatal == 1), "a missing picture reaches the fatal screen");
      FuzzCheck(Word(kState + 16) == (image == 0 ? 0u : 0xFFFFFFFFu),
                "the vertices are filled exactly when the picture loaded");
    }
    for (uint32_t word = kImage; word < kStateEnd; word += 4) {
      const uint32_t texture = Word(word);
      if (texture != 0) FuzzCheck(vdk::graphics::Release(texture) == 0, "one reference each");
    }
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == live_before_, "every texture and block freed");
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_{16, 64};  // first: set up before and torn down after the rest

  static uint32_t Word(uint32_t address) { return vdk::mem::Load32(vdk::guest::Base(), address); }
  static size_t Take(size_t size, size_t& at, size_t want) {
    const size_t n = want < size - at ? want : size - at;
    at += n;
    return n;
  }
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  tavo::fuzz::TempFolder top_{"tavo_fuzz_loading_screen_"};
  tavo::fuzz::HeapChecks heap_checks_;
  uint32_t live_before_ = vdk::heap::ProcessHeap()->Stats().live_blocks;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LoadingScreenWorld world;
  world.Run(data, size);
  return 0;
}
