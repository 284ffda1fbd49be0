// Sector tables as a sector file or the level snapshot may hold them: a sector file of any bytes
// loaded for a sector of the input's choice (some past the tables), and a stream of any bytes
// parsed for a run of sectors from a checking-heap block of exactly its size. No read may leave
// its block, no write the sector tables; the run unloads the sector, frees every block and checks
// the heap.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "level_data_fuzz_world.h"
#include "resource/level/level_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace level = tavo::resource::level;
namespace helpers = tavo::engine::helpers;

class SectorFileWorld {
 public:
  SectorFileWorld() : world_("tavo_sector_file_fuzz_") {}

  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t sector_byte = byte();
    const uint32_t first = byte();
    const uint32_t count = byte() % 8;
    const std::string bytes(reinterpret_cast<const char*>(data + at), size - at);

    // The sector file.
    world_.Write("sec", bytes);
    const uint32_t sector = sector_byte;
    level::LoadSectorFile(world_.Text(0, "sec"), sector);
    const uint32_t slot = level::kFirstSectorKind + sector;
    if (sector >= level::kSectorCount) {
      FuzzCheck(slot >= helpers::kModuleSlots ||
                    helpers::kModuleBaseTable[static_cast<int32_t>(slot)] == 0,
                "a sector past the tables loads nothing");
    } else if (helpers::kModuleBaseTable[static_cast<int32_t>(slot)] != 0) {
      FuzzCheck(helpers::kModuleBaseTable[static_cast<int32_t>(slot)] ==
                    level::placement::SlotPlace(slot).base,
                "a sector file lies at its place");
    }
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    if (sector < level::kSectorCount) level::UnloadSector(sector);

    // The same bytes as a stream of sectors from first.
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    const uint32_t block = heap.Allocate(length);
    FuzzCheck(block != 0, "a block for the stream");
    for (uint32_t i = 0; i < length; ++i)
      vdk::guest::At<vdk::be_u8>(block + i) = static_cast<uint8_t>(bytes[i]);
    vdk::guest::StackLocal<vdk::be_u32> cursor;
    *cursor = block;
    const bool parsed = level::ParseSectorTables(cursor.ptr(), block + length, first, count);
    FuzzCheck(*cursor >= block && *cursor <= block + length, "the cursor stays in its block");
    FuzzCheck(parsed || *cursor == block, "a refused stream is not consumed");
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(heap.Free(block), "the stream's block is live");
    level::ClearObjectDataSlots(0, level::kSectorCount);

    for (uint32_t s = 0; s < helpers::kModuleSlots; ++s)
      FuzzCheck(helpers::kModuleBaseTable[static_cast<int32_t>(s)] == 0, "every slot is empty");
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::LevelDataFuzzWorld world_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SectorFileWorld world;
  world.Run(data, size);
  return 0;
}
