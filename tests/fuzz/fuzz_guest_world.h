// What the targets that run game code share: guest memory with the image region and the function
// table committed, a bound guest thread, the process heap in checking mode (its red zones catch a
// write past a block) and the game's registered functions in the function table. A target's world
// holds one as its first member, so that it is set up first and torn down last.
#pragma once

#include <cstdint>
#include <memory>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_quiet.h"
#include "fuzz_target.h"

namespace tavo::fuzz {

class GuestFuzzWorld {
 public:
  // heap_size_mb: the process heap's main arena, from kMainArenaBase; physical_size_mb: the
  // physical heap's, from kPhysicalArenaBase.
  explicit GuestFuzzWorld(uint32_t heap_size_mb = 16, uint32_t physical_size_mb = 1) {
    QuietLogs();
    memory_ = vdk::memory::GuestMemory::Create();
    FuzzCheck(memory_ != nullptr, "guest memory");
    FuzzCheck(memory_->Commit(vdk::image::kImageBase, vdk::image::kImageSize), "image range");
    FuzzCheck(memory_->Commit(vdk::image::kFunctionTableBase, vdk::image::kFunctionTableSize),
              "function table");
    thread_ = vdk::runtime::GuestThread::Create(*memory_);
    FuzzCheck(thread_ != nullptr, "guest thread");
    thread_->Bind();
    vdk::heap::ProcessHeapOptions heaps;
    heaps.heap_size_mb = heap_size_mb;
    heaps.physical_size_mb = physical_size_mb;
    heaps.checking = true;
    FuzzCheck(vdk::heap::InitProcessHeaps(*memory_, heaps), "checking heaps");
    for (const vdk::PPCFuncMapping& m : vdk::guest::Registry::Global().BuildMappings()) {
      if (m.host == nullptr) break;
      vdk::runtime::WriteFunctionTable(memory_->base(), static_cast<uint32_t>(m.guest), m.host);
    }
  }
  ~GuestFuzzWorld() {
    vdk::heap::ShutdownProcessHeaps();
    vdk::runtime::GuestThread::Unbind();
  }
  GuestFuzzWorld(const GuestFuzzWorld&) = delete;
  GuestFuzzWorld& operator=(const GuestFuzzWorld&) = delete;

  vdk::memory::GuestMemory& memory() const { return *memory_; }
  uint8_t* base() const { return memory_->base(); }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> memory_;
  std::unique_ptr<vdk::runtime::GuestThread> thread_;
};

}  // namespace tavo::fuzz
