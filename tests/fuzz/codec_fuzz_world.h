// The world of the file codec targets: guest memory with the game's registered functions in the
// function table, a bound guest thread, the process heap in checking mode (the C runtime's FILE
// records and, through an engine allocator standing in for the engine's channels, the bit
// files), and the utility drive over a folder of its own. Guard bytes around the codecs' globals
// catch a decoder writing past its window, tree, dictionary or block; the heap's red zones catch
// writes past a record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_quiet.h"
#include "script/codecs/codecs_api.h"

namespace tavo::fuzz {

namespace codec_world {

// The engine allocator for the codecs: the first channel zero-filled, both from the checking heap.
inline uint32_t EngineAlloc(uint32_t size, uint32_t use_second) {
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  return use_second == 0 ? heap.AllocateZeroed(1, size) : heap.Allocate(size);
}
inline void EngineFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  FuzzCheck(vdk::heap::ProcessHeap()->Free(*block_ref), "the codec frees a live block");
  *block_ref = 0;
}

// Spans next to the codecs' globals that nothing may write: [first, end).
struct Guard {
  uint32_t first;
  uint32_t end;
};
inline constexpr Guard kGuards[] = {
    {0x82CCFF00, 0x82CD0000},  // below the window
    {0x82CDD00C, 0x82CDD010},  // between the match tree and the dictionary
    {0x82CDD818, 0x82CDD820},  // between the dictionary's block and the block codec's state
    {0x82CDD831, 0x82CDD840},  // after the module number
    {0x82CDD841, 0x82CDDA00},  // after the saved-copy count
};
inline constexpr uint8_t kGuardByte = 0xA5;

}  // namespace codec_world

class CodecWorld {
 public:
  CodecWorld() {
    uint8_t* const base = guest_.base();
    vdk::runtime::WriteFunctionTable(base, engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&codec_world::EngineAlloc>());
    vdk::runtime::WriteFunctionTable(base, engine::memory::kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&codec_world::EngineFree>());
    for (const codec_world::Guard& guard : codec_world::kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        vdk::mem::Store8(base, a, codec_world::kGuardByte);
    }
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the paths' region");
    vdk::guest::WriteString(kInPath, "z:\\in.bin", 0x40);
    vdk::guest::WriteString(kOutPath, "z:\\out.bin", 0x40);
    vdk::files::DataRoots roots;
    roots.cache = top_.path() / "cache";
    std::filesystem::create_directories(roots.cache);
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == vdk::files::kStatusSuccess,
              "the utility drive");
    script::codecs::RegisterCodecModule();
  }
  ~CodecWorld() { vdk::files::FileSystem::Get().Configure({}); }
  CodecWorld(const CodecWorld&) = delete;
  CodecWorld& operator=(const CodecWorld&) = delete;

  // Unpacks the bytes with the method from z:\in.bin to z:\out.bin; returns the output's size.
  uintmax_t Unpack(const uint8_t* data, size_t size, uint32_t method) {
    std::ofstream(Host("in.bin"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzCheck(script::codecs::UnpackFile(kInPath, kOutPath, method) == 1, "both files open");
    CheckAfterRun();
    return std::filesystem::file_size(Host("out.bin"));
  }

 private:
  GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  // The two paths, in a region of their own.
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kInPath = kScratch;
  static constexpr uint32_t kOutPath = kScratch + 0x40;

  std::filesystem::path Host(const char* name) const {
    return top_.path() / "cache/utility" / name;
  }

  void CheckAfterRun() {
    uint8_t* const base = guest_.base();
    for (const codec_world::Guard& guard : codec_world::kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        FuzzCheck(vdk::mem::Load8(base, a) == codec_world::kGuardByte,
                  "no write next to the codecs' globals");
    }
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    FuzzCheck(heap.TakeReports().empty(), "no heap block written past its end or after its free");
    FuzzCheck(heap.Stats().live_blocks == 0, "every record and FILE freed");
    if (tavo::fuzz::WalkDue(runs_++, 256))
      tavo::fuzz::FuzzCheck(heap.Check().empty(), TAVO_FUZZ_HEAP_WALK "the heap is sound");
  }

  TempFolder top_{"tavo_fuzz_codecs_"};
  uint32_t runs_ = 0;
};

}  // namespace tavo::fuzz
