// The world of the image targets: guest memory with the game's registered functions, a bound
// guest thread, the process heap in checking mode behind an engine allocator standing in for the
// engine's channels, error reports taken by doubles that only count them, the console image's
// strings the readers use, and the utility drive over a folder of its own. After each run every
// block must be back, and no heap block written past its end.
#pragma once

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

#include "engine/memory/memory_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"

namespace tavo::fuzz {

namespace image_world {

inline uint32_t EngineAlloc(uint32_t size, uint32_t use_second) {
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  return use_second == 0 ? heap.AllocateZeroed(1, size) : heap.Allocate(size);
}
inline void EngineFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  FuzzCheck(vdk::heap::ProcessHeap()->Free(*block_ref), "the reader frees a live block");
  *block_ref = 0;
}
inline void RaiseError(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                       uint32_t) {}
inline void ClearError(uint32_t) {}

}  // namespace image_world

class ImageWorld {
 public:
  ImageWorld() {
    uint8_t* const base = guest_.base();
    namespace world = image_world;
    vdk::runtime::WriteFunctionTable(base, engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&world::EngineAlloc>());
    vdk::runtime::WriteFunctionTable(base, engine::memory::kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&world::EngineFree>());
    vdk::runtime::WriteFunctionTable(base, script::errors::kRaiseError.kAddress,
                                     vdk::guest::HostFunction<&world::RaiseError>());
    vdk::runtime::WriteFunctionTable(base, script::errors::kClearError.kAddress,
                                     vdk::guest::HostFunction<&world::ClearError>());
    const auto text = [](uint32_t address, const char* value) {
      vdk::guest::WriteString(address, value, 16);
    };
    text(0x82010240, "%s\\%s");
    text(0x8200545C, "%s");
    text(0x82005D78, "rb");
    text(0x820097A8, "wb");
    text(0x820A7432, "");
    text(0x820103A0, ".");
    text(0x82012138, "..");
    text(0x820166A0, "%s\\.");
    text(0x82016690, "FORM");
    text(0x82016688, "PACK");
    text(0x82016698, ".IDX");
    vdk::mem::Store64(base, 0x82016680, std::bit_cast<uint64_t>(2.2));
    FuzzCheck(guest_.memory().Commit(kScratch, kScratchSize), "the scratch region");
    vdk::files::DataRoots roots;
    roots.cache = top_.path() / "cache";
    std::filesystem::create_directories(roots.cache);
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == vdk::files::kStatusSuccess,
              "the utility drive");
  }
  ~ImageWorld() { vdk::files::FileSystem::Get().Configure({}); }
  ImageWorld(const ImageWorld&) = delete;
  ImageWorld& operator=(const ImageWorld&) = delete;

  // A guest text in the scratch region (slot n of 0x200 bytes).
  uint32_t Text(uint32_t slot, const std::string& value) const {
    const uint32_t address = kScratch + slot * 0x200;
    vdk::guest::WriteString(address, value, 0x200);
    return address;
  }
  // A zeroed 24-byte image record in the scratch region.
  resource::image::ImagePtr Record() const {
    const uint32_t address = kScratch + 0x7000;
    std::memset(vdk::guest::HostOf(address), 0, 24);
    return resource::image::ImagePtr(address);
  }
  // The bytes in a heap block of exactly their size (0 for an empty input).
  uint32_t InGuest(const uint8_t* data, size_t size) const {
    if (size == 0) return 0;
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(static_cast<uint32_t>(size));
    FuzzCheck(block != 0, "room for the input");
    std::memcpy(vdk::guest::HostOf(block), data, size);
    return block;
  }
  // The bytes as z:\<name>.
  void AsFile(const char* name, const uint8_t* data, size_t size) const {
    std::ofstream(top_.path() / "cache/utility" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  void CheckAfterRun() {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    FuzzCheck(heap.TakeReports().empty(), "no heap block written past its end or after its free");
    FuzzCheck(heap.Stats().live_blocks == 0, "every block and FILE freed");
    if (tavo::fuzz::WalkDue(runs_++, 256))
      tavo::fuzz::FuzzCheck(heap.Check().empty(), TAVO_FUZZ_HEAP_WALK "the heap is sound");
  }

 private:
  GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x8000;
  TempFolder top_{"tavo_fuzz_images_"};
  uint64_t runs_ = 0;
};

}  // namespace tavo::fuzz
