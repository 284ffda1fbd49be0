// The texture loaders on any file that is no DDS file (those are dds_loader's): a TGA, BMP, PNG or
// JPEG file image goes through the game's image decoder into a one-level texture. The first byte
// chooses the launch line's TGA expansion option, the rest is the file, loaded twice: from a
// checking-heap block of exactly its size, and by its path on the utility drive. Both loads give
// the same answer; a texture exactly on success, of one level whose size is in the texture
// bounds; after its release no block is left behind and no red zone is touched in either heap.
// (A load that finds no room answers so: the two loads are compared only when both found room.)
#include <cstddef>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_files.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_heap_checks.h"
#include "image_fuzz_world.h"

namespace {

namespace gfx = vdk::graphics;
using tavo::fuzz::FuzzCheck;

constexpr uint32_t kCommandLine = 0x82CA7780;
uint32_t LaunchCommandLine() {
  return kCommandLine;
}

// What a load gave: its status and the texture's level 0 size (0 x 0 without one).
struct Loaded {
  uint32_t status = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// One load's result is checked, described and released.
Loaded Take(uint32_t status, uint32_t texture) {
  FuzzCheck((status == 0) == (texture != 0), "a texture exactly on success");
  Loaded loaded{status, 0, 0};
  if (texture == 0) return loaded;
  FuzzCheck(gfx::GetLevelCount(texture) == 1, "a decoded file makes one level");
  vdk::guest::StackLocal<gfx::SurfaceDescription> desc;
  FuzzCheck(gfx::GetLevelDesc(texture, 0, desc.address()) == 0, "level 0 described");
  loaded.width = desc->width;
  loaded.height = desc->height;
  FuzzCheck(loaded.width >= 1 && loaded.width <= gfx::kMaxTextureSize && loaded.height >= 1 &&
                loaded.height <= gfx::kMaxTextureSize,
            "a texture size in the bounds");
  FuzzCheck(gfx::Release(texture) == 0, "released");
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::ImageWorld world;
  static tavo::fuzz::HeapChecks physical_checks;
  static const bool ready = [] {
    vdk::runtime::WriteFunctionTable(vdk::guest::Base(), 0x828067B8,
                                     vdk::guest::HostFunction<&LaunchCommandLine>());
    vdk::guest::WriteString(0x8201666C, "-expandtga", 16);
    return true;
  }();
  (void)ready;
  const bool option = size > 0 && (data[0] & 1) != 0;
  vdk::guest::WriteString(kCommandLine, option ? "game -expandtga" : "game", 32);
  if (size > 0) ++data, --size;
  // A DDS file takes the other path.
  if (size >= 4 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ') return 0;

  const uint64_t physical_live = vdk::heap::PhysicalHeap()->Stats().live_blocks;
  Loaded from_memory;
  {
    vdk::guest::StackLocal<vdk::be_u32> out;
    const uint32_t input = world.InGuest(data, size);
    const uint32_t status =
        gfx::CreateTextureFromFileInMemory(0, input, static_cast<uint32_t>(size), out.address());
    from_memory = Take(status, *out);
    if (input != 0) vdk::heap::ProcessHeap()->Free(input);
  }
  Loaded from_file;
  {
    world.AsFile("tf", data, size);
    vdk::guest::StackLocal<vdk::be_u32> out;
    const uint32_t status = gfx::CreateTextureFromFile(0, world.Text(0, "z:\\tf"), out.address());
    from_file = Take(status, *out);
  }
  // Out of memory is an answer of its own: the first load's texture may still be held in the
  // checking heap's quarantine when the second one asks for the room.
  const bool room = from_memory.status != gfx::status::kOutOfMemory &&
                    from_file.status != gfx::status::kOutOfMemory;
  FuzzCheck(
      !room || (from_memory.status == from_file.status && from_memory.width == from_file.width &&
                from_memory.height == from_file.height),
      "the file by its path loads as the same bytes in memory");
  FuzzCheck(vdk::heap::PhysicalHeap()->Stats().live_blocks == physical_live,
            "every texture's memory goes back");
  world.CheckAfterRun();
  physical_checks.AfterRun(*vdk::heap::PhysicalHeap());
  return 0;
}
