// The index data region loader on any file: it reads at most the region's bytes into the region
// and nothing next to it, reports success only for a file that filled the whole region, leaves
// the region pointers alone, refuses a region past 3, and closes the file (every FILE record
// freed), with the guest heap in checking mode (fuzz_heap_checks.h).
//   Input: byte 0 the region (0..7), byte 1 bit 0 set: the rest of the input repeated up to the
//   region's size plus byte 2, else the rest of the input as it is.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "render/resources/device_objects_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace resources = tavo::render::resources;

constexpr uint32_t kPoolsEnabled = 0x829A3E90;
constexpr uint32_t kPath = 0x82B824A0;
constexpr uint32_t kReadMode = 0x82005D78;
constexpr uint32_t kGuardBytes = 16;
constexpr uint8_t kGuardByte = 0xA5;

class IndexRegionWorld {
 public:
  IndexRegionWorld() {
    vdk::files::DataRoots roots;
    roots.user_data = top_.path() / "user";
    std::filesystem::create_directories(roots.user_data / "save");
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().mapper()->MountContent(
                  "save", roots.user_data / "save", false) == vdk::files::kStatusSuccess,
              "the save drive");
    vdk::guest::WriteString(kReadMode, "rb", 4);
    vdk::guest::WriteString(kPath, "save:\\region.bin", 32);
    vdk::mem::Store32(guest_.base(), kPoolsEnabled, 1);
    resources::InitIndexBufferPools();
    FuzzCheck(resources::IndexDataRegionStart(0) != resources::IndexDataRegionStart(1) &&
                  resources::IndexDataRegionStart(0) != 0,
              "the data pool");
    pool_end_ = resources::IndexDataRegionStart(3) + resources::kIndexDataRegionSizes[3];
    baseline_live_ = vdk::heap::ProcessHeap()->Stats().live_blocks;
  }
  ~IndexRegionWorld() { vdk::files::FileSystem::Get().Configure({}); }
  IndexRegionWorld(const IndexRegionWorld&) = delete;
  IndexRegionWorld& operator=(const IndexRegionWorld&) = delete;

  void Load(const uint8_t* data, size_t size) {
    const uint32_t region = size > 0 ? data[0] & 7u : 0;
    const bool tile = size > 1 && (data[1] & 1) != 0;
    const uint32_t extra = size > 2 ? data[2] : 0;
    const uint8_t* payload = data + (size < 3 ? size : 3);
    const size_t payload_size = size < 3 ? 0 : size - 3;
    const uint32_t region_bytes =
        region < 4 ? resources::kIndexDataRegionSizes[region] : 0;
    std::string file(reinterpret_cast<const char*>(payload), payload_size);
    if (tile && payload_size > 0) {
      const size_t target = size_t{region_bytes} + extra;
      while (file.size() < target) file.append(file, 0, target - file.size());
    }
    std::ofstream(top_.path() / "user/save/region.bin", std::ios::binary | std::ios::trunc)
        .write(file.data(), static_cast<std::streamsize>(file.size()));

    uint32_t cursors[4];
    for (uint32_t r = 0; r < 4; ++r) {
      resources::ResetIndexDataRegion(r);
      cursors[r] = resources::IndexDataRegionStart(r);
    }
    const uint32_t start = region < 4 ? resources::IndexDataRegionStart(region) : 0;
    const uint32_t end = start + region_bytes;
    if (region < 4) {
      for (uint32_t k = 0; k < kGuardBytes; ++k) {
        if (start >= resources::IndexDataRegionStart(0) + kGuardBytes)
          vdk::mem::Store8(guest_.base(), start - 1 - k, kGuardByte);
        if (end + kGuardBytes <= pool_end_) vdk::mem::Store8(guest_.base(), end + k, kGuardByte);
      }
    }

    const uint32_t loaded = resources::LoadIndexDataRegion(kPath, region);
    const bool whole = region < 4 && file.size() >= region_bytes;
    FuzzCheck(loaded == (whole ? 1u : 0u), "success only for a whole region");
    if (region < 4) {
      for (uint32_t k = 0; k < kGuardBytes; ++k) {
        if (start >= resources::IndexDataRegionStart(0) + kGuardBytes)
          FuzzCheck(vdk::mem::Load8(guest_.base(), start - 1 - k) == kGuardByte,
                    "nothing written before the region");
        if (end + kGuardBytes <= pool_end_)
          FuzzCheck(vdk::mem::Load8(guest_.base(), end + k) == kGuardByte,
                    "nothing written past the region");
      }
      if (!file.empty())
        FuzzCheck(vdk::mem::Load8(guest_.base(), start) == static_cast<uint8_t>(file[0]),
                  "the file's first byte at the region's start");
    }
    for (uint32_t r = 0; r < 4; ++r)
      FuzzCheck(resources::AllocIndexData(0, r) == cursors[r], "the region pointers unchanged (an allocation still starts the region)");
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == baseline_live_, "every FILE record freed");
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_{16, 8};  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder top_{"tavo_fuzz_index_region_"};
  tavo::fuzz::HeapChecks heap_checks_;
  uint32_t pool_end_ = 0;
  uint64_t baseline_live_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IndexRegionWorld world;
  world.Load(data, size);
  return 0;
}
