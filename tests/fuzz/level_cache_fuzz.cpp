// The level's render cache files with their marks: a pool image of any size and a mark table of
// any bytes, read by the level set-up (in or out of the build mode) and written back by the
// tear-down. A pool image of another size than its region is never read; the marks stay inside
// their block; nothing is written next to the level's words; every block is freed; with the guest
// heap in checking mode (fuzz_heap_checks.h).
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

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "render/core/core_api.h"
#include "render/resources/part_geometry_api.h"
#include "resource/level/placement_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace core = tavo::render::core;
namespace placement = tavo::resource::level::placement;

// The level-data loader's table of level entries (0x82B385A0, 40 bytes: the resources, their
// count, the data list, the marks, two words of registered objects, the flags) after a guard
// span; the build mode word; the level name; the data path and the resources in a region of
// their own.
constexpr uint32_t kWords = 0x82B385A0;
constexpr uint32_t kBuildMode = 0x829A3E94;
constexpr uint32_t kLevelName = 0x82C06221;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kDataPath = kScratch;
constexpr uint32_t kArrays = kScratch + 0x100;
constexpr uint32_t kResources = kScratch + 0x1000;
constexpr uint32_t kMaxResources = 32;
constexpr uint32_t kRegion = 0xC3D00000;
constexpr uint32_t kRegionSize = 0x200000;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kRegionByte = 0x3C;
struct Guard {
  uint32_t first, end;
};
// The words before the table that no global uses (the scene drawing flag ends at kWords - 0x24);
// the words after it are the scene passes' own globals.
constexpr Guard kGuards[] = {{kWords - 0x24, kWords}};

uint32_t DataPath() { return kDataPath; }
void PushPhase(uint32_t) {}
void NoStep() {}
uint8_t Phase2Enabled() { return 1; }
void Build(uint32_t, uint32_t) {}

class LevelCacheWorld {
 public:
  LevelCacheWorld() {
    uint8_t* const base = guest_.base();
    FuzzCheck(guest_.memory().Commit(kScratch, 0x4000), "the resources' region");
    vdk::heap::GuestHeap& physical = *vdk::heap::PhysicalHeap();
    FuzzCheck(placement::ReservePhysicalSpan(physical), "the pools' span");
    FuzzCheck(physical.AllocateAt(placement::kIndexDataPool.base, placement::kIndexDataPoolBytes) ==
                  placement::kIndexDataPool.base,
              "the index data pool at its place");
    namespace rt = vdk::runtime;
    rt::WriteFunctionTable(base, tavo::frontend::movie::kGetDataPathBuffer.kAddress,
                           vdk::guest::HostFunction<&DataPath>());
    tavo::fuzz::BindEngineAllocator(base);
    rt::WriteFunctionTable(base, tavo::engine::game::kPushPhaseForResource.kAddress,
                           vdk::guest::HostFunction<&PushPhase>());
    rt::WriteFunctionTable(base, tavo::engine::game::kPopMemoryPhase.kAddress,
                           vdk::guest::HostFunction<&NoStep>());
    rt::WriteFunctionTable(base, tavo::engine::game::kEnterMemoryPhase1.kAddress,
                           vdk::guest::HostFunction<&NoStep>());
    rt::WriteFunctionTable(base, tavo::engine::game::kEnterMemoryPhase2.kAddress,
                           vdk::guest::HostFunction<&NoStep>());
    rt::WriteFunctionTable(base, tavo::engine::game::kGetLoadingControlByte.kAddress,
                           vdk::guest::HostFunction<&Phase2Enabled>());
    rt::WriteFunctionTable(base, tavo::render::resources::kBuildRenderResourcesFromList.kAddress,
                           vdk::guest::HostFunction<&Build>());
    vdk::guest::WriteString(kDataPath, "cache:\\", 0x40);
    vdk::guest::WriteString(kLevelName, "town", 0x40);
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        vdk::mem::Store8(base, a, kGuardByte);
    }
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    roots.cache = top_.path() / "cache";
    std::filesystem::create_directories(roots.game_data);
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == 0, "the utility drive");
    folder_ = top_.path() / "cache/utility/levels/town";
    std::filesystem::create_directories(folder_);
  }
  ~LevelCacheWorld() { vdk::files::FileSystem::Get().Configure({}); }
  LevelCacheWorld(const LevelCacheWorld&) = delete;
  LevelCacheWorld& operator=(const LevelCacheWorld&) = delete;

  // Input: a flags byte (bit 0 the build mode, bit 1 a pool image of its region's size), the
  // resource count, the pool image's length (two bytes, in 64-byte steps), then the mark table.
  void Run(const uint8_t* data, size_t size) {
    if (size < 4) return;
    const bool build_mode = (data[0] & 1) != 0;
    const bool whole_image = (data[0] & 2) != 0;
    const uint32_t count = data[1] % (kMaxResources + 1);
    const uint32_t length = whole_image ? kRegionSize : (data[2] << 8 | data[3]) * 64u;
    WriteFile("town.rpc", std::string(length, static_cast<char>(0x77)));
    WriteFile("town.mrk", std::string(reinterpret_cast<const char*>(data + 4), size - 4));
    PlantLevel(count, build_mode);
    uint8_t* const base = guest_.base();
    std::memset(base + kRegion, kRegionByte, 64);
    std::memset(base + kRegion + kRegionSize - 64, kRegionByte, 64);

    core::kSetUpLevelRenderData();

    const bool read = length == kRegionSize;
    FuzzCheck(read == (vdk::mem::Load8(base, kRegion) == 0x77),
              "the pool image is read exactly when its size is its region's");
    const uint32_t marks = Word(kWords + 12);
    // An empty resource list has nothing to mark and so no mark block.
    FuzzCheck((marks != 0) == (count != 0), "marks exactly for listed resources");
    HeapChecks();
    core::kTearDownLevelRenderData();
    FuzzCheck(Word(kWords + 12) == 0, "the marks are freed");
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        FuzzCheck(vdk::mem::Load8(base, a) == kGuardByte, "no write next to the level's words");
    }
    if (build_mode) {
      FuzzCheck(std::filesystem::file_size(folder_ / "town.rpc") == kRegionSize,
                "the build mode writes the whole region");
    }
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every engine block freed");
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_{16, 112};  // first: set up before and torn down after the rest

  static uint32_t Word(uint32_t address) { return vdk::mem::Load32(vdk::guest::Base(), address); }

  void WriteFile(const char* name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void PlantLevel(uint32_t count, bool build_mode) {
    uint8_t* const base = guest_.base();
    vdk::mem::Store32(base, kWords + 0, kArrays);
    vdk::mem::Store32(base, kWords + 4, count);
    vdk::mem::Store32(base, kWords + 8, kArrays + 0x100);
    vdk::mem::Store32(base, kWords + 12, 0);
    vdk::mem::Store32(base, kWords + 24, kArrays + 0x200);
    vdk::mem::Store32(base, kBuildMode, build_mode ? 1 : 0);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t resource = kResources + 0x60 * i;
      vdk::mem::Store32(base, kArrays + 4 * i, resource);
      vdk::mem::Store32(base, kArrays + 0x100 + 4 * i, i);
      vdk::mem::Store8(base, kArrays + 0x200 + i, static_cast<uint8_t>(i & 1));
      vdk::mem::Store16(base, resource + 38, 0);
    }
  }
  void HeapChecks() { tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap()); }

  tavo::fuzz::TempFolder top_{"tavo_fuzz_level_cache_"};
  std::filesystem::path folder_;
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LevelCacheWorld world;
  world.Run(data, size);
  return 0;
}
