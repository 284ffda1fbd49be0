// The game-data file as game data or a mod may hold it: any bytes as slot 0's block at its place,
// checked and copied into the engine's globals. Whatever its counts and addresses, nothing may
// be written outside the globals, the blocks the heap watches and the saved-value table it asks
// for, which the run frees again.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "level_loader_fuzz_world.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/spatial/spatial_api.h"
#include "resource/level/level_load_api.h"
#include "sound/api/sound_api.h"

namespace {

uint32_t saved = 0;
uint32_t EngineAlloc(uint32_t size, uint32_t /*use_second*/) {
  tavo::fuzz::FuzzCheck(saved == 0, "one saved-value table a load");
  saved = vdk::heap::ProcessHeap()->AllocateZeroed(1, size == 0 ? 1 : size);
  return saved;
}
void IgnoreName(uint32_t /*name*/) {}

// The ground quads' set-up every applied load ends with does not read the file: its material is
// one block for the whole run, its meshes are left unmade and its view group copy and GPU
// buffers do nothing, so the saved-value table stays the one allocation of a load.
uint32_t quad_material = 0;
void MakeQuadMaterial(uint32_t out) {
  if (quad_material == 0) quad_material = vdk::heap::ProcessHeap()->AllocateZeroed(1, 392);
  vdk::guest::At<vdk::be_u32>(out) = quad_material;
}
uint32_t CopyNoViewGroup(int16_t /*group*/, uint32_t /*out*/) { return 1; }
void MakeNoMesh(uint32_t /*out*/, int16_t /*vertices*/, int16_t /*slots*/) {}
void AddNoPart(tavo::render::spatial::MeshPtr, tavo::render::spatial::U16Ptr, int16_t, int16_t,
               int16_t) {}
void SetNoPartMaterial(tavo::render::spatial::MeshPtr, int16_t, uint32_t) {}
void BuildNoBuffers(uint32_t /*mesh*/, uint32_t /*list*/) {}

class GameDataWorld {
 public:
  GameDataWorld() {
    uint8_t* const base = vdk::guest::Base();
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&EngineAlloc>());
    vdk::runtime::WriteFunctionTable(base, tavo::sound::api::kLoadSoundBankList.kAddress,
                                     vdk::guest::HostFunction<&IgnoreName>());
    vdk::runtime::WriteFunctionTable(base, tavo::render::geometry::kCreateMaterial.kAddress,
                                     vdk::guest::HostFunction<&MakeQuadMaterial>());
    vdk::runtime::WriteFunctionTable(base, tavo::render::core::kCopyRenderViewGroup.kAddress,
                                     vdk::guest::HostFunction<&CopyNoViewGroup>());
    vdk::runtime::WriteFunctionTable(base, tavo::render::spatial::kCreateDynamicMesh.kAddress,
                                     vdk::guest::HostFunction<&MakeNoMesh>());
    vdk::runtime::WriteFunctionTable(base, tavo::render::spatial::kAddKeyedListEntry.kAddress,
                                     vdk::guest::HostFunction<&AddNoPart>());
    vdk::runtime::WriteFunctionTable(base, tavo::render::spatial::kSetMeshPartMaterial.kAddress,
                                     vdk::guest::HostFunction<&SetNoPartMaterial>());
    vdk::runtime::WriteFunctionTable(
        base, tavo::render::resources::kBuildRenderResourcesFromList.kAddress,
        vdk::guest::HostFunction<&BuildNoBuffers>());
    // The version the inputs carry at +12, and no load notification.
    vdk::guest::At<vdk::be_u32>(0x8283E2F4) = 3;
    vdk::guest::At<vdk::be_u32>(0x8283E300 + 4) = 1;
  }
  void Run(const uint8_t* data, size_t size) {
    const uint32_t block = world_.Plant(0, data, size);
    if (block == 0) return;
    tavo::resource::level::ApplyGameData(block, block + static_cast<uint32_t>(size));
    if (saved != 0) {
      tavo::fuzz::FuzzCheck(vdk::heap::ProcessHeap()->Free(saved), "the saved-value table frees");
      saved = 0;
    }
    world_.Release(0);
  }

 private:
  tavo::fuzz::LevelLoaderFuzzWorld world_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GameDataWorld world;
  world.Run(data, size);
  return 0;
}
