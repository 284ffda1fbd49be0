// The XGI service's parameter blocks and enumeration buffers from random guest memory. Each step
// fills a heap block with input bytes and sends it as one message (or enumerates a handle, crosses
// a frame boundary, cancels): the pointers the layer writes through name heap blocks as large as
// the request claims, or nothing, or memory that is not there; counts, sizes and every other word
// are the input's. The checking heap's red zones catch any write past what was claimed.
#include <cstdint>
#include <vector>

#include <memory>

#include <vdk/ppc/image.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "fuzz_heap_checks.h"
#include "fuzz_input.h"
#include "fuzz_quiet.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;
using vdk::be_u32;
using vdk::GuestPtr;
namespace sys = vdk::system;

constexpr uint32_t kMissing = 0x7FFF0000;  // never committed
constexpr uint32_t kMessages[] = {0x000B0006, 0x000B0007, 0x000B0008, 0x000B0010, 0x000B0011,
                                  0x000B0012, 0x000B0013, 0x000B0014, 0x000B0015, 0x000B0021,
                                  0x000B0025, 0x000B0026, 0x000B0099};

// Guest memory, a bound guest thread and the process heap in checking mode.
struct World {
  std::unique_ptr<vdk::memory::GuestMemory> memory;
  std::unique_ptr<vdk::runtime::GuestThread> thread;
  tavo::fuzz::HeapChecks checks;

  World() {
    tavo::fuzz::QuietLogs();
    memory = vdk::memory::GuestMemory::Create();
    FuzzCheck(memory != nullptr, "guest memory");
    FuzzCheck(memory->Commit(vdk::image::kImageBase, vdk::image::kImageSize), "image range");
    thread = vdk::runtime::GuestThread::Create(*memory);
    FuzzCheck(thread != nullptr, "guest thread");
    thread->Bind();
    vdk::heap::ProcessHeapOptions heaps;
    heaps.heap_size_mb = 16;
    heaps.physical_size_mb = 1;
    heaps.checking = true;
    FuzzCheck(vdk::heap::InitProcessHeaps(*memory, heaps), "checking heaps");
  }
  ~World() {
    vdk::heap::ShutdownProcessHeaps();
    vdk::runtime::GuestThread::Unbind();
  }
};

class Run {
 public:
  explicit Run(FuzzInput& in) : in_(in) {}
  ~Run() {
    sys::AdvanceSystemFrame();  // nothing queued may outlive the blocks it names
    for (uint32_t handle : handles_)
      vdk::kernel::HandleTable::Get().Close(handle);
    for (uint32_t block : blocks_)
      vdk::heap::ProcessHeap()->Free(block);
  }

  // A heap block of size bytes filled with input.
  uint32_t Block(uint32_t size) {
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size == 0 ? 1 : size);
    FuzzCheck(block != 0, "heap block");
    blocks_.push_back(block);
    for (uint32_t i = 0; i < size; ++i)
      GuestPtr<uint8_t>(block + i).get()[0] = in_.Byte();
    return block;
  }
  // Where a write of size bytes may go: a block of that size, nothing, or missing memory.
  uint32_t Target(uint32_t size) {
    switch (in_.Byte() % 4) {
      case 0: return 0;
      case 1: return kMissing;
      default: return Block(size);
    }
  }
  void Word(uint32_t address, uint32_t value) { *GuestPtr<be_u32>(address) = value; }
  uint32_t Overlapped() {
    const uint8_t kind = in_.Byte() % 4;
    if (kind == 0) return 0;
    if (kind == 1) return Block(28) + 2;  // misaligned: refused
    const uint32_t block = Block(28);
    Word(block + 12, 0);  // no event: completes at a boundary
    return block;
  }
  // A session handle and its reference, kept for the run.
  uint32_t Session() {
    const uint32_t out = Block(4);
    if (sys::XamSessionCreateHandle(GuestPtr<be_u32>(out)) != 0) return 0;
    handles_.push_back(*GuestPtr<be_u32>(out));
    if (sys::XamSessionRefObjByHandle(handles_.back(), GuestPtr<be_u32>(out)) != 0) return 0;
    handles_.push_back(*GuestPtr<be_u32>(out));
    return handles_.back();
  }

  void Message() {
    const uint32_t message = kMessages[in_.Byte() % std::size(kMessages)];
    const uint32_t size = in_.Byte() % 40;
    const uint32_t block = Block(size < 4 ? 4 : size);
    const bool session_message = (message >= 0x000B0010 && message <= 0x000B0015) ||
                                 message == 0x000B0025 || message == 0x000B0026;
    if (session_message && (in_.Byte() & 1) && !sessions_.empty()) {
      Word(block, sessions_[in_.Byte() % sessions_.size()]);
    }
    // The fields the layer writes through get honest targets.
    if (message == 0x000B0010 && size >= 28) {
      Word(block + 20, Target(8));
      Word(block + 24, Target(60));
    } else if (message == 0x000B0021 && size >= 28) {
      // Results only where the size word tells their true size.
      if (in_.Byte() & 1) {
        const uint32_t claimed = in_.Byte() * 8u;
        const uint32_t size_word = Block(4);
        Word(size_word, claimed);
        Word(block + 20, size_word);
        Word(block + 24, (in_.Byte() & 1) ? Block(claimed) : 0);
      } else {
        Word(block + 20, Target(4));
        Word(block + 24, (in_.Byte() & 1) ? kMissing : 0);
      }
    }
    const uint32_t overlapped = Overlapped();
    const uint32_t answer = sys::XMsgStartIORequest(0xFB, message, GuestPtr<vdk::files::XOverlapped>(overlapped),
                                                    block, size);
    if (overlapped != 0 && (overlapped & 3) == 0) {
      FuzzCheck(answer == 997 || answer == 87, "a request with a block is pending");
    }
  }

  void NewEnumerator() {
    const uint32_t handle_out = Block(4);
    const uint32_t size_out = Target(4);
    uint32_t answer = 0;
    switch (in_.Byte() % 3) {
      case 0:
        answer = sys::XamUserCreateAchievementEnumerator(0, in_.Byte() % 6, 0, 0xFFFFFFFF, in_.Byte(),
                                                         in_.Word(), GuestPtr<be_u32>(size_out),
                                                         GuestPtr<be_u32>(handle_out));
        break;
      case 1: {
        const uint32_t count = in_.Byte() % 4;
        answer = sys::XamUserCreateStatsEnumerator(0, in_.Word(), 0, in_.Word(), count,
                                                   Block(count * 136), GuestPtr<be_u32>(size_out),
                                                   GuestPtr<be_u32>(handle_out));
        break;
      }
      default: {
        const uint32_t block = Block(20);
        Word(block + 12, size_out);
        Word(block + 16, handle_out);
        answer = sys::XMsgInProcessCall(0xFB, sys::kXgiCreateFriendsEnumerator, block, 20);
      }
    }
    if (answer == 0) {
      handles_.push_back(*GuestPtr<be_u32>(handle_out));
      enumerators_.push_back(handles_.back());
    }
  }

  void Enumerate() {
    const uint32_t handle = enumerators_.empty() || (in_.Byte() % 8 == 0)
                                ? in_.Word()
                                : enumerators_[in_.Byte() % enumerators_.size()];
    const uint32_t size = in_.Byte() * 12u;
    const uint32_t buffer = (in_.Byte() % 8 == 0) ? kMissing : Block(size);
    const uint32_t count = Target(4);
    sys::XamEnumerate(handle, 0, buffer, size, GuestPtr<be_u32>(count),
                      GuestPtr<vdk::files::XOverlapped>(Overlapped()));
  }

  void Step() {
    switch (in_.Byte() % 7) {
      case 0:
      case 1: Message(); break;
      case 2: NewEnumerator(); break;
      case 3: Enumerate(); break;
      case 4: sys::AdvanceSystemFrame(); break;
      case 5: {
        const uint32_t session = Session();
        if (session != 0) sessions_.push_back(session);
        break;
      }
      default: {
        const uint32_t overlapped = Overlapped();
        sys::XMsgCancelIORequest(GuestPtr<vdk::files::XOverlapped>(overlapped), 1);
      }
    }
  }

 private:
  FuzzInput& in_;
  std::vector<uint32_t> blocks_;
  std::vector<uint32_t> handles_;
  std::vector<uint32_t> enumerators_;
  std::vector<uint32_t> sessions_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  static bool started = [] {
    sys::StartAchievementRecord({}, nullptr);  // in memory only
    return true;
  }();
  (void)started;
  FuzzInput in(data, size);
  {
    Run run(in);
    for (int step = 0; step < 48 && in.More(); ++step) {
      run.Step();
      tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    }
  }
  FuzzCheck(sys::PendingRequestCount() == 0, "every request completed");
  world.checks.AfterRun(*vdk::heap::ProcessHeap());
  return 0;
}
