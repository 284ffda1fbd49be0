// The level snapshot as level data or a mod may hold it: any bytes as the snapshot's block at its
// place, replayed under any of the four level-file flag pairs and both channel modes, then the
// sector tables of sectors 1 to 4 read from where the stream says. Whatever the counts and
// addresses, nothing may be written outside the globals, the level's channels and the blocks the
// heap watches.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>

#include "level_loader_fuzz_world.h"
#include "render/core/core_api.h"
#include "resource/level/level_api.h"
#include "resource/level/level_load_api.h"

namespace {

void IgnoreWord(uint32_t /*word*/) {}

class SnapshotWorld {
 public:
  SnapshotWorld() {
    vdk::runtime::WriteFunctionTable(vdk::guest::Base(), tavo::render::core::kRendererStubB.kAddress,
                                     vdk::guest::HostFunction<&IgnoreWord>());
  }
  void Run(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const uint8_t flags = data[0];
    const uint32_t block = world_.Plant(1, data + 1, size - 1);
    if (block == 0) return;
    namespace level = tavo::resource::level;
    const level::SnapshotLoad load{block, block + static_cast<uint32_t>(size - 1), (flags & 1) != 0,
                                   (flags & 2) != 0, (flags & 4) != 0 ? 2u : 1u};
    const uint32_t sectors = level::ReplaySnapshot(load);
    if (sectors != 0) {
      tavo::fuzz::FuzzCheck(sectors >= load.block && sectors <= load.end, "the sector tables lie in the block");
      vdk::guest::StackLocal<vdk::be_u32> cursor;
      *cursor = sectors;
      level::ParseSectorTables(vdk::GuestPtr<vdk::be_u32>(cursor.address()), load.end, 1, 4);
    }
    world_.Release(1);
  }

 private:
  tavo::fuzz::LevelLoaderFuzzWorld world_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SnapshotWorld world;
  world.Run(data, size);
  return 0;
}
