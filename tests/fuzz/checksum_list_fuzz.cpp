// Checksum lists as the data set holds them: list files of any bytes (names, values, no end
// marker, a cut last entry), read at start-up and looked up by names taken from the input under
// each list choice. No walk may leave its list's block; the run frees every list and checks the
// heap.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "level_data_fuzz_world.h"
#include "resource/level/level_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace level = tavo::resource::level;

class ChecksumListWorld {
 public:
  ChecksumListWorld() : world_("tavo_checksum_list_fuzz_") {}

  void Run(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Lists 0 to 3: the input, its second half, the input again, nothing (a missing list).
    world_.Write("checksums0.lst", bytes);
    world_.Write("checksums1.lst", bytes.substr(size / 2));
    world_.Write("checksums2.lst", bytes);
    level::LoadChecksumLists();
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    tavo::fuzz::HeapChecks::AfterStep(heap);
    const char* roots[] = {"game:\\release", "game:\\demo", "game:\\review", "game:\\master"};
    // Keys: the input's first texts, cut at its zero bytes.
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
      const size_t end = bytes.find('\0', at);
      const std::string key = bytes.substr(at, end == std::string::npos ? 64 : end - at).substr(0, 200);
      for (const char* root : roots) {
        world_.SetRootPath(root);
        level::LookupFileChecksum(world_.Text(0, key));
      }
      if (end == std::string::npos) break;
      at = end + 1;
    }
    tavo::fuzz::HeapChecks::AfterStep(heap);
    for (uint32_t i = 0; i < level::kChecksumListCount; ++i) {
      const vdk::GuestPtr<level::ChecksumListSlot> slot = level::kChecksumLists + static_cast<int32_t>(i);
      FuzzCheck(slot->block == 0 || heap.IsLive(slot->block), "a list keeps only a live block");
      if (slot->block != 0) heap.Free(slot->block);
      slot->block = 0;
      slot->loaded = 0;
    }
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::LevelDataFuzzWorld world_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ChecksumListWorld world;
  world.Run(data, size);
  return 0;
}
